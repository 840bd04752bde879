/*
 * Runs one call of the solver: it checks the caller's arrays, starts or resumes the integration,
 * and steps until something is due to the caller. A first call may compute consistent initial
 * values before it fills the history; a continuation first looks for what the existing history can
 * already deliver. After each step, roots and discontinuities are looked for ahead of the target
 * time. What must last between calls lies in the caller's work arrays and in the system's
 * DaskrMemory, while the Solver object lives for one call. Most results are interpolated from the
 * history, so the integration may run past the time it returns.
 */
#include "runtime/solvers/dae/daskr/daskr.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/linalg/blas.hpp"
#include "runtime/solvers/dae/daskr/initial_values.hpp"
#include "runtime/solvers/dae/daskr/reports.hpp"
#include "runtime/solvers/dae/daskr/step.hpp"

namespace qel {
namespace {

// Counted from the entry to each call, not from the start of the integration.
constexpr int maxStepsPerCall = 500;

// One element each, or one for each unknown.
struct ToleranceWords {
  // Writable, since Advance scales the caller's own tolerances when they ask for too much.
  std::span<double> relative;
  std::span<double> absolute;
};

// A zero is allowed in either array, as long as some element of the two is positive.
bool CheckTolerances(const ToleranceWords& tolerances) {
  bool anyPositive = false;
  for (std::size_t i = 0; i < tolerances.relative.size(); ++i) {
    if (tolerances.relative[i] < 0) return RefuseInput("Value of some rtol component -ve\n\n");
    if (tolerances.absolute[i] < 0) return RefuseInput("Value of some atol component -ve\n\n");
    anyPositive = anyPositive || tolerances.relative[i] > 0 || tolerances.absolute[i] > 0;
  }
  return anyPositive || RefuseInput("Values of all rtol and atol components are zero\n\n");
}

void DDAWTS(const ToleranceWords& tolerances, std::span<const double> y, std::span<double> weights) {
  for (std::size_t i = 0; i < y.size(); ++i) {
    // With one tolerance word this is 0 for every unknown; otherwise it is i. A relative tolerance
    // of 0.001, an absolute one of 0.000001 and y = -2 give the weight 0.002001.
    const std::size_t word = std::min(i, tolerances.relative.size() - 1);
    weights[i] = tolerances.relative[word] * std::abs(y[i]) + tolerances.absolute[word];
  }
}

// False, with none inverted, unless all are positive.
bool DINVWT(std::span<double> weights) {
  // Tested before the loop so that a refusal leaves the weights as they were. A weight is zero
  // where y is zero and has no absolute tolerance.
  if (!std::ranges::all_of(weights, [](double weight) { return weight > 0; })) return false;
  for (double& weight : weights) weight = 1 / weight;
  return true;
}

// The arguments of ddaskr that only its outermost loop needs.
struct Call {
  // Both times are the caller's variables: Deliver writes t, and the step is handed tout itself.
  double& t;
  double& tout;
  ToleranceWords tolerances;
  std::span<int> rootDirections;
  const StepTally& tally;
  const LeftSide& left;
};

// One call. A stage that ends it gives the status.
class Solver : DenseOutput {
 public:
  using Outcome = std::optional<DaeStatus>;

  // Holds references throughout, so the problem, the method and the call must outlive it. The
  // memory belongs to the system and carries a pending discontinuity from one call to the next.
  Solver(const DaskrProblem& problem, LinearMethod& method, const Call& call)
      : problem_(problem),
        state_(problem.state),
        options_(problem.options),
        work_(problem.work),
        vectors_(problem.vectors),
        memory_(state_.system.Get<DaskrMemory>()),
        method_(method),
        call_(call),
        performance_(work_) {}

  DaeStatus Run() {
    work_.stepsBeforeCall = work_.steps;
    Outcome outcome = options_.mode == CallMode::first ? Start() : Continue();
    while (!outcome) outcome = Advance();
    return *outcome;
  }

 private:
  Outcome Start() {
    // One left over from an earlier integration must not be delivered in this one.
    memory_.pendingDiscontinuity.reset();
    work_.time = call_.t;
    // Kept because choosing a step, and the search for initial values, overwrite the word.
    const double givenStep = work_.step;
    // The order matters: the estimate of the first step uses the weights, and these need
    // tolerances that have been checked.
    if (!CheckFirstTimes() || !CheckFirstWeights() || !ChooseFirstStep(givenStep)) return DaeStatus::illegalInput;
    if (options_.initialValues != InitialValues::consistent) {
      if (const Outcome outcome = FindInitialValues()) return outcome;
      // Chosen anew, since y, y' and the weights have changed and the search may have cut the
      // step.
      if (!ChooseFirstStep(givenStep)) return DaeStatus::illegalInput;
    }
    // After the initial values, as DDASIC keeps its starting point in the first two columns of the
    // history.
    state_.history.Start(call_.t, work_.step, state_.y, state_.yp);
    options_.mode = CallMode::continuation;
    work_.rootsSearchedTo = call_.t;
    return hasRoots() ? Answer(Roots().Start()) : std::nullopt;
  }

  bool CheckFirstTimes() const {
    if (call_.tout == call_.t) return RefuseInput("\n\nThe values of tout and t are equal (%g)\n\n", call_.tout);
    return CheckMaxStep(options_, work_) && CheckTolerances(call_.tolerances);
  }

  bool CheckFirstWeights() {
    return SetWeights(state_.y) || RefuseInput("\n\nSome element of the wt array is zero\n\n");
  }

  bool ChooseFirstStep(double givenStep) {
    const double t = call_.t;
    const double tout = call_.tout;
    if (std::abs(tout - t) < SmallestStep(work_, t, tout)) {
      return RefuseInput("\n\nThe value of tout=%g is too close to t=%g to start the integration\n\n", tout, t);
    }
    work_.step =
        options_.hasFirstStep ? givenStep : EstimateFirstStep(t, tout, DDWNRM(state_.yp, vectors_.errorTestWeights));
    // Can refuse a step given by the caller that points away from tout.
    if ((tout - t) * work_.step < 0) return RefuseTargetBehind(t, tout);
    if (work_.step == 0) return RefuseFirstStep();
    if (options_.hasStopTime && (work_.stopTime - t) * work_.step < 0) return RefuseStopTimeBehind(t, work_.stopTime);
    if (!CheckStopTimeCoversTarget()) return false;
    LimitStep();
    return true;
  }

  bool CheckStopTimeCoversTarget() const {
    // The sign of the step makes the test serve both directions. With a step of -0.1, a tout of -5
    // and a stop time of -3, the product is -0.2 and the input is refused.
    return !options_.hasStopTime || (work_.stopTime - call_.tout) * work_.step >= 0 ||
           RefuseInput("Stopping point for integration defined although integration required further \n\n");
  }

  // Twice, as the weights that judge the result depend on it.
  Outcome FindInitialValues() {
    // A timeScale of 0 switches off the scaling of the Newton norm by the length of the
    // integration. Without roles nothing is known to be differential, so it stays off.
    const bool allDifferential = options_.hasRoles() && std::ranges::count(vectors_.roles, UnknownRole::algebraic) == 0;
    const double timeScale = allDifferential ? std::abs(call_.tout - call_.t) : 0;
    for (const InitialPass pass : {InitialPass::first, InitialPass::second}) {
      if (!DDASIC(problem_, method_, timeScale, pass)) return Report(DaeStatus::noInitialValues);
      if (pass == InitialPass::second && options_.returnInitialValues) {
        // Tells the caller the step that the values were found with, which DDASIC may have cut.
        if (options_.initialValues == InitialValues::fromDifferentialUnknowns) work_.lastStep = work_.step;
        work_.lastReturnTime = call_.t;
        return DaeStatus::initialValuesFound;
      }
      // After the first pass this serves the second, and after the second the choice of the first
      // step.
      if (!CheckFirstWeights()) return DaeStatus::illegalInput;
    }
    return std::nullopt;
  }

  Outcome Continue() {
    // First, as all that follows reads the history or the words kept with it.
    if (!(state_.history.IsBuilt() || RefuseUnstartedIntegration())) return DaeStatus::illegalInput;
    if (!CheckTolerances(call_.tolerances)) return DaeStatus::illegalInput;
    LimitToMaxStep(options_, work_);
    // The flag is cleared even when this call has no root functions.
    if (std::exchange(work_.returnedAtRoot, 0) != 0 && hasRoots()) {
      if (const Outcome outcome = Answer(Roots().LeaveRoot())) return outcome;
    }
    // An event in a step already taken comes before tout, even when tout equals t.
    if (const Outcome outcome = DeliverEvent()) return outcome;
    if (call_.tout == call_.t) return DaeStatus::targetReached;
    if (!CheckContinuationTimes(options_, work_, call_.t, call_.tout) || !CheckStopTimeCoversTarget()) {
      return DaeStatus::illegalInput;
    }
    // The last step may have gone beyond the new tout, which then needs interpolation and no step.
    const std::optional<Delivery> delivery = DueBeforeStepping(options_, work_, call_.t, call_.tout);
    return delivery ? Deliver(*delivery) : Outcome();
  }

  Outcome Advance() {
    if (work_.steps - work_.stepsBeforeCall >= maxStepsPerCall) return Fail(DaeStatus::tooManySteps);
    if (options_.krylov) performance_.WarnIfPoor();
    // Column 0 is y at the last point reached. The caller's y may have been interpolated at an
    // earlier time.
    if (!SetWeights(state_.history[0])) return Fail(DaeStatus::badWeight);
    // The weights are linear in the tolerances, so scaling both by the excess brings it down to 1.
    // An excess of 4 makes every tolerance four times as large, and the call still ends with a
    // failure.
    if (const double excess = 100 * work_.roundoff * DDWNRM(state_.history[0], vectors_.weights); excess > 1) {
      blas::Scale(excess, call_.tolerances.relative);
      blas::Scale(excess, call_.tolerances.absolute);
      return Fail(DaeStatus::tooMuchAccuracy);
    }
    LimitStep();

    const double minStep = SmallestStep(work_, work_.time, call_.tout);
    const DaeStatus status = DDSTP(problem_, method_, memory_, minStep, call_.tally, call_.tout, call_.left);
    if (IsFailure(status)) return Fail(status);
    RealTimeWait(state_.system, work_.time);

    // Ahead of the target, so that a root inside the step is reported before a tout that the step
    // has passed.
    if (const Outcome outcome = DeliverEvent()) return outcome;
    std::optional<Delivery> delivery = DueAfterStep(options_, work_, call_.tout);
    if (!delivery) return std::nullopt;
    // When tout and the stop time coincide, the stop time is what gets reported.
    if (IsAtStopTime(options_, work_) && delivery->time == work_.stopTime) {
      delivery->status = DaeStatus::stopTimeReached;
    }
    if (delivery->status != DaeStatus::stepTaken) return Deliver(*delivery);
    work_.lastReturnTime = call_.t = work_.time;  // y and y' are the corrector's own
    return DaeStatus::stepTaken;
  }

  // Must follow each change of the point or the tolerances that the norms are to reflect. When it
  // fails, errorTestWeights is untouched.
  bool SetWeights(std::span<const double> y) {
    DDAWTS(call_.tolerances, y, vectors_.weights);
    if (!DINVWT(vectors_.weights)) return false;
    // The weights are reciprocals by now, so a 0 takes an algebraic unknown out of the error norm,
    // while it still counts in the others.
    if (options_.excludesAlgebraic) {
      std::ranges::transform(vectors_.weights, vectors_.roles, vectors_.errorTestWeights.begin(),
                             [](double weight, int role) { return role == UnknownRole::algebraic ? 0 : weight; });
    }
    return true;
  }

  void LimitStep() const {
    LimitToMaxStep(options_, work_);
    LimitToStopTime(options_, work_);
  }

  // The first root or discontinuity that is due.
  Outcome DeliverEvent() {
    const std::optional<double> pending = memory_.pendingDiscontinuity;
    if (hasRoots()) {
      double end = pending.value_or(work_.time);
      // If a step has reached 1.2 and tout is 1, the search ends at 1, and a later call goes on
      // from there. With a return after every step it covers the whole step.
      if (!options_.returnEveryStep && (end - call_.tout) * work_.step > 0) end = call_.tout;
      if (const Outcome outcome = Answer(Roots().DRCHEK(end))) return outcome;
    }
    // One beyond tout stays in the memory for a later call.
    if (!pending || !IsDue(*pending, work_, call_.tout)) return std::nullopt;
    state_.history.Interpolate(call_.left.time, call_.left.y, call_.left.yp);
    return Deliver({*pending, DaeStatus::discontinuity});
  }

  bool hasRoots() const { return !call_.rootDirections.empty(); }

  // Built afresh for each use over the work arrays, where the record of the search persists. The
  // braces fix the order of the three Take calls, so each array is found in the same place every
  // time.
  RootSearch Roots() {
    const std::size_t count = call_.rootDirections.size();
    WorkArray values(vectors_.rootValues);
    const RootRecord record{work_.rootsSearchedTo, work_.rootEvaluations, values.Take(count),
                            values.Take(count),    values.Take(count),    call_.rootDirections};
    return {problem_.functions.roots, record, *this, work_.time, work_.psi[0]};
  }

  // In vectors that are free between steps.
  SolutionPoint At(double time) override {
    // The spans returned are overwritten by the next call, so a caller that needs two points must
    // copy the first.
    state_.history.Interpolate(time, state_.delta, state_.correction);
    return {time, state_.delta, state_.correction};
  }

  Outcome Answer(RootOutcome outcome) {
    if (outcome == RootOutcome::none) return std::nullopt;
    if (outcome == RootOutcome::found) {
      // Makes the next continuation leave this root before it searches again.
      work_.returnedAtRoot = 1;
      return Deliver({work_.rootsSearchedTo, DaeStatus::rootFound});
    }
    // The remaining outcome ends the call without Deliver, so t, y and y' are not moved to the
    // point in question.
    RefuseInput("\n\nConstraint problem is ill defined!\n\n");
    RefuseInput("\n\nTwo zero values were found at very close times around t=%g!\n\n", work_.rootsSearchedTo);
    return DaeStatus::illegalInput;
  }

  // The interpolation, DDATRP, is the one that both solvers share.
  DaeStatus Deliver(Delivery delivery) {
    // Sets t together with y and y', so the three agree. The time must be one that the history
    // covers.
    work_.lastReturnTime = call_.t = delivery.time;
    state_.history.Interpolate(delivery.time, state_.y, state_.yp);
    return delivery.status;
  }

  // Used alone while there is no history to interpolate, as when the initial values are not found.
  DaeStatus Report(DaeStatus failure) const {
    PrintDaskrFailure(state_.system, failure, work_, call_.tout);
    return failure;
  }

  // Also gives the caller the last point that the history reached, so t, y and y' are usable after
  // a failure.
  DaeStatus Fail(DaeStatus failure) { return Deliver({work_.time, Report(failure)}); }

  const DaskrProblem& problem_;
  BdfState& state_;
  const DaskrOptions& options_;
  const DaskrWork& work_;
  const DaskrVectors& vectors_;
  DaskrMemory& memory_;
  LinearMethod& method_;
  const Call& call_;
  KrylovPerformance performance_;
};

}  // namespace

void ddaskr(GlobalSystem& system, double& t, std::span<double> y, std::span<double> yp, double& tout,
            std::span<int> info, std::span<double> rtol, std::span<double> atol, DaeStatus& idid,
            std::span<double> rwork, std::span<int> iwork, IluParameters& ilu, const DaskrFunctions& functions,
            std::span<int> jroot, const StepTally& tally, const LeftSide& left) {
  // A view of info: setting the mode through it changes the caller's array.
  const DaskrOptions options{{info}};
  // Reached when the caller has ignored an earlier failure and left the mode as it was.
  if (options.mode == CallMode::failed) {
    PrintLastFailure(daskrName, idid);
    MessageFprintf(stderr, "\nRun terminating.\n\n");
    SystemExit(1);
  }

  const auto solve = [&] {
    // The lengths come before DaskrWork, which gives names to words at fixed places in both
    // arrays.
    if (!(AreSwitches(info.first(1)) || RefuseOptions()) ||
        !CheckWorkLengths({rwork.size(), iwork.size()}, {DaskrWork::realWords, DaskrWork::integerWords})) {
      return DaeStatus::illegalInput;
    }
    const DaskrWork work(rwork, iwork);
    if (options.mode == CallMode::first) {
      // Before the checks, so that if they refuse the call, a later continuation finds no history
      // to resume.
      ForgetHistory(work);
      if (!PrepareFirstCall(options, work, y, jroot.size(), ilu)) return DaeStatus::illegalInput;
    }
    const DaskrVectors vectors(options, work, y.size(), jroot.size());
    BdfState state{system, work, BdfHistory(work, vectors.phi, y.size()), y, yp, vectors.delta, vectors.correction};
    const DaskrProblem problem{state, options, work, vectors, functions, ilu};
    const std::size_t words = options.toleranceArrays ? y.size() : 1;
    const Call call{t, tout, {rtol.first(words), atol.first(words)}, jroot, tally, left};
    // Both methods are constructed, and the option decides which one the solver gets. They are
    // locals here, so they last until Run returns.
    DirectMethod direct(problem);
    KrylovMethod krylov(problem);
    return (options.krylov ? Solver(problem, krylov, call) : Solver(problem, direct, call)).Run();
  };
  idid = solve();
  // Covers refusals from every stage above, including those made before a Solver exists.
  if (IsFailure(idid)) options.mode = CallMode::failed;
}

}  // namespace qel
