/*
 * Integrates an implicit system interval by interval for a caller that keeps the time, while the
 * run itself stays in a slot of the system. DIntegrateInit must come first: it creates the run,
 * finds starting values and writes the first record. Each DIntegrateStep then makes the values
 * consistent if that is called for, and in a dynamic run calls the solver repeatedly, writing
 * records and passing discontinuities on the way. A restart that falls due at the end of an
 * interval, or after a snapshot is restored, is carried to the next step in restartOwed.
 */
#include "runtime/solvers/dae/drivers/co_simulation.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "runtime/core/messages.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/solvers/analysis/automatic_analysis.hpp"

namespace qel {
namespace {

struct CoSimulation : DAEWorkspace {
  using DAEWorkspace::DAEWorkspace;

  double finalTime = 0;
  bool restartOwed = false;  // the branches or the derivatives no longer belong to the values
};

using RunSlot = std::optional<CoSimulation>;

// Null both when the slot was never made and when it is there but empty.
CoSimulation* FindRun(const GlobalSystem& system) {
  RunSlot* slot = system.Find<RunSlot>();
  return slot != nullptr && slot->has_value() ? &**slot : nullptr;
}

void WarnIfUnsuccessful(StartResult result, const char* kindOfRun) {
  if (result == StartResult::converged || result == StartResult::stopped) return;
  MessageFprintf(stderr, "Warning %s run may have been unsuccessful.\n", kindOfRun);
  MessageFprintf(stderr, "Examine results carefully!\n\n");
}

// The result is false throughout, so that a caller can return it as its own.
bool GiveUp(GlobalSystem& system) {
  MessageFprintf(stderr, "Did not complete the solution\n");
  PerfLogStepControl(system);
  PerfLogDiscontinuities(system);
  ClosePerfFile(system);
  return false;
}

bool IntegrateInterval(GlobalSystem& system, CoSimulation& run, const DaeProblem& problem, double t, double tout) {
  // Print times are sums. One that is meant for the interval's end must not slip into the next, or come just before it.
  const auto alignPrintTime = [&run, tout, length = tout - t] {
    // The shorter of the two lengths sets the scale. With both at 0.1 the margin is 1e-7, so a
    // summed print time of 0.30000000000000004 becomes exactly 0.3 when the interval ends there.
    const double negligible = DAEWorkspace::negligibleShare * std::min(run.interval, length);
    if (std::abs(run.nextPrintTime - tout) < negligible) run.nextPrintTime = tout;
  };
  while (tout > t && !system.stopRequested) {
    ServeSnapshotRequest(system, t, run.nextPrintTime);
    // A print time that was set behind t is brought up to t and gives a record at once. The bounds
    // are in order because tout, which is beyond t here, does not exceed the final time.
    run.nextPrintTime = std::clamp(run.nextPrintTime, t, run.finalTime);
    alignPrintTime();
    const DaeStatus status = run.Advance(problem, t, tout);
    alignPrintTime();  // the solver may have moved it on
    // The solver may have moved the print time past the end of the run. With a print time of 1.2
    // and a final time of 1, a record is still due at 1.
    const bool recordIsDue = t >= std::min(run.nextPrintTime, run.finalTime);
    switch (status) {
      case DaeStatus::discontinuity:
        run.RecordDiscontinuity(problem);
        // At the interval's end the restart is left to the next DIntegrateStep.
        // RestartAfterDiscontinuity, which otherwise writes a record that is due, does not run
        // then, so the branch below does it.
        run.restartOwed = tout <= t;
        if (!run.restartOwed) {
          run.RestartAfterDiscontinuity(problem, t);
          if (system.context.runMode.GetRunModeStopFlag()) return true;
        } else if (recordIsDue) {
          run.OutputAtPrintTime(problem, t);
        }
        break;
      case DaeStatus::targetReached:
      case DaeStatus::stopTimeReached:
        if (recordIsDue) {
          run.OutputAtPrintTime(problem, t);
        } else if (problem.printAtDiscontinuities) {
          run.Output(problem, t);
        }
        break;
      // No failure: the loop calls the solver again from the time it has reached.
      case DaeStatus::tooManySteps:
        break;
      default:
        return system.stopRequested || GiveUp(system);
    }
    // Records, linearisations and the search for an event have left the model's variables at other times.
    if (tout <= t) run.Evaluate(problem, t);
  }
  return true;
}

}  // namespace

void DIntegrateInit(GlobalSystem& system, const DaeProblem& problem, double t, double tout, double printInterval) {
  IntegrationSettings& settings = system.context.settings;
  ALA_SetInEvaluation(system);
  // A second call ends the earlier run and builds a new workspace in its place.
  CoSimulation& run = system.Get<RunSlot>().emplace(system, problem.y.size());
  settings.GetStateTolerances(system.options, run.absoluteTolerances, run.relativeTolerances);
  // This has to precede Initialise, which reads the interval back to find the second print time.
  settings.SetCommunicationInterval(printInterval);
  ResetRunStatistics(system);
  system.statistics.adamsActive = false;
  run.finalTime = settings.GetFinalTime();
  run.Begin(problem, t, tout);

  const bool stabilising = system.runFlags.isstabrun();  // which it no longer is afterwards
  const StartResult result = run.Initialise(problem, t);
  if (stabilising) {
    WarnIfUnsuccessful(result, "stabilizing");
    run.LineariseAtStart(problem);
  }
  ALA_ClearInEvaluation(system);
}

bool DIntegrateStep(GlobalSystem& system, const DaeProblem& problem, double t, double tout, IntervalStart start) {
  CoSimulation* run = FindRun(system);
  if (run == nullptr) {
    MessageFprintf(stderr, "DIntegrateStep> solver->atol=NULL\n");
    return GiveUp(system);
  }
  run->RefreshInterval(t);
  // The exchange stands first so that the debt is cleared whatever else asks for a restart.
  // Further back it could be skipped, and the next interval would restart again without need.
  if (std::exchange(run->restartOwed, false) || start == IntervalStart::consistent ||
      system.discontinuity.GetParamChangeDiscon()) {
    WarnIfUnsuccessful(run->MakeConsistent(problem, t), "consistent starting values");
  }
  // Outside a dynamic run y and y' are at most made consistent, and the call succeeds without
  // advancing them.
  return !system.runFlags.isdynrun() || IntegrateInterval(system, *run, problem, t, std::min(tout, run->finalTime));
}

double GetDIntegrateNextOutputTime(const GlobalSystem& system) {
  const CoSimulation* run = FindRun(system);
  return run != nullptr ? run->nextPrintTime : 1e-30;
}

void SetDIntegrateNextOutputTime(GlobalSystem& system, double t) {
  if (CoSimulation* run = FindRun(system)) run->nextPrintTime = t;
}

void SetDIntegrateFinalTime(GlobalSystem& system, double t) {
  if (CoSimulation* run = FindRun(system)) run->finalTime = t;
}

void SaveDasslSnapshot(GlobalSystem& system, double t) { SaveSnapshot(system, t, GetDIntegrateNextOutputTime(system)); }

void RestoreDasslSnapshot(GlobalSystem& system) {
  SetDIntegrateNextOutputTime(system, RestoreSnapshot(system));
  // The solver's history belongs to the values before the restoration, so the next step begins
  // with MakeConsistent.
  if (CoSimulation* run = FindRun(system)) run->restartOwed = true;
}

}  // namespace qel
