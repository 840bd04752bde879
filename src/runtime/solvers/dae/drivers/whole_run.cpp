/*
 * Carries one implicit system from t to tout in a single call. DIntegrate fills a workspace with
 * the tolerances, lets StartRun find starting values, and then loops over Advance, whose status
 * decides whether a record, a restart after a discontinuity, another call or the end follows. The
 * loop ends once Advance has moved t up to tout.
 */
#include "runtime/solvers/dae/drivers/whole_run.hpp"

#include <algorithm>

#include "runtime/core/messages.hpp"
#include "runtime/solvers/analysis/automatic_analysis.hpp"
#include "runtime/solvers/step_observer.hpp"

namespace qel {
namespace {

// The counts of evaluations are left to run on.
void ResetStepStatistics(RunStatistics& statistics) {
  const RunStatistics fresh;
  statistics.adamsActive = false;
  statistics.bdfSteps = {};
  statistics.discontinuities = 0;
  statistics.driverMinStep = fresh.driverMinStep;
  statistics.driverMaxStep = fresh.driverMaxStep;
}

// A start that does not converge is only warned of; the run goes on from the values that
// Initialise left.
void StartRun(GlobalSystem& system, DAEWorkspace& run, const DaeProblem& problem, double t) {
  ALA_SetInEvaluation(system);
  const StartResult result = run.Initialise(problem, t);
  ALA_ClearInEvaluation(system);
  if (result != StartResult::converged) {
    MessageFprintf(stderr, "Warning stabilizing/consistent starting values run may have");
    MessageFprintf(stderr, " been unsuccessful.\n");
    MessageFprintf(stderr, "Examine results carefully!\n\n");
  }
  if (run.LineariseAtStart(problem)) {
    const SolutionPoint point{t, problem.y, problem.yp};
    system.Get<StepObservers>().Notify(&StepObserver::AfterScheduledLinearisation, system, point);
  }
}

}  // namespace

bool DIntegrate(GlobalSystem& system, const DaeProblem& problem, double t, double tout, const Tolerances& tolerances) {
  DAEWorkspace run(system, problem.y.size());
  std::ranges::copy(tolerances.absolute.first(problem.y.size()), run.absoluteTolerances.begin());
  std::ranges::copy(tolerances.relative.first(problem.y.size()), run.relativeTolerances.begin());
  if (system.firstEvaluation) ResetStepStatistics(system.statistics);
  run.Begin(problem, t, tout);
  StartRun(system, run, problem, t);
  // Without a dynamic run the starting values are the whole result.
  if (!system.runFlags.isdynrun()) return true;

  run.RefreshInterval(t);
  while (tout > t) {
    // The last record is at the end, and takes the place of one that would come just before it.
    constexpr double negligibleFraction = 1e-4;
    // With an interval of 0.1, a record due less than 1e-5 before tout is moved to tout, and so is
    // one due after it, since the difference is then negative.
    if (tout - run.nextPrintTime < run.interval * negligibleFraction) run.nextPrintTime = tout;

    // The status tooManySteps matches no branch that leaves, so the loop simply calls again.
    const DaeStatus status = run.Advance(problem, t, tout);
    if (status == DaeStatus::discontinuity) {
      run.RecordDiscontinuity(problem);
      run.RestartAfterDiscontinuity(problem, t);
    } else if (status == DaeStatus::targetReached || status == DaeStatus::stopTimeReached) {
      run.OutputAtPrintTime(problem, t);
    } else if (status != DaeStatus::tooManySteps) {
      MessageFprintf(stderr, "Did not complete the solution\n");
      return !IsFailure(status);
    }
  }
  return true;
}

}  // namespace qel
