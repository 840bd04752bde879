// The count of a run's work: evaluations, steps by method and order, discontinuities, and the step sizes used.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

struct GlobalSystem;

struct RunStatistics {
  using Count = std::uint64_t;

  Count functionEvaluations = 0;
  Count jacobianEvaluations = 0;

  // The variable-step drivers write these directly. Steps are counted by order, from order 1.
  std::array<Count, 12> adamsSteps{};
  bool adamsActive = true;  // false under a solver that has no Adams method
  std::array<Count, 5> bdfSteps{};
  Count discontinuities = 0;
  double driverMinStep = 1e30;
  double driverMaxStep = -1e30;

  // From RecordStepSize; 0 until there is one.
  double lastStep = 0;
  double maxStep = 0;
  double minStep = 0;

  // The periodic list is looked at whenever the count of evaluations is a multiple of checkPeriod.
  static constexpr Count usualCheckPeriod = 50000;
  Count checkPeriod = usualCheckPeriod;
  Count nextCheck = 0;
  Count lastPeriodicRun = 0;

  void RecordStepSize(double step) {
    lastStep = step;
    if (maxStep == 0 || maxStep < step) maxStep = step;
    if (minStep == 0 || minStep > step) minStep = step;
  }

  void CountJacobianEvaluation() { ++jacobianEvaluations; }

  // The system is the one that these statistics belong to.
  void CountFunctionEvaluation(GlobalSystem& system) {
    if (functionEvaluations == nextCheck) [[unlikely]] {
      CheckPeriodic(system);
    }
    ++functionEvaluations;
  }

  Count GetSuccessfulStepCount() const;
  std::array<double, 12> GetAdamsStepCounts() const;
  std::array<double, 5> GetBdfStepCounts() const;

  // 0 where there is no logarithm.
  double GetLog10LastStep() const;
  double GetLog10MinStep() const;
  double GetLog10MaxStep() const;

 private:
  void CheckPeriodic(GlobalSystem& system);
};

void ResetRunStatistics(GlobalSystem& system);

// The report on stdout. It also finishes the performance file.
void PrintRunStatistics(GlobalSystem& system);

}  // namespace qel
