/*
 * Carries one system's variable-step integration across communication intervals by calling lsoda
 * repeatedly. StartRun must come first: it loads tolerances and final time, chooses the model's
 * branches and, in a stabilising run, looks for an equilibrium. Step then alternates between
 * solver calls and what their return asks for, which is an output at a print time or a restart
 * after a discontinuity. Driver holds nothing but references, so what must last from one call to
 * the next lives in the workspace kept in the system's slot. The functions at the end give access
 * to the print and final times, take snapshots, and supply the residuals of the implicit form.
 */
#include "runtime/solvers/ode/integrate.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/solvers/analysis/linearisation.hpp"
#include "runtime/solvers/dae/starting_values.hpp"
#include "runtime/solvers/events.hpp"
#include "runtime/solvers/ode/lsoda.hpp"
#include "runtime/solvers/sparse_mode.hpp"

namespace qel {
namespace {

// Has no data of its own and forwards to the free functions below. It is a member of the workspace
// and not of Driver because the system keeps its address after StartRun has returned.
class ResidualForm final : public ImplicitEquations {
  void Residual(GlobalSystem& system, double time, std::span<double> unknowns, std::span<double> derivatives,
                std::span<double> residuals, CallFlag& flag) override {
    IntegrateResidual(system, time, unknowns, derivatives, residuals, flag);
  }
  void PartialResidual(GlobalSystem& system, double time, std::span<double> unknowns, std::span<double> derivatives,
                       std::span<double> residuals, int changedUnknown) override {
    IntegratePartialResidual(system, time, unknowns, derivatives, residuals, changedUnknown);
  }
};

// Made by the first run of a system and kept for its later ones. call.target is the next print time.
struct VariableStepWorkspace {
  // The spans in call look into the system's states and into the two tolerance vectors, so none of
  // these may be resized later. Both vectors must also stay declared before call, which is
  // initialised from them.
  explicit VariableStepWorkspace(GlobalSystem& system)
      : solver(system, UseSparseMatrices(system)),
        absoluteTolerances(system.states.size()),
        relativeTolerances(system.states.size()),
        call{.y = system.states, .relativeTolerances = relativeTolerances, .absoluteTolerances = absoluteTolerances},
        residualDerivatives(system.states.size()) {}

  LsodaWorkspace solver;
  std::vector<double> absoluteTolerances;
  std::vector<double> relativeTolerances;
  LsodaCall call;
  std::vector<double> inputsAtResume;  // those with which the solver stepped past a smooth end
  ResidualForm residualForm;
  std::vector<double> residualDerivatives;  // of the last full residual
};

using WorkspaceSlot = std::optional<VariableStepWorkspace>;

// Unlike WorkspaceOf this creates nothing, so it also serves a const system. Null means that the
// slot is absent or still empty.
VariableStepWorkspace* FindWorkspace(const GlobalSystem& system) {
  WorkspaceSlot* slot = system.Find<WorkspaceSlot>();
  return slot != nullptr && slot->has_value() ? &**slot : nullptr;
}

// The first use builds the workspace in place, with sizes taken from the number of states at that
// moment.
VariableStepWorkspace& WorkspaceOf(GlobalSystem& system) {
  WorkspaceSlot& slot = system.Get<WorkspaceSlot>();
  return slot ? *slot : slot.emplace(system);
}

// The reason decides the bookkeeping in RestartIntegrate: runStart publishes derivatives and
// forces an output, discontinuity raises the statistics count, and smoothIntervalEnd does neither.
enum class Restart { runStart, discontinuity, smoothIntervalEnd };

class Driver {
 public:
  explicit Driver(GlobalSystem& system)
      : system_(system), settings_(system.context.settings), workspace_(WorkspaceOf(system)), call_(workspace_.call) {}

  void StartRun(double t) {
    system_.implicitEquations = &workspace_.residualForm;
    settings_.GetStateTolerances(system_.options, workspace_.absoluteTolerances, workspace_.relativeTolerances);
    workspace_.solver.runStepCount = 0;
    call_.t = call_.target = t;
    // The workspace outlives a run. Were this left true, the first Step could jump to a resume
    // time of the previous run.
    call_.resume = false;
    ResetRunStatistics(system_);
    settings_.SetCommunicationInterval(system_.options.printInterval);
    system_.context.timer.CpuTimer(TimerMode::start);
    RestartIntegrate(Restart::runStart);
    call_.finalTime = settings_.GetFinalTime();
    // The search in Stabilise is given the time left until finalTime, so the line that reads
    // finalTime has to come before this one.
    if (system_.runFlags.isstabrun()) Stabilise();
  }

  // False comes from a failure state alone; a stop request or the end of the interval leaves the
  // loop and gives true. One pass is one solver call, so an interval from 0 to 1 with prints every
  // 0.25 takes several passes.
  bool Step(double t, double tout) {
    BeginInterval(t, tout);
    while (tout > call_.t && !system_.stopRequested) {
      CallSolver();
      if (IsFailure(call_.state)) return false;
      if (call_.returnCode == SolverReturn::discontinuity) {
        if (!ContinueAfterDiscontinuity()) break;
      } else if (call_.target <= call_.t) {
        Output();
        // The output above belongs to the old target, so the target moves on afterwards. Left as
        // it is, it would not lie ahead of t at the next call.
        call_.target = FollowingPrintTime(call_.target, call_.interval);
      } else if (!system_.stopRequested) {
        MessageFprintf(stderr, "Illegal return from lsoda\n");
        SystemExit(1);
      }
    }
    return true;
  }

 private:
  void Evaluate(CallFlag flag) {
    system_.equations->ModelCalc(system_, workspace_.solver.derivatives, system_.states, call_.t, flag);
  }

  // For the host to read.
  void PublishDerivatives() { std::ranges::copy(workspace_.solver.derivatives, system_.derivatives.begin()); }

  void Output() { OutputAtTimeFunction(system_, call_.t, system_.states, workspace_.solver.derivatives); }

  // Lets the components choose their branches at the present time, and has the solver start afresh from there.
  void RestartIntegrate(Restart reason) {
    // Makes the next lsoda call drop its history and begin again at order 1, unless CallSolver
    // replaces this state because the last step can be resumed.
    call_.state = SolverState::start;
    // Puts the first print time at the start itself.
    if (system_.firstEvaluation) call_.target = call_.t;
    if (reason == Restart::discontinuity) ++system_.statistics.discontinuities;
    Evaluate(CallFlag::free);
    if (reason == Restart::runStart) PublishDerivatives();
    TakeUpPrintInterval(settings_, call_.t, call_.interval, call_.target);
    // The start of a stabilising run is not recorded here, because Stabilise writes its output
    // once the states have been moved.
    if (!system_.runFlags.isstabrun()) RecordRestart(reason == Restart::runStart);

    // The solver would step backwards to a print time that is not ahead.
    while (call_.target <= call_.t) call_.target = FollowingPrintTime(call_.target, call_.interval);
    // The restart counts as a new start for the holds, so each unknown is held again until its
    // derivative shows otherwise.
    std::ranges::fill(workspace_.solver.holds, 1);
    // Has to follow PublishDerivatives and RecordRestart, which still read the values of the
    // evaluation above.
    std::ranges::fill(workspace_.solver.derivatives, 0.0);
  }

  // The start of a run is output but not logged as a discontinuity. Other restarts are logged in
  // any case, and output only if the options ask for it.
  void RecordRestart(bool outputWanted) {
    const DisconMessages& messages = system_.discontinuity.messages;
    if (outputWanted || system_.options.restartOutput != 0) {
      if (system_.options.restartMessage != quietRestarts) messages.PrintLastDisconMessage(stdout);
      Output();
    }
    if (!outputWanted) system_.discLog.LogLastDisconMessage(messages);
  }

  // Moves the states to an equilibrium at the start time.
  void Stabilise() {
    system_.discontinuity.messages.SuspendDisconMessages();
    if (!system_.states.empty()) FindEquilibrium();
    system_.runFlags.ClearStabilizingRun();
    system_.discontinuity.messages.ResumeDisconMessages();
    Output();
    // Exact equality is meant: a linearisation scheduled for later than the start is not written
    // here.
    if (IsLAScheduled(workspace_.solver.schedule) && NextLATime(system_, call_.t) == call_.t) {
      WriteLinearAnalysisFile(system_, call_.t, system_.states);
    }
    // Those of locked states, and after a failed search, are not 0.
    Evaluate(CallFlag::locked);
    PublishDerivatives();
  }

  // A search that fails has said so, and the run goes on from where it ended.
  void FindEquilibrium() {
    std::vector<double> rwork(DasslWork::realWords);
    std::vector<int> iwork(DasslWork::integerWords + system_.states.size());
    RunStatistics& statistics = system_.statistics;
    int failures = 0;
    // The search is handed the solver's first history row as an argument. That row is free at this
    // point, since the state is start and lsoda will fill it anew from the states.
    myaini(system_, *workspace_.solver.matrix, system_.explicitStateCount, call_.t, system_.states,
           workspace_.solver.history[0], rwork, iwork, {workspace_.relativeTolerances, workspace_.absoluteTolerances},
           call_.finalTime - call_.t, statistics.bdfSteps[0], {}, failures, statistics.discontinuities,
           system_.options.stabilisingOptions, system_.options.minDiscontinuityHandling != 0, true);
  }

  void BeginInterval(double t, double tout) {
    const SimOptions& options = system_.options;
    // An interval that reaches the final time is treated as if the inputs changed at its end. With
    // a final time of 10, a tout of 10 or 12 sets the flag and a tout of 9.9 leaves it alone.
    if (IsEveryStepFinal(system_.context) || options.finalTime <= tout) system_.inputsChanged = true;
    system_.discontinuity.SetStepEndIsDiscon(system_.inputsChanged);

    call_.t = t;
    call_.intervalEnd = tout;
    // One communication interval beyond the end of the run: a final time of 10 and an interval of
    // 0.1 give 10.1.
    call_.criticalTime = call_.finalTime + settings_.GetCommunicationInterval();
    call_.printAtDiscontinuities = options.restartOutput != 0;
    call_.maxStep = options.maxStep;
    call_.minimalDisconHandling = options.minDiscontinuityHandling != 0;
    // A resume offered at the end of the previous interval is kept only if the check passes.
    // Otherwise the restart below evaluates the model at t with the present inputs.
    call_.resume = call_.resume && LastStepStillHolds();
    if (!call_.resume) RestartIntegrate(Restart::discontinuity);
  }

  // The solver's last step reaches into this interval. It is of no use if the host has changed the equations since, or
  // if it has passed this interval's end as well, which no further step would report.
  bool LastStepStillHolds() const {
    // For a last step that ended at 1.03, an interval ending at 1.1 can resume, while one ending
    // at 1.02 cannot. Inputs are compared exactly, so the smallest change forces a restart.
    return call_.resumeTime < call_.intervalEnd && system_.inputs == workspace_.inputsAtResume &&
           !system_.discontinuity.GetParamChangeDiscon();
  }

  void CallSolver() {
    ServeSnapshotRequest(system_, call_.t, call_.target);
    // The offer is used up by one call. It replaces the start state and moves t from the beginning
    // of the interval to the end of the solver's last step, where its history stands.
    if (std::exchange(call_.resume, false)) {
      call_.state = SolverState::running;
      call_.t = call_.resumeTime;
    }
    // Makes the final time a print time. Once t has reached it the limit is dropped, since the
    // target would no longer lie ahead.
    if (call_.t < call_.finalTime) call_.target = std::min(call_.target, call_.finalTime);
    // Cleared before the call, so that LastStepStillHolds later sees the parameter changes made
    // from here on.
    system_.discontinuity.ClearParamChangeDiscon();
    lsoda(workspace_.solver, call_);
    workspace_.solver.observers.Notify(&StepObserver::AfterSolverCall, system_);
  }

  // False when the interval is over.
  bool ContinueAfterDiscontinuity() {
    if (call_.intervalEnd <= call_.t) {
      // Records and linearisations may have left the model's variables at an earlier time.
      Evaluate(CallFlag::locked);
      PublishDerivatives();
      if (!call_.resume) return false;
      // Remembered for the comparison at the start of the next interval, when the host may have
      // set other inputs.
      workspace_.inputsAtResume = system_.inputs;
    }
    // After a smooth end this still evaluates the model with free branches and sets the state to
    // start; CallSolver puts back running if the next interval can resume.
    RestartIntegrate(call_.resume ? Restart::smoothIntervalEnd : Restart::discontinuity);
    return !system_.context.runMode.GetRunModeStopFlag();
  }

  GlobalSystem& system_;
  IntegrationSettings& settings_;
  VariableStepWorkspace& workspace_;
  LsodaCall& call_;
};

}  // namespace

void Integrate(GlobalSystem& system, double t) { Driver(system).StartRun(t); }

bool IntegrateStep(GlobalSystem& system, double t, double tout) { return Driver(system).Step(t, tout); }

double GetIntegrateNextOutputTime(const GlobalSystem& system) {
  const VariableStepWorkspace* workspace = FindWorkspace(system);
  return workspace != nullptr ? workspace->call.target : 1e-30;
}

void SetIntegrateNextOutputTime(GlobalSystem& system, double t) {
  if (VariableStepWorkspace* workspace = FindWorkspace(system)) workspace->call.target = t;
}

double GetIntegrateFinalTime(const GlobalSystem& system) {
  const VariableStepWorkspace* workspace = FindWorkspace(system);
  return workspace != nullptr ? workspace->call.finalTime : 1e-30;
}

void SetIntegrateFinalTime(GlobalSystem& system, double t) {
  if (VariableStepWorkspace* workspace = FindWorkspace(system)) workspace->call.finalTime = t;
}

// The next print time is saved along with the system, and RestoreLsodaSnapshot puts it back, so
// that printing goes on from the same place.
void SaveLsodaSnapshot(GlobalSystem& system, double t) { SaveSnapshot(system, t, GetIntegrateNextOutputTime(system)); }

void RestoreLsodaSnapshot(GlobalSystem& system) {
  SetIntegrateNextOutputTime(system, RestoreSnapshot(system));
  // The solver's history belongs to the future that has just been dropped.
  if (VariableStepWorkspace* workspace = FindWorkspace(system)) workspace->call.resume = false;
}

// Leaves f(t, y) in the workspace as the base for IntegratePartialResidual. With f = 3 and ydot =
// 1 the residual is 2.
void IntegrateResidual(GlobalSystem& system, double t, std::span<double> y, std::span<const double> ydot,
                       std::span<double> residuals, CallFlag& flag) {
  std::vector<double>& derivatives = WorkspaceOf(system).residualDerivatives;
  system.equations->ModelCalc(system, derivatives, y, t, flag);
  std::ranges::transform(derivatives, ydot, residuals.begin(), std::minus{});
}

// Needs a preceding IntegrateResidual at the same point apart from the changed state, because
// unaffected derivatives come from there. With stored derivatives 3 and 5, ydot of 1 for both and
// a change that turns the second into 6, the residuals are 2 and 5.
void IntegratePartialResidual(GlobalSystem& system, double t, std::span<double> y, std::span<const double> ydot,
                              std::span<double> residuals, int changedState) {
  // The model rewrites only the derivatives that depend on that state.
  std::ranges::copy(WorkspaceOf(system).residualDerivatives, residuals.begin());
  system.equations->ModelPartialCalc(system, residuals, y, t, changedState);
  std::ranges::transform(residuals, ydot, residuals.begin(), std::minus{});
}

}  // namespace qel
