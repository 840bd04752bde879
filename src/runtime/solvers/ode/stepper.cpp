/*
 * Advances the solution by one step, retrying until a trial is accepted or a limit on failures
 * ends it. A trial predicts in place in the shared history, so a failure has to undo the
 * prediction before the step or order changes. An accepted trial adds its corrections to the
 * history and then plans the next step, possibly under the other method. Failure counts last for
 * one call, while the countdowns, the ratio cap and the record of panics live in the workspace and
 * carry over between calls.
 */
#include "runtime/solvers/ode/stepper.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "runtime/core/numbers.hpp"
#include "runtime/solvers/events.hpp"
#include "runtime/solvers/ode/corrector.hpp"
#include "runtime/solvers/ode/error_weights.hpp"
#include "runtime/solvers/ode/step_control.hpp"
#include "runtime/solvers/step_support.hpp"

namespace qel {
namespace {

constexpr int maxConvergenceFailures = 20;
constexpr int maxErrorFailures = 10;
constexpr int errorFailuresBeforeReset = 3;

constexpr double ratioAfterDivergence = 0.25;
constexpr double ratioAfterPanic = 0.1;
constexpr double ratioAtReset = 0.1;
constexpr double maxRatioAfterFailure = 2;
constexpr double maxRatioAfterSuccess = 10;

constexpr int maxPanicsInSuccession = 20;
constexpr int longestGapInSuccession = 4;

// Why the step ends, or nothing if it is to be tried again.
using Verdict = std::optional<StepResult>;

class Stepper {
 public:
  Stepper(LsodaWorkspace& work, const LsodaCall& call)
      : work_(work), call_(call), system_(work.system), history_(work.history), state_(work.stepper) {}

  Step Take() {
    state_.stepStart = history_.time;
    for (;;) {
      Predict();
      Verdict verdict;
      if (const Convergence outcome = Correct(work_, call_, NegligibleChange()); outcome != Convergence::converged) {
        verdict = outcome == Convergence::notFinite ? AfterPanic() : AfterDivergence(ratioAfterDivergence);
      } else if (const double error = Measure(work_.corrections) / work_.coefficients().errorDivisor; error > 1) {
        verdict = AfterErrorTestFailure(error);
      } else if (const CallFlag report = EvaluateAtStepEnd(); system_.discontinuity.TakePanicStepRequest()) {
        verdict = AfterPanic();
      } else {
        return Accept(error, report);
      }
      if (verdict) return {*verdict};
    }
  }

 private:
  double Measure(std::span<const double> v) const { return vmnorm(v, work_.weights); }
  double stiffness() const { return std::abs(history_.step) * state_.lipschitz; }

  void Predict() {
    history_.time = state_.stepStart + history_.step;
    // A step too small to change the time in double precision, such as 1e-17 at time 1, must still
    // move it forward.
    if (history_.time == state_.stepStart) history_.time = nextnum(state_.stepStart, HUGE_VAL);
    history_.Predict();
    rounding_ = MachEps() * Measure(history_[0]);
  }

  void Retract() {
    history_.time = state_.stepStart;
    // The backward shift inverts the prediction only while order and step are those it was made
    // with, so this comes before any change to either.
    history_.Retract();
    state_.maxRatio = maxRatioAfterFailure;
  }

  // A stiff state that is tiny beside the others can diverge below their rounding and so get the wrong sign, for which
  // a friction restarts the solver on the very same step. When restarts repeat, the iteration must show its rate.
  double NegligibleChange() const { return work_.consecutiveRestarts < 2 ? 100 * rounding_ : 0; }

  CallFlag EvaluateAtStepEnd() {
    CountControlledStep(system_, MaxWeightedComponent(work_.corrections, work_.weights));
    system_.discontinuity.SetDisconTime(history_.time);
    const CallFlag report = evalfunc(work_, call_, work_.savedDerivatives, call_.y, history_.time, CallFlag::recording);
    system_.statistics.RecordStepSize(history_.step);
    return report;
  }

  Step Accept(double error, CallFlag report) {
    // Taken before planning, which may already change the method, order and step to those of the
    // next step.
    const Step step{StepResult::accepted, report, state_.method, history_.order, history_.step};
    history_.Correct(work_.coefficients(), work_.corrections);
    ++state_.acceptedSteps;
    // A reported discontinuity leaves step and order alone, since the event is still to be located
    // by interpolating in this step. A switch of method sets the next step itself and so replaces
    // the planning.
    if (!ReportsDiscontinuity(report) && !SwitchMethod(error)) PlanNextStep(error);
    return step;
  }

  // Failures.

  Verdict AfterPanic() {
    PanicRecord& panic = work_.panic;
    // The gap is 1 if the previous step panicked too, and 0 for a second panic within one step,
    // which does not count towards the limit. A gap above 4 starts a new succession.
    const int gap = std::exchange(panic.gap, 0);
    if (gap > longestGapInSuccession) {
      panic.count = 0;
    } else if (gap > 0 && ++panic.count >= maxPanicsInSuccession) {
      Retract();
      return StepResult::panicAbort;
    }
    return AfterDivergence(ratioAfterPanic);
  }

  Verdict AfterDivergence(double ratio) {
    Retract();
    work_.observers.Notify(&StepObserver::AfterRollBack, system_, state_.stepStart);
    if (system_.stopRequested) return StepResult::stopped;
    // Panics arrive here as well and share this count. With a step of zero no ratio could shorten
    // it further.
    if (++convergenceFailures_ == maxConvergenceFailures || history_.step == 0) return StepResult::noConvergence;
    state_.needsMatrix = true;
    ChangeStep(ratio);
    return std::nullopt;
  }

  Verdict AfterErrorTestFailure(double error) {
    Retract();
    if (system_.stopRequested) return StepResult::stopped;
    if (++errorFailures_ == maxErrorFailures || history_.step == 0) return StepResult::errorTestFailed;
    if (errorFailures_ < errorFailuresBeforeReset) {
      // No estimate for the order above is given, so the order can only stay or fall. Keeping
      // order 2 with an error of 8 allows a ratio of 1 / (1.2 * 2), about 0.42; a second failure
      // caps the ratio at 0.2.
      ChooseAndChange({.atOrder = error, .belowOrder = ErrorBelowOrder()}, errorFailures_);
    } else {
      ResetToFirstOrder();
    }
    return std::nullopt;
  }

  // After repeated failures the higher derivatives in the history are taken to be wrong.
  void ResetToFirstOrder() {
    history_.order = 1;
    // The step is set directly, without rescaling, because block 1 is rebuilt below with the new
    // step and the higher blocks drop out of use.
    history_.step *= std::min(ratioAtReset, call_.maxStep / std::abs(history_.step));
    std::ranges::copy(history_[0], call_.y.begin());
    evalfunc(work_, call_, history_[1], call_.y, history_.time, CallFlag::locked);
    for (double& element : history_[1]) element *= history_.step;
    state_.needsMatrix = true;
    state_.stepsUntilChoice = 5;
  }

  // Step size and order.

  void PlanNextStep(double error) {
    // Saves the corrections one accepted step before the choice, for the estimate at the order
    // above. After a change at order 3 the count starts at 4: it saves at the third accepted step
    // and chooses at the fourth. A starting count below 2 would skip the save and leave old
    // corrections to compare.
    if (--state_.stepsUntilChoice == 1) std::ranges::copy(work_.corrections, work_.previousCorrections.begin());
    if (state_.stepsUntilChoice > 0) return;
    if (ChooseAndChange({.atOrder = error, .belowOrder = ErrorBelowOrder(), .aboveOrder = ErrorAboveOrder()}, 0)) {
      // Raised after the change, which was itself still held to the old cap, such as 2 after a
      // failure.
      state_.maxRatio = maxRatioAfterSuccess;
    } else {
      state_.stepsUntilChoice = 3;
    }
  }

  std::optional<double> ErrorBelowOrder() const {
    if (history_.order == 1) return std::nullopt;
    // The highest block is untouched by prediction and retraction, so this also works after a
    // failed trial.
    return Measure(history_[history_.order]) / work_.coefficients().lowerOrderDivisor;
  }

  std::optional<double> ErrorAboveOrder() {
    if (history_.order == MaxOrder(state_.method)) return std::nullopt;
    std::ranges::transform(work_.corrections, work_.previousCorrections, work_.scratch.begin(), std::minus{});
    return Measure(work_.scratch) / work_.coefficients().higherOrderDivisor;
  }

  // False if things are best left as they are.
  bool ChooseAndChange(const ErrorEstimates& errors, int failures) {
    const std::optional<StepChoice> choice = ChooseStep(state_.method, history_.order, errors, stiffness(), failures);
    if (state_.method == Method::adams) state_.recentLipschitz = 0;
    if (!choice) return false;
    // Must precede the rescaling, so that the new block is scaled with the rest. Lowering the
    // order needs no such work: the top block merely falls out of use.
    if (choice->order > history_.order) history_.RaiseOrder(work_.coefficients(), work_.corrections);
    history_.order = choice->order;
    ChangeStep(choice->ratio);
    return true;
  }

  void ChangeStep(double ratio) {
    ratio = std::min(ratio, state_.maxRatio);
    if (state_.method == Method::adams) {
      // At order 1 the bound is 0.5, so with a stiffness of 0.25 a ratio of 10 is cut to 2, while
      // 1.5 passes.
      const std::optional<double> limit = AdamsStabilityLimit(history_.order, ratio, stiffness());
      state_.stabilityLimited = limit.has_value();
      ratio = limit.value_or(ratio);
    }
    if (history_.step * ratio > call_.maxStep) {
      history_.Rescale(call_.maxStep / history_.step);
      // Rescaling by a quotient can miss the limit by a rounding, and the test for a switch to BDF
      // compares the two for equality.
      history_.step = call_.maxStep;
    } else {
      history_.Rescale(ratio);
    }
    state_.stepsUntilChoice = history_.order + 1;
  }

  // The method.

  bool SwitchMethod(double error) {
    if (state_.stepsUntilSwitchTest > 0) {
      --state_.stepsUntilSwitchTest;
      return false;
    }
    const bool adams = state_.method == Method::adams;
    const std::optional<double> ratio =
        adams ? RatioForBdf(error)
              : RatioForSwitchToAdams(history_.order, error, std::abs(history_.step) * state_.jacobianNorm,
                                      1000 * rounding_);
    if (!ratio) return false;
    state_.method = adams ? Method::bdf : Method::adams;
    state_.stepsUntilSwitchTest = StepperState::stepsBetweenSwitches;
    // Cleared before the step changes, so that the old estimate does not limit a new Adams step;
    // its ratio was already bounded through the Jacobian's norm.
    state_.lipschitz = 0;
    state_.needsMatrix = true;
    ChangeStep(*ratio);
    state_.maxRatio = maxRatioAfterSuccess;
    return true;
  }

  std::optional<double> RatioForBdf(double error) const {
    // At the largest step BDF could gain nothing by a longer one.
    if (history_.order > maxBdfOrder || history_.step == call_.maxStep || TimeEventNear()) return std::nullopt;
    if (error > 100 * rounding_ && state_.recentLipschitz != 0) {
      return RatioForSwitchToBdf(history_.order, error, stiffness());
    }
    // The estimates are mere rounding. BDF is tried if stability is what limits the step, and now and then anyway.
    if (state_.stabilityLimited || work_.runStepCount % 100 == 0) return 2;
    return std::nullopt;
  }

  // Whether the next restart comes before a Jacobian, at one evaluation for each unknown, could pay for itself.
  bool TimeEventNear() const {
    const double steps = system_.discontinuity.StepsToNextTimeEvent(history_.time, history_.step);
    // With 100 unknowns an event up to 19 steps away counts as near (19 * 5.25 = 99.75), and one
    // 20 steps away does not.
    return steps * 3.5 * 1.5 < static_cast<double>(history_.unknowns);
  }

  LsodaWorkspace& work_;
  const LsodaCall& call_;
  GlobalSystem& system_;
  NordsieckHistory& history_;
  StepperState& state_;
  double rounding_ = 0;  // one rounding of the predicted solution, in units of the tolerance
  int convergenceFailures_ = 0;
  int errorFailures_ = 0;
};

}  // namespace

Step stoda(LsodaWorkspace& work, const LsodaCall& call) {
  const Step step = Stepper(work, call).Take();
  // A panic in this step has set the gap to 0, so it leaves here as 1. Counting stops at 5, which
  // is enough to end a succession.
  if (work.panic.gap <= longestGapInSuccession) ++work.panic.gap;
  return step;
}

}  // namespace qel
