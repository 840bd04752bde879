// Output times of a fixed-step run, which can only fall on the ends of steps, and a whole run in one call.
#pragma once

#include <span>

#include "runtime/core/global_system.hpp"

namespace qel {

enum class FixedStepFamily { rungeKutta = 0, adamsBashforth = 1 };

// When the next record is due. As constructed, it is due at once.
struct OutputSchedule {
  double next = timeBeforeStart;
  double interval = 1;

  // The sum of the steps may fall short of an output time by rounding.
  bool IsDue(double t) const { return next <= t || (next - t) / interval < 1e-10; }
};

// The communication interval, lengthened to a whole number of steps unless it is the interval given.
double AlignStepToInterval(const IntegrationSettings& settings, double h, double interval);

// The schedule after an output at t.
OutputSchedule NextFixedStepOutputTime(const IntegrationSettings& settings, double t, double finalTime,
                                       double printInterval, double h);

// The evaluation that follows a step which ends at an output time, with its record.
void EvaluateAndRecord(GlobalSystem& system, std::span<double> derivatives, std::span<double> y, double t);

// Steps from t to the final time and writes the records. The system must have its FixedStepData and, in its run flags,
// a fixed-step code; a positive step in those flags takes the place of h.
void FixedStepRun(GlobalSystem& system, int order, double& t, double finalTime, double printInterval,
                  std::span<double> y, std::span<double> work, FixedStepFamily family, double h);

void WarnStepNotSubmultiple(double h, double interval);

}  // namespace qel
