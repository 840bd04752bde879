// What the CVODE driver knows besides CVODE's own memory. It is plain data, and an FMU state holds a copy of it.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <span>
#include <vector>

namespace corvath {

// The inputs as straight lines over one communication step, from derivatives that the master gives.
struct InputExtrapolation {
  InputExtrapolation(std::size_t inputCount, std::pmr::memory_resource* memory)
      : inputBaseValues(inputCount, memory), inputDerivatives(inputCount, memory) {}

  void Start(double time, std::span<const double> inputs) {
    inputBaseValues.assign(inputs.begin(), inputs.end());
    inputBaseTime = time;
    extrapolating = true;
  }

  // An input that the master sets goes on from its new value.
  void keepInputBase(std::size_t index, double value) { inputBaseValues[index] = value; }

  void extrapolateInputs(double time, std::span<double> inputs) const {
    if (!extrapolating) return;
    const double elapsed = time - inputBaseTime;
    for (std::size_t i = 0; i < inputs.size(); ++i) inputs[i] = inputBaseValues[i] + inputDerivatives[i] * elapsed;
  }

  bool extrapolating = false;
  double inputBaseTime = 0;
  std::pmr::vector<double> inputBaseValues;
  std::pmr::vector<double> inputDerivatives;  // each stays until the master gives it again
};

// The work that is lost when the master goes back to an earlier FMU state. Times are in seconds.
struct DriverWork {
  long externalSteps = 0;  // integrations to a communication point or a time event
  long internalSteps = 0;  // CVODE's steps up to its last restart
  long rhsEvaluations = 0;
  long jacobianEvaluations = 0;
  double rhsTime = 0;
};

struct DriverStatistics {
  // Counts as rejected what has been done since these statistics were taken.
  void RejectWorkUpTo(const DriverWork& now) {
    rejected.externalSteps += now.externalSteps - done.externalSteps;
    rejected.internalSteps += now.internalSteps - done.internalSteps;
    rejected.rhsEvaluations += now.rhsEvaluations - done.rhsEvaluations;
    rejected.jacobianEvaluations += now.jacobianEvaluations - done.jacobianEvaluations;
    rejected.rhsTime += now.rhsTime - done.rhsTime;
  }

  DriverWork done;
  DriverWork rejected;
  double rootTime = 0;
  double cpuClock = 0;  // the clock's reading at set-up
};

struct DriverState {
  DriverState(std::size_t inputCount, std::size_t outputCount, std::pmr::memory_resource* memory)
      : inputs(inputCount, memory), savedOutputs(outputCount, memory) {}

  double relativeTolerance = 0;
  double initialStep = 0;  // 0 while CVODE estimates the first step of each run itself
  InputExtrapolation inputs;
  // The outputs where the last stretch of integration began: the far end of the secant that estimates their slopes.
  std::pmr::vector<double> savedOutputs;
  double savedOutputTime = 0;
  DriverStatistics statistics;
};

}  // namespace corvath
