/*
 * Advances a system to a target time by repeated steps of stoda, then interpolates back to the
 * target in the history. Solver lives for one call, while the history, weights and counters stay
 * in the workspace, so a later call in the running state goes on where the last step ended. A
 * start checks the settings, evaluates the derivatives and chooses a first step before any
 * stepping. After each accepted step Advance looks for a stop request, a stall and a
 * discontinuity, in that order, and each of them ends the call early.
 */
#include "runtime/solvers/ode/lsoda.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/core/messages.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/solvers/events.hpp"
#include "runtime/solvers/ode/error_weights.hpp"
#include "runtime/solvers/ode/step_events.hpp"
#include "runtime/solvers/ode/stepper.hpp"

namespace qel {
namespace {

// A run restarts so often that the errors of its low-order first steps would add up, so those are held tighter.
constexpr int tightSteps = 6;

// A caller that makes the same futile call this often is taken to be in a loop.
constexpr int maxFutileCalls = 5;

// A solver has stalled when this many steps cover neither the least time nor the least share of the way to its target.
constexpr std::uint64_t stepsPerProgressCheck = 100000;
constexpr double leastProgressTime = 1e-7;
constexpr double leastProgressShare = 1e-3;

void ReportInfiniteLoop() { MessageFprintf(stderr, "\n\nApparent infinite loop. Aborting run.\n\n"); }

// Where a mode does not use a tolerance per unknown, element 0 is checked for all: mode 2 looks at
// each absolute tolerance but at the first relative one. Zero passes here, though ewset rejects an
// unknown whose tolerated error comes out as zero.
bool CheckTolerances(const LsodaCall& call) {
  const bool everyRelative = call.toleranceMode >= 3;
  const bool everyAbsolute = call.toleranceMode % 2 == 0;
  for (int i = 0; i < std::ssize(call.y); ++i) {
    if (const double relative = call.relativeTolerances[everyRelative ? i : 0]; relative < 0) {
      MessageFprintf(stderr, "\n\nIllegal rtol(%d)=%g\n\n", i, relative);
      return false;
    }
    if (const double absolute = call.absoluteTolerances[everyAbsolute ? i : 0]; absolute < 0) {
      MessageFprintf(stderr, "\n\nIllegal atol(%d)=%g\n\n", i, absolute);
      return false;
    }
  }
  return true;
}

bool CheckSettings(const LsodaCall& call) {
  if (call.y.empty()) {
    MessageFprintf(stderr, "\n\nIllegal number of equations %d\n\n\n", 0);
    return false;
  }
  if (call.toleranceMode < 1 || call.toleranceMode > 4) {
    MessageFprintf(stderr, "\n\nIllegal itol=%d\n\n", call.toleranceMode);
    return false;
  }
  return CheckTolerances(call);
}

// The relative accuracy that the first step is sized for.
double StartingTolerance(const LsodaCall& call) {
  // Without a positive relative tolerance, the absolute ones are turned into relative ones and the
  // largest is taken. An absolute tolerance of 1e-6 on a value of 0.01 counts as 1e-4; values of 0
  // are skipped, as they would divide by zero.
  double tolerance = call.toleranceMode >= 3 ? std::ranges::max(call.relativeTolerances) : call.relativeTolerances[0];
  if (tolerance <= 0) {
    for (std::size_t i = 0; i < call.y.size(); ++i) {
      if (call.y[i] != 0) tolerance = std::max(tolerance, call.absoluteTolerances[i] / std::abs(call.y[i]));
    }
  }
  // The lower bound also covers a y that is entirely 0, which leaves the tolerance at 0. FirstStep
  // divides by the result, so it must be positive.
  return std::clamp(tolerance, 100 * MachEps(), 0.001);
}

class Solver {
 public:
  Solver(LsodaWorkspace& work, LsodaCall& call)
      : work_(work), call_(call), system_(work.system), history_(work.history) {}

  void Run() {
    // Stands unless Advance finds a discontinuity. After a failure it is the state that tells the
    // caller, not this code.
    call_.returnCode = SolverReturn::target;
    if (call_.state == SolverState::start && call_.t == call_.target) return CountRepeatedStart();
    if (!Prepare()) return RefuseInput();
    // The product is negative while the target lies ahead, in either direction of time. With a
    // step of 0.2 and a target of 1, a history at 0.9 goes on and one at 1.1 ends the loop. A
    // continued call may already be past its target, and then takes no step at all.
    while ((history_.time - call_.target) * history_.step < 0) {
      if (!Advance()) return;
    }
    // The last step has usually gone beyond the target, so y is interpolated there. The history
    // itself stays at the end of the step, ready for the next call.
    intdy(history_, call_.target, 0, call_.y);
    call_.t = call_.target;
    Succeed();
  }

 private:
  // Ways to return.

  void Succeed() {
    call_.state = SolverState::running;
    work_.illegalInputs = 0;
  }

  // Hands out the solution at the end of the history rather than at the target, so that y and t
  // belong together when stepping ends early.
  void StopAtLastStep(SolverState state) {
    std::ranges::copy(history_[0], call_.y.begin());
    call_.t = history_.time;
    call_.state = state;
    work_.illegalInputs = 0;
  }

  // Succeed and StopAtLastStep clear the count, so what adds up here are refusals without a usable
  // call in between.
  void RefuseInput() {
    if (work_.illegalInputs < maxFutileCalls) {
      ++work_.illegalInputs;
      call_.state = SolverState::illegalInput;
    } else {
      MessageFprintf(stderr, "\n\nRepeated occurrences of illegal input\n\n");
      ReportInfiniteLoop();
    }
  }

  // Such a call has no time to cover, so y, t and the state stay as they are. The first four in a
  // row pass silently and the fifth is reported; a start that gets as far as Prepare clears the
  // count.
  void CountRepeatedStart() {
    if (++work_.repeatedStarts < maxFutileCalls) return;
    MessageFprintf(stderr, "\n\nRepeated calls with istate=1 and t=%g\n\n", call_.t);
    ReportInfiniteLoop();
  }

  // Before the first step.

  bool Prepare() {
    // Settings are not checked again on this path. A caller that alters tolerances between calls
    // has to pass settingsChanged to have them looked at.
    if (call_.state == SolverState::running) return CanContinue();
    if (call_.state != SolverState::start && call_.state != SolverState::settingsChanged) {
      MessageFprintf(stderr, "\n\nIllegal value of istate %d\n\n", static_cast<int>(call_.state));
      return false;
    }
    work_.repeatedStarts = 0;
    if (!CheckSettings(call_)) return false;
    if (call_.state == SolverState::start) return Start();
    // What was saved for the next choice of order was measured with the old tolerances.
    work_.stepper.stepsUntilChoice = std::max(work_.stepper.stepsUntilChoice, 2);
    work_.stepper.needsMatrix = true;
    return CanContinue();
  }

  // Not without a history to interpolate in.
  bool CanContinue() const {
    // The step is 0 until Start has accepted a first step, so a continuing call without a
    // completed start is refused here.
    if (history_.step == 0) MessageFprintf(stderr, "\n\nTrouble with intdy, for tout=%g\n\n", call_.target);
    return history_.step != 0;
  }

  bool Start() {
    work_.stepper = {};
    work_.stepsSinceStart = 0;
    history_.order = 1;
    history_.time = call_.t;
    history_.step = 0;
    // Locked, so that this evaluation keeps to the branches the model has already chosen.
    CallFlag flag = CallFlag::locked;
    system_.equations->ModelCalc(system_, history_[1], call_.y, call_.t, flag);
    std::ranges::copy(call_.y, history_[0].begin());
    // Must follow the copy into row 0, from which the weights are computed, and precede FirstStep,
    // which measures the derivatives with them.
    SetWeights(true);

    const double given = system_.context.settings.GetInitialTimeStep();
    // A given step of 0 means that the solver chooses. FirstStep may move the target, so the
    // direction is tested only afterwards.
    const double step = given != 0 ? given : FirstStep();
    // The step must point towards the target. Written as a negation, the test also refuses a step
    // that is not a number.
    if (!(qel_d_sign(1, call_.target - call_.t) * step > 0) || call_.maxStep <= 0) {
      MessageFprintf(stderr, "\n\nIllegal first step %g at t=%g, with maximum step %g\n\n", step, call_.t,
                     call_.maxStep);
      return false;
    }
    // Row 1 holds the plain derivative so far, as for a step of 1. Rescaling turns it into step
    // times derivative: 4 with a step of 0.01 becomes 0.04.
    history_.step = 1;
    history_.Rescale(step);
    return true;
  }

  // A blend of sqrt(tolerance) times the time scale, and of the step that moves y by sqrt(tolerance) of itself.
  double FirstStep() {
    const auto distance = [&] { return std::abs(call_.target - call_.t); };
    const auto timeScale = [&] { return std::max(std::abs(call_.t), std::abs(call_.target)); };
    // A target that rounding can hardly tell from t gives no usable step. Its output is written
    // with the present y, and the next print time takes its place.
    while (distance() < 2 * MachEps() * timeScale()) {
      OutputAtTimeFunction(system_, call_.target, call_.y, work_.corrections);
      call_.target = call_.FollowingTarget();
    }
    const double tolerance = StartingTolerance(call_);
    // The cap keeps the square below finite even for enormous derivatives.
    const double speed = std::min(vmnorm(history_[1], work_.weights), 1e18);
    // With a tolerance of 1e-4 and a time scale of 1, a speed of 0 gives 0.01, the square root of
    // the tolerance times the scale. A speed of 1e4 makes both terms 1e4 and the step about
    // 0.0071.
    const double step = 1 / std::sqrt(tolerance * speed * speed + 1 / (tolerance * timeScale() * timeScale()));
    // The first step neither passes the target nor exceeds the maximum, and takes the sign of the
    // way to go.
    return qel_d_sign(std::min({step, distance(), call_.maxStep}), call_.target - call_.t);
  }

  void SetWeights(bool tight) {
    ewset(call_.relativeTolerances, call_.absoluteTolerances, history_[0], work_.weights, tight, history_.time);
  }

  // False if they ask for more than rounding leaves of y.
  bool SetAttainableWeights(bool tight) {
    SetWeights(tight);
    // Taking MachEps() as about 2.2e-16, the limit is a weighted norm near 4.5e13. For y = 1e4
    // without relative tolerance, an absolute one of 1e-10 gives 1e14 and fails, while 1e-6 gives
    // 1e10 and passes.
    return !(MachEps() * vmnorm(history_[0], work_.weights) > 0.01);
  }

  // One step and all that follows from it. False when the call is over.
  bool Advance() {
    // Under an absolute error test the tighter tolerance is out of reach for a large state; the caller's may not be.
    if (!SetAttainableWeights(work_.stepsSinceStart < tightSteps) && !SetAttainableWeights(false)) {
      RefuseAccuracy();
      return false;
    }
    system_.discontinuity.BeginDisconStep(history_.time, system_.context.settings.GetFinalTime());
    const Step step = stoda(work_, call_);
    work_.observers.Notify(&StepObserver::AfterStepAttempt, system_, history_.time);
    // Observers hear of every attempt above, but the statistics and step counters take in accepted
    // steps alone.
    if (step.result == StepResult::accepted) Count(step);

    if (step.result != StepResult::accepted || system_.stopRequested) {
      StopAtLastStep(Explain(step.result));
      return false;
    }
    if (HasStalled()) {
      MessageFprintf(stderr, "\n\nAt t=%g, the step size stays too small (%g) to go on.", history_.time, step.size);
      ReportInfiniteLoop();
      StopAtLastStep(SolverState::stalled);
      return false;
    }
    if (ReportsDiscontinuity(step.report)) {
      // Run does not interpolate after this path, so y and t are returned as they stand after this
      // call.
      HandleDiscontinuity(work_, call_, step.report);
      call_.returnCode = SolverReturn::discontinuity;
      Succeed();
      return false;
    }
    FinishSmoothStep(work_, call_);
    return true;
  }

  void Count(const Step& step) {
    RunStatistics& statistics = system_.statistics;
    statistics.driverMinStep = std::min(statistics.driverMinStep, step.size);
    statistics.driverMaxStep = std::max(statistics.driverMaxStep, step.size);
    ++(step.method == Method::adams ? statistics.adamsSteps[step.order - 1] : statistics.bdfSteps[step.order - 1]);
    // Cleared at the second step after a start, so restarts that manage a single step each keep
    // adding up.
    if (++work_.stepsSinceStart > 1) work_.consecutiveRestarts = 0;
    // Incremented before it is passed on, so the first step of a run is number 1. Unlike
    // stepsSinceStart, Start does not reset it.
    work_.observers.Notify(&StepObserver::AfterAcceptedStep, system_, ++work_.runStepCount);
  }

  // The first step of a run sets the mark, and every 100000th compares with it and moves it. The
  // smaller limit counts: with 1 left to the target it is 1e-7, with 1e-5 left it is 1e-8.
  bool HasStalled() {
    if (work_.runStepCount == 1) work_.progressMark = history_.time;
    if (work_.runStepCount % stepsPerProgressCheck != 0) return false;
    const double progress = std::abs(history_.time - std::exchange(work_.progressMark, history_.time));
    return progress < std::min(leastProgressTime, leastProgressShare * std::abs(call_.target - history_.time));
  }

  // Before the first accepted step of a run there is no earlier solution to return, so the request
  // is refused as illegal input and y is left alone.
  void RefuseAccuracy() {
    if (work_.runStepCount == 0) {
      MessageFprintf(stderr, "\n\nAt start of problem too much accuracy is requested.\n\n");
      RefuseInput();
    } else {
      MessageFprintf(stderr, "\n\nAt t=%g, too much accuracy has been requested\n\n", history_.time);
      StopAtLastStep(SolverState::tooMuchAccuracy);
    }
  }

  // Prints why stepping ends and gives the state for it. A stop request is no failure.
  SolverState Explain(StepResult result) const {
    switch (result) {
      case StepResult::panicAbort:
        PrintPanicAdvice(system_.discontinuity, history_.time, history_.step);
        return SolverState::panic;
      case StepResult::errorTestFailed:
        MessageFprintf(stderr, "At t=%g and step size %g, the error test has failed repeatedly or with h=hmin\n\n",
                       history_.time, history_.step);
        return SolverState::errorTestFailed;
      case StepResult::noConvergence:
        MessageFprintf(stderr,
                       "At t=%g and step size %g, the corrector repeatedly failed to converge or with h=hmin\n\n",
                       history_.time, history_.step);
        return SolverState::noConvergence;
      default:
        return call_.state;
    }
  }

  LsodaWorkspace& work_;
  LsodaCall& call_;
  GlobalSystem& system_;
  NordsieckHistory& history_;
};

}  // namespace

// The vectors take their length from history, which therefore has to be declared before them. The
// matrix is sized by unknownCount instead, not by the number of states.
LsodaWorkspace::LsodaWorkspace(GlobalSystem& system, MatrixKind matrixKind)
    : system(system),
      switches(system.context.Get<SolverSwitches>()),
      observers(system.Get<StepObservers>()),
      schedule(GetLASpecification(system)),
      matrix(GetSparseMatrixPtr(system.unknownCount, system.unknownCount, matrixKind)),
      history{.array = system.odeWork, .unknowns = system.states.size()},
      derivatives(history.unknowns),
      corrections(history.unknowns),
      previousCorrections(history.unknowns),
      savedDerivatives(history.unknowns),
      weights(history.unknowns),
      interpolated(history.unknowns),
      scratch(history.unknowns),
      holds(history.unknowns) {}

// Interpolates into a buffer of its own instead of the call's y, so looking at another time leaves
// the caller's solution alone. The next use overwrites the buffer.
SolutionPoint LsodaWorkspace::At(double time) {
  intdy(history, time, 0, interpolated);
  return {.time = time, .unknowns = interpolated};
}

void lsoda(LsodaWorkspace& work, LsodaCall& call) { Solver(work, call).Run(); }

}  // namespace qel
