/*
 * Runs the integration from t towards tout. ddassl wraps the caller's arrays and the system's
 * DasslMemory in a Solver made for that one call; Run begins with Start or Continue and then
 * repeats Advance, a step at a time, until a stage returns a status. What must survive between
 * calls lives in rwork, iwork and DasslMemory, so a continuation needs the same ones. Failures
 * while stepping pass through Abandon, which sets the failed mode, and a further call in that mode
 * ends the process.
 */
#include "runtime/solvers/dae/dassl.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/linalg/blas.hpp"
#include "runtime/linalg/solver_switches.hpp"
#include "runtime/solvers/dae/dassl_step.hpp"

namespace qel {
namespace {

constexpr const char* solverName = "DASSL";
constexpr int maxStepsPerCall = 500000;

// Steps that are too short to move the time can carry a stiff start, but they soon grow. Against a time beyond which
// the model cannot be evaluated they go on for ever.
constexpr int maxStalledSteps = 1000;

// However loose the tolerances, the corrector converges to this, so that the algebraic equations hold.
constexpr double loosestCorrectorTolerance = 1e-5;

// For 10 unknowns, order 5 and a full matrix of 100 reals, this is 9 * 10 + 100 = 190 reals and 10
// integers beyond the named words.
WorkLengths LengthsFor(std::size_t unknowns, int maxOrder, std::size_t matrixLength) {
  return {DasslWork::realWords + (maxOrder + 4) * unknowns + matrixLength, DasslWork::integerWords + unknowns};
}

bool CheckTolerances(std::span<const double> rtol, std::span<const double> atol) {
  for (std::size_t i = 0; i < rtol.size(); ++i) {
    if (rtol[i] < 0) return RefuseInput("Value of rtol -ve\n\n");
    if (atol[i] < 0) return RefuseInput("Value of atol -ve\n\n");
    if (rtol[i] <= 0 && atol[i] <= 0) return RefuseInput("Values of rtol and atol zero\n\n");
  }
  return true;
}

bool CheckFirstCall(const DasslOptions& options, const DasslWork& work, std::size_t unknowns) {
  if (!AreSwitches(options.info.subspan(1, DasslOptions::words - 1))) return RefuseOptions();
  if (!CheckSizeAndOrder(options, work, unknowns) || !CheckMatrixShape(options, work, unknowns)) return false;
  const std::size_t matrixLength = MatrixLength(work, unknowns);
  // MakeBandMatrix later finds its differencing space behind this many reals.
  work.matrixLength = static_cast<int>(matrixLength);
  return CheckWorkLengths({work.rwork.size(), work.iwork.size()},
                          LengthsFor(unknowns, work.maxOrder, matrixLength + DifferencingLength(work, unknowns)));
}

[[noreturn]] void FailAfterFailure(DaeStatus last) {
  PrintLastFailure(solverName, last);
  MessageFprintf(stderr, "\nRun terminating\n\n");
  SystemExit(1);
}

// One call. A stage that ends it gives the status.
class Solver {
 public:
  using Outcome = std::optional<DaeStatus>;

  Solver(const DasslStep& step, const DasslOptions& options, double& t, std::span<double> rtol, std::span<double> atol)
      : step_(step),
        state_(step.state),
        work_(step.work),
        memory_(step.memory),
        options_(options),
        t_(t),
        tout_(step.printTime),
        rtol_(rtol),
        atol_(atol) {}

  DaeStatus Run() {
    Outcome outcome = options_.mode == CallMode::first ? Start() : Continue();
    while (!outcome) outcome = Advance();
    return *outcome;
  }

 private:
  Outcome Start() {
    // The old history goes first, so that a start that is refused or returns early cannot be
    // continued: Continue refuses to run without a built history.
    ForgetHistory(work_);
    memory_.pendingDiscontinuity.reset();
    memory_.stalledSteps = 0;
    if (!CheckFirstCall(options_, work_, state_.y.size())) return DaeStatus::illegalInput;
    if (t_ == tout_) return DaeStatus::targetReached;
    // CheckFirstWeights also fills the weights that ChooseFirstStep needs for its norm.
    if (!CheckMaxStep(options_, work_) || !CheckTolerances(rtol_, atol_) || !CheckFirstWeights()) {
      return DaeStatus::illegalInput;
    }
    work_.stepsBeforeCall = work_.steps = work_.residuals = work_.matrices = 0;
    work_.errorTestFailures = work_.correctorFailures = 0;
    work_.time = t_;
    work_.roundoff = MachEps();
    if (std::abs(tout_ - t_) < SmallestStep(work_, t_, tout_)) return DaeStatus::targetReached;
    if (!ChooseFirstStep()) return DaeStatus::illegalInput;
    if (options_.hasStopTime && work_.stopTime == t_) return DaeStatus::stopTimeReached;
    // Needs the step from ChooseFirstStep. From here on Continue can accept the integration.
    state_.history.Start(t_, work_.step, state_.y, state_.yp);
    return std::nullopt;
  }

  bool CheckFirstWeights() { return SetWeights(state_.y) || RefuseInput("\n\nSome value of the wt array is zero\n\n"); }

  bool ChooseFirstStep() {
    // A first step given by the caller works only forwards: the target must not lie behind t, and
    // the step must be positive, a test that a NaN fails too.
    if (!options_.hasFirstStep) {
      work_.step = EstimateFirstStep(t_, tout_, ddanrm(state_.yp, memory_.weights));
    } else if (tout_ < t_) {
      return RefuseTargetBehind(t_, tout_);
    } else if (!(work_.step > 0)) {
      return RefuseFirstStep();
    }
    // Opposite signs mean that the stop time lies behind: from t = 1 with step 0.1, a stop time of
    // 0.5 gives -0.05.
    if (options_.hasStopTime && (work_.stopTime - t_) * work_.step < 0) return RefuseStopTimeBehind(t_, work_.stopTime);
    return true;
  }

  Outcome Continue() {
    if (!(state_.history.IsBuilt() || RefuseUnstartedIntegration())) return DaeStatus::illegalInput;
    work_.stepsBeforeCall = work_.steps;
    if (!CheckTolerances(rtol_, atol_)) return DaeStatus::illegalInput;
    LimitToMaxStep(options_, work_);
    // A discontinuity that an earlier call located beyond its target may now be within reach. It
    // goes before the other tests, and the left point is computed again from the history at its
    // stored time.
    if (const auto delivery = DueDiscontinuity()) {
      state_.history.Interpolate(step_.left.time, step_.left.y, step_.left.yp);
      return Deliver(*delivery);
    }
    if (tout_ == t_) return DaeStatus::targetReached;
    if (!CheckContinuationTimes(options_, work_, t_, tout_)) return DaeStatus::illegalInput;
    // The last step may have gone beyond the new target already, and then interpolation is enough.
    if (const auto delivery = DueBeforeStepping(options_, work_, t_, tout_)) return Deliver(*delivery);
    return std::nullopt;
  }

  Outcome Advance() {
    if (work_.steps - work_.stepsBeforeCall >= maxStepsPerCall) return Fail(DaeStatus::tooManySteps);
    if (!SetWeights(state_.history[0])) return Fail(DaeStatus::badWeight);
    // An excess of 20 multiplies both tolerances by 20, in the caller's own arrays, before the
    // call fails.
    if (const double excess = 100 * work_.roundoff * ddanrm(state_.history[0], memory_.weights); excess > 1) {
      blas::Scale(excess, rtol_);
      blas::Scale(excess, atol_);
      return Fail(DaeStatus::tooMuchAccuracy);
    }
    LimitToMaxStep(options_, work_);
    LimitToStopTime(options_, work_);

    // Set only when a step is about to be tried, so the early returns of Start keep the first
    // mode. A failure below replaces it.
    options_.mode = CallMode::continuation;
    const double start = work_.time;
    const DaeStatus status = ddastp(step_, SmallestStep(work_, work_.time, tout_));
    step_.observers.Notify(&StepObserver::AfterStepAttempt, state_.system, work_.time);
    if (state_.system.stopRequested) return Abandon(status);
    // Kept in the memory, so the count goes on across continuations; a step that moves the time
    // clears it.
    memory_.stalledSteps = work_.time == start ? memory_.stalledSteps + 1 : 0;
    // The step is lost even a thousandfold: at time 1 a step of 1e-19 adds 1e-16, which a double
    // rounds away.
    if (work_.time + 1000 * work_.step == work_.time || memory_.stalledSteps >= maxStalledSteps) {
      return Fail(DaeStatus::stepTooSmall);
    }
    if (IsFailure(status)) return Fail(status);

    if (const auto delivery = DueDiscontinuity()) return Deliver(*delivery);
    const std::optional<Delivery> delivery = DueAfterStep(options_, work_, tout_);
    if (!delivery) return std::nullopt;
    if (delivery->status != DaeStatus::stepTaken) return Deliver(*delivery);
    t_ = work_.time;  // y and y' are the corrector's own
    return DaeStatus::stepTaken;
  }

  bool SetWeights(std::span<const double> y) {
    ddawts({rtol_, atol_}, y, memory_.weights);
    for (std::size_t i = 0; i < y.size(); ++i) {
      const bool loose = std::max(rtol_[i], atol_[i]) > loosestCorrectorTolerance;
      // With rtol 1e-3 and y = 2 the corrector weight is 3 * 1e-5 = 3e-5. When both tolerances are
      // at most 1e-5 it is the ordinary weight.
      memory_.correctorWeights[i] = loose ? (std::abs(y[i]) + 1) * loosestCorrectorTolerance : memory_.weights[i];
    }
    return std::ranges::all_of(memory_.weights, [](double weight) { return weight > 0; });
  }

  // In this class only Start clears the pending time, so delivery leaves it set until the caller
  // starts afresh.
  std::optional<Delivery> DueDiscontinuity() const {
    const std::optional<double> pending = memory_.pendingDiscontinuity;
    if (!pending || !IsDue(*pending, work_, tout_)) return std::nullopt;
    return Delivery{*pending, DaeStatus::discontinuity};
  }

  DaeStatus Deliver(Delivery delivery) {
    t_ = delivery.time;
    // A step may end beyond the delivered time, so y and y' are interpolated from the history
    // instead of taken from the last corrected values.
    state_.history.Interpolate(t_, state_.y, state_.yp);
    return delivery.status;
  }

  // Leaves the caller at the last point that holds.
  DaeStatus Abandon(DaeStatus status) {
    options_.mode = CallMode::failed;
    return Deliver({memory_.pendingDiscontinuity.value_or(work_.time), status});
  }

  DaeStatus Fail(DaeStatus status) {
    if (!PrintStepFailure(state_.system, solverName, status, work_, tout_)) {
      PrintFailureHeading(solverName);
      MessageFprintf(stderr, "At t=%g and step size h=%g the step is\n", work_.time, work_.step);
      MessageFprintf(stderr, " unacceptably small.\n\n");
    }
    return Abandon(status);
  }

  const DasslStep& step_;
  BdfState& state_;
  const DasslWork& work_;
  DasslMemory& memory_;
  const DasslOptions& options_;
  double& t_;
  const double& tout_;
  std::span<double> rtol_;
  std::span<double> atol_;
};

}  // namespace

WorkLengths DasslWorkLengths(std::size_t unknowns) { return LengthsFor(unknowns, maxBdfOrder, unknowns * unknowns); }

void ddassl(GlobalSystem& system, SparseMatrix& a, double& t, std::span<double> y, std::span<double> yp, double& tout,
            std::span<int> info, std::span<double> rtol, std::span<double> atol, DaeStatus& idid,
            std::span<double> rwork, std::span<int> iwork, const StepTally& tally, std::span<const int> algebraic,
            const LeftSide& left) {
  const DasslOptions options{{info}};
  if (options.mode == CallMode::failed) FailAfterFailure(idid);

  idid = DaeStatus::illegalInput;
  // The named words must exist before DasslWork refers to them. Start checks the full lengths,
  // once the order and the matrix shape are known.
  if ((AreSwitches(info.first(1)) || RefuseOptions()) &&
      CheckWorkLengths({rwork.size(), iwork.size()}, {DasslWork::realWords, DasslWork::integerWords})) {
    const DasslWork work(rwork, iwork);
    DasslMemory& memory = system.Get<DasslMemory>();
    memory.Resize(y.size());
    BdfState state{system, work, BdfHistory(work, memory.phi, y.size()), y, yp, memory.delta, memory.correction};
    const DasslStep step{state, work, memory, a, options.nonNegative != 0, algebraic, tally, tout, left};
    idid = Solver(step, options, t, rtol.first(y.size()), atol.first(y.size())).Run();
  }
  // Refused input counts as a failure, so calling again without resetting the mode ends the run.
  if (idid == DaeStatus::illegalInput) options.mode = CallMode::failed;
}

}  // namespace qel
