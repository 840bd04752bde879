/*
 * Holds the arrays of one implicit integration and takes it from its starting values to the stop
 * time, updating the caller's y and y' in place. Begin must come first, since it chooses the
 * solver and lays out the work arrays that the search for starting values and the solver share.
 * Advance makes one solver call at a time and leaves records and restarts to its caller.
 * needsFreshStart_ links these stages: a search or a discontinuity raises it, and the solver is
 * told to begin anew until it has completed a step.
 */
#include "runtime/solvers/dae/drivers/dae_workspace.hpp"

#include <algorithm>

#include "runtime/core/messages.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/solvers/analysis/implicit_linearisation.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/dae/daskr/daskr.hpp"
#include "runtime/solvers/dae/dassl.hpp"
#include "runtime/solvers/dae/drivers/solver_setup.hpp"
#include "runtime/solvers/events.hpp"
#include "runtime/solvers/sparse_mode.hpp"

namespace qel {
namespace {

// Three unknowns are the least for the iterative method. Below that the run flag is switched off
// too, so that later readers of it agree with the solver in use.
bool ChooseIterativeMethod(GlobalSystem& system, std::size_t unknowns) {
  if (system.context.revision == Revision::older || !system.runFlags.UseIterativeSolver()) return false;
  if (unknowns > 2) return true;
  system.runFlags.SetIterativeSolver(false);
  MessageFprintf(stderr, "Iterative methods can only be used with more than 2 state variables\n");
  MessageFprintf(stderr, "An automatic switch to direct algorithm has been processed.\n");
  return false;
}

}  // namespace

// The work arrays stay empty here, because their lengths depend on the solver that Begin chooses.
DAEWorkspace::DAEWorkspace(GlobalSystem& system, std::size_t unknowns)
    : absoluteTolerances(unknowns),
      relativeTolerances(unknowns),
      system_(system),
      matrix_(GetSparseMatrixPtr(static_cast<int>(unknowns), static_cast<int>(unknowns), UseSparseMatrices(system))),
      residuals_(unknowns),
      leftY_(unknowns),
      leftYp_(unknowns) {}

void DAEWorkspace::Begin(const DaeProblem& problem, double t, double tout) {
  const std::size_t n = problem.y.size();
  startTime_ = nextPrintTime = t;
  // The length of the first interval; later searches for starting values are given it too.
  span_ = tout - t;
  iterative_ = ChooseIterativeMethod(system_, n);

  info_ = {};
  const DaskrOptions options{{info_}};
  const WorkLengths lengths = iterative_ ? SetupDaeSolverInfo(system_.runFlags, ilu_, options, n) : DasslWorkLengths(n);
  // Both arrays need their final lengths before SetupDaeSolverWork writes into them. Assigning
  // zeros also removes what an earlier run left.
  rwork_.assign(lengths.real, 0);
  iwork_.assign(lengths.integer, 0);
  if (iterative_) {
    SetupDaeSolverWork(system_.runFlags, ilu_, {rwork_, iwork_}, options, problem.algebraic, n, problem.stateCount);
  }
  // These come last because SetupDaeSolverInfo clears the option words. They announce a tolerance
  // for each unknown and the two limits that CallSolver fills in.
  options.toleranceArrays = options.hasMaxStep = options.hasStopTime = 1;
}

StartResult DAEWorkspace::Initialise(const DaeProblem& problem, double t) {
  system_.context.timer.CpuTimer(TimerMode::start);
  system_.runFlags.SetInitRunning();
  const StartResult result = FindStartingValues(problem, t, true);
  // The interval must be known before the first record, which adds it to the print time: from 0
  // with an interval of 0.1, the next record is due at 0.1.
  interval = system_.context.settings.GetCommunicationInterval();
  OutputAtPrintTime(problem, t);
  system_.runFlags.SetInitPassed();
  return result;
}

// The values are taken to be those at startTime_, so this belongs before the first Advance.
bool DAEWorkspace::LineariseAtStart(const DaeProblem& problem) const {
  if (!IsLAScheduled(GetLASpecification(system_)) || NextLATime(system_, startTime_) != startTime_) return false;
  WriteImplicitLinearAnalysisFile(system_, {startTime_, problem.y, problem.yp});
  return true;
}

StartResult DAEWorkspace::MakeConsistent(const DaeProblem& problem, double t) {
  return FindStartingValues(problem, t, false);
}

StartResult DAEWorkspace::FindStartingValues(const DaeProblem& problem, double t, bool first) {
  // The solver's history does not fit the new values, and the search is handed the same work
  // arrays besides.
  needsFreshStart_ = true;
  // This start takes the change in. Until then the model reports it at the beginning of every step.
  system_.discontinuity.ClearParamChangeDiscon();
  RunStatistics& statistics = system_.statistics;
  // The search tries values that are not points of the solution, so the discontinuities met on the
  // way are not reported.
  system_.discontinuity.messages.SuspendDisconMessages();
  const StartResult result = myaini(system_, *matrix_, problem.stateCount, t, problem.y, problem.yp, rwork_, iwork_,
                                    {relativeTolerances, absoluteTolerances}, span_, statistics.bdfSteps[0],
                                    problem.algebraic, rejectedIterations_, statistics.discontinuities,
                                    problem.stabilisingOptions, problem.minimalDisconHandling, first);
  system_.discontinuity.messages.ResumeDisconMessages();
  return result;
}

DaeStatus DAEWorkspace::Advance(const DaeProblem& problem, double& t, double stopTime) {
  // The stored interval is a few roundings long, which alone would put a print time beyond the stop time.
  const double goal = std::min(nextPrintTime, stopTime);
  // At a fresh start at 0.5 with a record due at 0.5 the distance is 0: y stays as it is and the
  // target counts as reached. A solver already under way needs no first step, so it is called
  // however near the goal is.
  if (needsFreshStart_ && goal - t <= RoundingDistance(t, goal)) {
    t = goal;  // too near for a solver to start
    return DaeStatus::targetReached;
  }

  const RunStatistics::Count stepsBefore = system_.statistics.GetSuccessfulStepCount();
  double target = goal;
  const DaeStatus status = CallSolver(problem, t, target, stopTime);
  if (target != goal) nextPrintTime = target;  // the solver has written records itself
  // A call can end without a completed step, and then the next must still be a first call. The
  // test for a discontinuity has to follow, since such a call may well have completed steps and
  // would otherwise seem fit to continue.
  if (system_.statistics.GetSuccessfulStepCount() != stepsBefore) needsFreshStart_ = false;
  if (status == DaeStatus::discontinuity) needsFreshStart_ = true;
  system_.Get<StepObservers>().Notify(&StepObserver::AfterSolverCall, system_);
  return status;
}

DaeStatus DAEWorkspace::CallSolver(const DaeProblem& problem, double& t, double& target, double stopTime) {
  // These words have the same place for both solvers.
  const BdfOptions options{info_};
  const DasslWork work(rwork_, iwork_);
  options.mode = needsFreshStart_ ? CallMode::first : CallMode::continuation;
  // Written for each call, as the stop time changes with the interval. The problem's own maximum
  // replaces the 1e30 set up for DASKR.
  work.stopTime = stopTime;
  work.maxStep = problem.maxStep;

  RunStatistics& statistics = system_.statistics;
  const StepTally tally{statistics.driverMinStep, statistics.driverMaxStep, statistics.bdfSteps};
  // The solver leaves the last point before a discontinuity here, for RecordDiscontinuity to
  // write.
  const LeftSide left{leftTime_, leftY_, leftYp_};
  DaeStatus status = DaeStatus::stepTaken;
  if (iterative_) {
    // The algebraic unknowns are not passed here: Begin has already put their roles into iwork_.
    ddaskr(system_, t, problem.y, problem.yp, target, info_, relativeTolerances, absoluteTolerances, status, rwork_,
           iwork_, ilu_, {}, {}, tally, left);
  } else {
    ddassl(system_, *matrix_, t, problem.y, problem.yp, target, info_, relativeTolerances, absoluteTolerances, status,
           rwork_, iwork_, tally, problem.algebraic, left);
  }
  return status;
}

// Only the effect on the model's variables is wanted, so the residuals and the report are dropped.
// The branches stay locked.
void DAEWorkspace::Evaluate(const DaeProblem& problem, double t) {
  CallFlag flag = CallFlag::locked;
  system_.implicitEquations->Residual(system_, t, problem.y, problem.yp, residuals_, flag);
}

void DAEWorkspace::Output(const DaeProblem& problem, double t) const {
  OutputAtTimeFunction(system_, t, problem.y, problem.yp);
}

void DAEWorkspace::OutputAtPrintTime(const DaeProblem& problem, double t) {
  Output(problem, t);
  // Reckoned from the print time and not from t, so that a record slightly off its time does not
  // shift the later ones.
  nextPrintTime = FollowingPrintTime(nextPrintTime, interval);
}

void DAEWorkspace::RecordDiscontinuity(const DaeProblem& problem) {
  ++system_.statistics.discontinuities;
  const DisconMessages& messages = system_.discontinuity.messages;
  if (problem.printAtDiscontinuities) {
    // The left side of the pair. RestartAfterDiscontinuity writes the right side, once the values
    // are consistent again.
    OutputAtTimeFunction(system_, leftTime_, leftY_, leftYp_);
    if (problem.restartMessage != quietRestarts) messages.PrintLastDisconMessage(stdout);
  }
  system_.discLog.LogLastDisconMessage(messages);
}

void DAEWorkspace::RestartAfterDiscontinuity(const DaeProblem& problem, double t) {
  MakeConsistent(problem, t);
  RefreshInterval(t);
  // With an interval of 0.1, a print time less than 1e-7 beyond t counts as reached, and so does
  // one already behind t.
  if (nextPrintTime - t < interval * negligibleShare) OutputAtPrintTime(problem, t);
  // At startTime_ the record from Initialise shows values that the restart has replaced, so the
  // new ones are written even if no pair was asked for.
  if (problem.printAtDiscontinuities || t == startTime_) Output(problem, t);
}

void DAEWorkspace::RefreshInterval(double t) {
  TakeUpPrintInterval(system_.context.settings, t, interval, nextPrintTime);
}

}  // namespace qel
