/*
 * Advances a model over one communication step and hands back its outputs. StepInputsFirst and
 * StepOutputsFirst differ in whether the new inputs are copied before or after IntegrateToTime,
 * which chooses between equal fixed sub-steps and the variable-step integrator. Time, states,
 * derivatives, ports and the stop request all pass through the GlobalSystem. A run must have been
 * started first, since the fixed-step path relies on the work array, step data and output schedule
 * set up there.
 */
#include "fmu/common/step_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/c_locale.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/solvers/fixed_step.hpp"
#include "runtime/solvers/fixed_step_run.hpp"
#include "runtime/solvers/ode/integrate.hpp"

namespace qel {
namespace {

[[noreturn]] void Fail(std::string_view text) {
  SystemError(text);
  SystemExit(1);
}

int Count(std::span<const double> ports) { return static_cast<int>(ports.size()); }

bool IsFixedStepRun(const GlobalSystem& system) { return system.runFlags.GetFixedStepCode() != 0; }

// Equal sub-steps cover the interval: no longer than the fixed step if that brings them within 0.1 % of it, and
// otherwise no shorter. An interval too short for one gets none, and is made up for by the next.
std::int64_t CountSubsteps(double interval, double fixedStep) {
  if (interval <= 0) return 0;
  // Without a positive step, NaN included, a single sub-step spans the whole interval.
  if (!(fixedStep > 0)) return 1;
  // Rounding up is tried first. An interval of 1 with a step of 0.3 gives 4 sub-steps of 0.25, too
  // far from 0.3, so the quotient is rounded down to 3 of 0.333. If rounding errors turn 1 / 0.1
  // into 9.9999999, then 10 is close enough and is kept.
  const double many = std::ceil(interval / fixedStep);
  const bool closeEnough = std::abs(interval / many - fixedStep) <= 0.001 * fixedStep;
  return static_cast<std::int64_t>(closeEnough ? many : std::floor(interval / fixedStep));
}

// The steppers keep the derivatives at the head of their work array.
void PublishDerivatives(GlobalSystem& system) {
  std::copy_n(system.odeWork.begin(), system.derivatives.size(), system.derivatives.begin());
}

void FixedStepSubsteps(GlobalSystem& system, double end) {
  if (system.firstEvaluation) EvaluateForOutput(system);
  system.stopRequested.store(false, std::memory_order_relaxed);
  const SimOptions& options = system.options;
  const std::int64_t count = CountSubsteps(end - system.time, options.fixedStep);
  // The system's time stays put here, so the next interval includes this one: with a step of 0.1,
  // two calls of 0.06 each yield no sub-step and then one of 0.12.
  if (count == 0) return;

  const double h = (end - system.time) / static_cast<double>(count);
  const bool adams = options.adamsFamily == 1;
  const int order = options.fixedOrder;
  const std::span<double> y = system.states, work = system.odeWork;
  FixedStepData& data = system.Get<FixedStepData>();
  OutputSchedule* const output = StoresResults(system) ? &system.Get<OutputSchedule>() : nullptr;

  for (std::int64_t i = 0; i < count && !system.stopRequested.load(std::memory_order_relaxed); ++i) {
    if (adams) {
      AdamsBashforthStep(system, data, order, system.time, h, y, work);
    } else {
      RungeKuttaStep(system, data, order, system.time, h, y, work);
    }
    // Both branches evaluate the model at the new states with the work array as the target,
    // because the next sub-step starts from the derivatives there.
    if (output != nullptr && output->IsDue(system.time)) [[unlikely]] {
      EvaluateAndRecord(system, work, y, system.time);
      *output =
          NextFixedStepOutputTime(system.context.settings, system.time, options.finalTime, options.printInterval, h);
    } else {
      EvaluateFreely(system, work, y, system.time);
    }
  }
  // Assigning the end itself also drops the rounding error that repeated additions of h would
  // leave in the time.
  system.time = end;
  PublishDerivatives(system);
}

void VariableSteps(GlobalSystem& system, double end) {
  // The solver has kept the final time that held at the start of the run, which a host is free to step past.
  if (end > GetIntegrateFinalTime(system)) SetIntegrateFinalTime(system, end);
  if (!IntegrateStep(system, system.time, end)) Fail("IntegrateStep failed");
  system.time = end;
}

}  // namespace

void CopyInputsIn(GlobalSystem& system, std::span<const double> inputs) {
  // The copy below checks no bounds, so a longer array would run past the model's ports.
  if (inputs.size() != system.inputs.size()) {
    Fail(platform::Format("QELInputs> Expected %d inputs but got %d\n", Count(system.inputs), Count(inputs)));
  }
  std::ranges::copy(inputs, system.inputs.begin());
}

void IntegrateToTime(GlobalSystem& system, double end, std::span<double> outputs) {
  if (outputs.size() != system.outputs.size()) {
    Fail(platform::Format("QELOutputs> Expected %d outputs but got %d\n", Count(system.outputs), Count(outputs)));
  }
  // The whole word is compared, so a run type with further bits set integrates as usual.
  if (system.options.runType == RunType::stabilizing) return;
  RefuseToGoBack(system.time, end);

  system.context.settings.SetFinalTime(end);
  system.targetTime = end;
  if (IsFixedStepRun(system)) {
    FixedStepSubsteps(system, end);
  } else {
    VariableSteps(system, end);
  }
  std::ranges::copy(system.outputs, outputs.begin());
}

void RefuseToGoBack(double reached, double end) {
  if (reached > end) Fail("trying to integrate backwards\n");
}

bool CanIntegrateTo(const GlobalSystem& system, double end) {
  constexpr double countLimit = 0x1p63;
  const double fixedStep = system.options.fixedStep;
  const bool divided = IsFixedStepRun(system) && fixedStep > 0;
  // CountSubsteps casts its quotient to a signed 64-bit integer, and 2^63 is the first double too
  // large for one. A step that is not positive is never divided by, so it needs no such limit.
  return std::isfinite(end) && (!divided || (end - system.time) / fixedStep < countLimit);
}

void StepInputsFirst(GlobalSystem& system, double end, std::span<const double> inputs, std::span<double> outputs) {
  system.stopRequested.store(false, std::memory_order_relaxed);
  CopyInputsIn(system, inputs);
  IntegrateToTime(system, end, outputs);
  ++system.stepCount;
}

void StepOutputsFirst(GlobalSystem& system, double end, std::span<const double> inputs, std::span<double> outputs) {
  system.stopRequested.store(false, std::memory_order_relaxed);
  IntegrateToTime(system, end, outputs);
  // The comparison has to come before the copy, after which old and new inputs would be the same.
  DetectInputChange(system.inputs, inputs, system.stepCount, system.inputsChanged);
  CopyInputsIn(system, inputs);
  ++system.stepCount;
}

void EvaluateForOutput(GlobalSystem& system) {
  system.runFlags.SetInOutput();
  EvaluateFreely(system, system.odeWork, system.states, system.time);
  system.runFlags.ClearInOutput();
  PublishDerivatives(system);
}

}  // namespace qel
