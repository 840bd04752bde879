/*
 * Searches for y and y' that satisfy the implicit equations at one time. Instead of solving them
 * at once, it takes Newton steps in a pseudo-time whose length grows while they go well and
 * shrinks when they fail, until the equations are in effect the plain ones. myaini sets the kind
 * of each unknown, skips the search if a later call finds the present values consistent, and
 * otherwise runs Continuation. Each step there starts from the last kept point and ends as
 * accepted, rejected or stopped at a discontinuity. The workspace outlives the call, so modes
 * chosen at the first call still hold later.
 */
#include "runtime/solvers/dae/starting_values.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/core/messages.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/core/state_status.hpp"
#include "runtime/core/titles.hpp"
#include "runtime/solvers/dae/starting_system.hpp"
#include "runtime/solvers/events.hpp"

namespace qel {
namespace {

constexpr int maxPseudoSteps = 10000;
constexpr int maxConsecutiveFailures = 50;
constexpr int failuresBeforeSignedMode = 5;
// In a row, as for the next limit; slow means that the residual norm has grown by at least 1
// percent.
constexpr int slowStepsBeforeNewMatrix = 10;
constexpr int maxSlowSteps = 200;
constexpr int relinearisedSteps = 9;
constexpr int stepsPerOutput = 100;

// Holds references to the caller's totals, so that a copy still counts into them.
struct Counters {
  std::uint64_t& steps;
  int& failures;
  std::uint64_t& discontinuities;
};

// The sequence of pseudo-time steps. A stage that ends it says whether a solution was found.
class Continuation {
 public:
  using Verdict = std::optional<bool>;

  // h_ is bound to the pseudo-time step of start, so a change made here reaches the matrix and
  // Newton directly, and one made by LinearizeStartingSystem is seen here.
  Continuation(StartingSystem& start, int nstates, const Counters& counters, bool periodicOutput)
      : start_(start),
        system_(start.system),
        workspace_(start.workspace),
        h_(start.pseudoStep),
        nstates_(nstates),
        counters_(counters),
        periodicOutput_(periodicOutput) {}

  // The residuals are those of the starting point.
  bool Run() {
    workspace_.masked.assign(start_.size(), true);
    if (workspace_.signedMode) h_ = 1;
    LinearizeStartingSystem(start_);
    start_.ZeroFreeDerivatives();
    // The failed search for full rank has left a very short step behind. Newton then makes its own
    // matrix at a step of 1.
    if (start_.matrixIsStale) h_ = 1;
    StartFromHere();

    for (step_ = 1; step_ <= maxPseudoSteps && !system_.stopRequested; ++step_) {
      if (const Verdict verdict = Step()) return *verdict;
    }
    return false;
  }

 private:
  // Since the pseudo-time step last changed, or a discontinuity was passed.
  struct Progress {
    int accepted = 0;
    int successes = 0;  // accepted without many Newton iterations
    int slow = 0;       // in a row whose residual grew
  };

  // A locked state takes the derivative that the model gives it.
  void StartFromHere() {
    for (int i = 0; i < nstates_; ++i) {
      // The residual is the amount by which the model's derivative exceeds yp, so adding it makes
      // the two agree.
      if (workspace_.kinds[i] == UnknownKind::lockedState) start_.yp[i] += workspace_.residuals[i];
    }
    // From here on this is the point that a rejected step goes back to and that the pseudo-time
    // term is measured from.
    KeepPoint();
    start_.UpdateWeights();
    hasNewBranches_ = true;
  }

  void KeepPoint() {
    std::ranges::copy(start_.y, workspace_.oldY.begin());
    std::ranges::copy(start_.yp, workspace_.oldYp.begin());
  }

  Verdict Step() {
    LockIfVerySlow();
    // The first step after new branches may not count as solved at once; the exchange clears the
    // mark, so the test is allowed from the next step on.
    const auto [outcome, iterations] = PseudoTransientNewton(start_, !std::exchange(hasNewBranches_, false));
    if (outcome == NewtonResult::Outcome::failed) return Reject();
    ++counters_.steps;
    if (outcome == NewtonResult::Outcome::alreadySolved) return true;

    // True at steps 1, 101, 201 and so on.
    if (periodicOutput_ && step_ % stepsPerOutput == 1) {
      if (!system_.runFlags.isstabrun()) OutputAtTimeFunction(system_, start_.t, start_.y, workspace_.residuals);
      PerfLogStepControl(system_);
    }
    ++acceptedInARow_;
    ++progress_.accepted;
    consecutiveFailures_ = 0;
    // Newton has left the change of u in the residuals. This evaluation restores true residuals,
    // which Accept needs for its norm, and shows whether the step has crossed a discontinuity.
    const CallFlag report = evalfunc(system_, start_.t, start_.y, start_.yp, workspace_.residuals, CallFlag::recording);
    if (!ReportsDiscontinuity(report) || report == CallFlag::componentDiscontinuity) return Accept(iterations);
    PassDiscontinuity(report);
    return std::nullopt;
  }

  // A state that influences nothing may drift for ever.
  void LockIfVerySlow() {
    if (workspace_.lockMode || !workspace_.hasZeroColumn) return;
    // All must hold: more than 1000 steps taken, more than 100 accepted in a row, and a step still
    // below 1e6.
    if (step_ <= 1000 || acceptedInARow_ <= 100 || h_ >= 1e6) return;
    MessageFprintf(stderr, "\n\tConvergence is very slow. The run will continue\n");
    MessageFprintf(stderr, "\twith non-propagating states locked.\n");
    workspace_.lockMode = true;
    // The kinds are decided while a matrix is built, so lock mode takes effect only with a new
    // one.
    start_.matrixIsStale = true;
  }

  // Goes back to the last kept point and shortens the step; gives up after more than 50 failures
  // in a row.
  Verdict Reject() {
    ++counters_.failures;
    for (int i = 0; i < start_.size(); ++i) start_.u(i) = start_.uOld(i);
    start_.UpdateWeights();

    if (progress_.accepted > 0) {
      // After some progress the cut is mild: a step of 1000 becomes 100 with fewer than 4
      // successes, otherwise 500.
      h_ /= progress_.successes < 4 ? 10 : 2;
    } else if (step_ == 1 && h_ > 1) {
      // The first step is usually tried at a huge length, and its failure does not count towards
      // the limit.
      h_ = 1;
    } else {
      // Reached when nothing has been accepted since the step last changed. The first such failure
      // divides the step by 10, later ones by 1000; the fifth turns on signed mode, and the 51st
      // ends the search.
      if (++consecutiveFailures_ > maxConsecutiveFailures) return false;
      if (consecutiveFailures_ == failuresBeforeSignedMode) workspace_.signedMode = true;
      h_ /= consecutiveFailures_ == 1 ? 10 : 1000;
    }
    immediateDiscontinuities_ = 0;
    ForgetProgress();
    return std::nullopt;
  }

  // Common to a rejection and a discontinuity. The count of consecutive failures is left alone,
  // since it has to survive from one rejection to the next.
  void ForgetProgress() {
    start_.matrixIsStale = true;
    acceptedInARow_ = 0;
    progress_ = {};
  }

  Verdict Accept(int iterations) {
    // Added before the linearisation below, which may shorten h_ for the next step.
    pseudoTime_ += h_;
    immediateDiscontinuities_ = 0;
    KeepPoint();
    if (step_ <= relinearisedSteps && !workspace_.signedMode) {
      // The model chooses its branches freely before it is linearised, and the residuals that the
      // norm below uses come from this evaluation.
      start_.Evaluate(CallFlag::free);
      LinearizeStartingSystem(start_);
    }
    // A first step of 1e30 gives a sum that only equals the limit; a second one makes it 2e30 and
    // ends the search. Thus at least two steps are needed here.
    if (step_ > 1 && pseudoTime_ > unlimitedPseudoStep) return true;

    const double norm = ddanrm(workspace_.residuals, workspace_.weights);
    // After a norm of 2.00 the next counts as slow from 2.02 on, while 2.01 sets the count back to
    // 0.
    progress_.slow = norm >= 1.01 * residualNorm_ ? progress_.slow + 1 : 0;
    residualNorm_ = norm;
    if (progress_.slow == slowStepsBeforeNewMatrix) start_.matrixIsStale = true;
    if (progress_.slow == maxSlowSteps) return false;
    ConsiderGrowth(iterations);
    return std::nullopt;
  }

  // The step grows after 11 easy steps, or after 26 of any kind.
  void ConsiderGrowth(int iterations) {
    const int limit = NewtonIterationLimit(start_);
    // With 4 unknowns the limit is 20, so up to 5 iterations are easy and more than 10 are hard. A
    // hard step asks for a new matrix and starts the count of successes again.
    const bool easy = iterations <= limit / 4;
    if ((easy && progress_.successes > 10) || progress_.accepted > 25) {
      h_ *= 10;
      // Growth must be earned anew at the new length. This also clears the count of slow steps.
      progress_ = {};
      // Beyond this the diagonal no longer matters.
      if (h_ < 1e10) start_.matrixIsStale = true;
    } else if (iterations > limit / 2) {
      start_.matrixIsStale = true;
      progress_.successes = 0;
    } else {
      ++progress_.successes;
    }
  }

  // Moves to the discontinuity, lets the model take its new branches there and starts again from
  // that point with a new matrix.
  void PassDiscontinuity(CallFlag report) {
    ++counters_.discontinuities;
    // Has to be read before ForgetProgress clears the count. A value of 1 means that the first
    // step since the last restart has already met another discontinuity.
    immediateDiscontinuities_ = acceptedInARow_ == 1 ? immediateDiscontinuities_ + 1 : 0;
    LocateDiscontinuity(start_, report);
    ForgetProgress();
    // The residuals evaluated below are then relative to derivatives of 0, and StartFromHere adds
    // them for the locked states.
    std::fill_n(start_.yp.begin(), nstates_, 0.0);
    workspace_.masked.assign(start_.size(), true);

    ChangeDetector& changes = system_.context.changes;
    // From the second immediate discontinuity in a row, updates are forced, for this one
    // evaluation only.
    if (immediateDiscontinuities_ > 1) changes.ForceUpdates();
    start_.Evaluate(CallFlag::free);
    changes.ReleaseForcedUpdates();
    StartFromHere();
    LinearizeStartingSystem(start_);
  }

  StartingSystem& start_;
  GlobalSystem& system_;
  StartingValuesWorkspace& workspace_;
  double& h_;
  int nstates_;
  Counters counters_;
  bool periodicOutput_;

  int step_ = 0;
  double pseudoTime_ = 0;  // the sum of the accepted steps
  double residualNorm_ = 0;
  // They have not been asked whether they hold: a mass just caught by a stop is at rest even if it is pulled off it.
  bool hasNewBranches_ = false;
  Progress progress_;
  int acceptedInARow_ = 0;
  int consecutiveFailures_ = 0;
  int immediateDiscontinuities_ = 0;  // in a row, each met by the first step after the one before
};

// Unknowns that neither branch picks keep the default kind, freeState, including those after the
// states whose flag is 0. An empty span of flags means that none is algebraic.
void BeginRun(GlobalSystem& system, StartingValuesWorkspace& workspace, std::size_t unknowns, int nstates,
              std::span<const int> algebraic, int options) {
  workspace = StartingValuesWorkspace(unknowns);
  workspace.lockMode = (options & StabilizingOptions::lockMode) != 0;
  workspace.diagnosisMode = (options & StabilizingOptions::diagnosisMode) != 0;
  workspace.signedMode = (options & StabilizingOptions::signedMode) != 0;
  for (int i = 0; i < std::ssize(workspace.kinds); ++i) {
    if (i >= nstates && !algebraic.empty() && algebraic[i] != 0) {
      workspace.kinds[i] = UnknownKind::algebraic;
    } else if (i < nstates && IsStateLocked(system, i)) {
      workspace.kinds[i] = UnknownKind::lockedState;
    }
  }
}

// For consistent starting values the states keep their values and are solved for their
// derivatives; algebraic unknowns are still solved for their values.
void LockAllStates(std::span<UnknownKind> kinds) {
  std::ranges::replace_if(
      kinds, [](UnknownKind kind) { return kind != UnknownKind::algebraic; }, UnknownKind::lockedState);
}

// Whether the model, left to choose its branches, keeps every variable as it is. The derivatives are then brought up to
// date; otherwise the residuals are.
bool KeepIfConsistent(const StartingSystem& start, int nstates) {
  SaveVariablesAsPrevious(start.system);
  // The free evaluation in the middle may switch branches; the locked one after it shows what
  // follows from them and leaves the residuals that are added below.
  for (const CallFlag flag : {CallFlag::locked, CallFlag::free, CallFlag::locked}) start.Evaluate(flag);
  if (VariablesChanged(start.system)) return false;
  for (int i = 0; i < nstates; ++i) start.yp[i] += start.workspace.residuals[i];
  return true;
}

StartResult CheckForExtremeValues(const StartingSystem& start) {
  StartResult result = StartResult::converged;
  for (int i = 0; i < start.size(); ++i) {
    if (!(std::abs(start.y[i]) > extremeValue)) continue;
    // The exchange returns converged only the first time, so the heading is printed once, before
    // the first state concerned.
    if (std::exchange(result, StartResult::extremeValues) == StartResult::converged) {
      MessageFprintf(stderr, "\n\tExtreme value(s) detected in state variables vector.\n");
      MessageFprintf(stderr, "\tConfidence in the results is low.\n");
    }
    MessageFprintf(stderr, "The following state variable has reached: %e \n", start.y[i]);
    PrintStateTitle(start.system, stderr, i + 1);
  }
  return result;
}

// The equations at one time do not determine every derivative beyond the explicit states, but a short step does.
void EstimateImplicitDerivatives(const StartingSystem& start, int nstates, const DasslWork& work, double span) {
  StartingValuesWorkspace& workspace = start.workspace;
  // Nothing to do unless some unknown after the explicit states is solved for its derivative.
  if (std::ranges::count(std::span(workspace.kinds).subspan(nstates), UnknownKind::lockedState) == 0) return;
  std::vector<double> y(start.size());
  std::vector<double> yp(start.size());
  // With a span of 10 the trial step is 0.01.
  double step = 0.001 * span;
  work.matrixType = MatrixType::differencedFull;
  const DaeStatus status = ddaini(start.system, start.matrix, start.t, start.y, start.yp, y, yp, step,
                                  workspace.weights, workspace.residuals, work, 1e-10 * span, false, start.tolerances);
  // Only the derivatives after the explicit states are taken over, and none if the step failed; y
  // keeps the values found by the search.
  if (!IsFailure(status)) std::copy(yp.begin() + nstates, yp.end(), start.yp.begin() + nstates);
}

StartResult Conclude(const StartingSystem& start, bool solved) {
  // Tested first, so that a stop is reported as such even if a solution had been found.
  if (start.system.stopRequested) return StartResult::stopped;
  if (solved) return CheckForExtremeValues(start);
  MessageFprintf(stderr, "No good solution obtained for stabilizing/consistent");
  MessageFprintf(stderr, " starting values run.\n");
  return StartResult::noSolution;
}

void EndStartingValues(const StartingSystem& start) {
  start.system.runFlags.ClearStabilizingRun();
  start.system.runFlags.ClearConStartRun();
  // The run flags are cleared before this, so the model sees an ordinary evaluation at the point
  // found and may choose its branches.
  if (!start.system.stopRequested) start.Evaluate(CallFlag::free);
}

}  // namespace

StartResult myaini(GlobalSystem& system, SparseMatrix& a, int nstates, double t, std::span<double> y,
                   std::span<double> yp, std::span<double> rwork, std::span<int> iwork, const Tolerances& tolerances,
                   double span, std::uint64_t& steps, std::span<const int> algebraic, int& failures,
                   std::uint64_t& discontinuities, int options, bool minimalDisconHandling, bool first) {
  StartingValuesWorkspace& workspace = system.Get<StartingValuesWorkspace>();
  // Without a workspace from an earlier call there are no kinds to go by, so the call is treated
  // as the first.
  first = first || workspace.kinds.empty();
  if (first) {
    BeginRun(system, workspace, y.size(), nstates, algebraic, options);
    system.Get<MinimalDisconHandling>().on = minimalDisconHandling;
  }
  const bool stabilising = system.runFlags.isstabrun();
  if (!stabilising) {
    system.runFlags.SetConStartRun();
    LockAllStates(workspace.kinds);
  }
  // The lower end lies below t whatever its sign: t = 5 and t = -5 both give -10.1, and t = 0
  // gives -0.1.
  system.discontinuity.BeginDisconStep(-2 * std::abs(t) - 0.1, system.context.settings.GetFinalTime());
  system.discontinuity.SetDisconTime(t);
  system.context.changes.ClearChangedFlag();

  StartingSystem start{system, workspace, a, t, y, yp, tolerances};
  StartResult result = StartResult::converged;
  if (first) {
    std::ranges::fill(yp, 0.0);
    // Provides the residuals that Continuation expects at its start. On later calls the last
    // evaluation in KeepIfConsistent does so.
    start.Evaluate(CallFlag::free);
  }
  if (first || !KeepIfConsistent(start, nstates)) {
    const bool periodicOutput = first && !system.runFlags.isconrun();
    const bool solved = Continuation(start, nstates, {steps, failures, discontinuities}, periodicOutput).Run();
    result = Conclude(start, solved);
    if (solved && first && !stabilising && result != StartResult::stopped) {
      EstimateImplicitDerivatives(start, nstates, DasslWork(rwork, iwork), span);
    }
  }
  EndStartingValues(start);
  return result;
}

}  // namespace qel
