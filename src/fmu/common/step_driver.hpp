// One communication step, with either kind of solver. Every failure here is a fatal exit.
#pragma once

#include <span>

#include "runtime/core/global_system.hpp"

namespace qel {

// The ports' arrays must be as long as the model's.
void CopyInputsIn(GlobalSystem& system, std::span<const double> inputs);

// A run that only stabilises has nothing to integrate, and leaves the outputs alone. A stop request ends the
// integration early, and the time counts as reached all the same.
void IntegrateToTime(GlobalSystem& system, double end, std::span<double> outputs);

// Ends the run if the end lies before the time reached. An interval too short for a fixed step leaves the system's time
// where it was, so a step back into that interval is not refused unless the caller knows what it has reached.
void RefuseToGoBack(double reached, double end);

// Whether the time is finite, and the fixed steps that lead to it can be counted.
bool CanIntegrateTo(const GlobalSystem& system, double end);

// The inputs act during this step.
void StepInputsFirst(GlobalSystem& system, double end, std::span<const double> inputs, std::span<double> outputs);
// They act from its end on.
void StepOutputsFirst(GlobalSystem& system, double end, std::span<const double> inputs, std::span<double> outputs);

// Evaluates the model of a fixed-step run at the system's time, as for an output. The next step starts from the
// derivatives that this leaves.
void EvaluateForOutput(GlobalSystem& system);

}  // namespace qel
