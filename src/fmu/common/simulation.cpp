#include "fmu/common/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/exit.hpp"
#include "runtime/core/initial_states.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/solvers/fixed_step.hpp"
#include "runtime/solvers/fixed_step_run.hpp"
#include "runtime/solvers/ode/integrate.hpp"

namespace qel {
namespace {

void InitializeModel(Model& model, GlobalSystem& system, double startTime) {
  // The runtime takes times of this size to mean "not yet" and "never".
  if (const bool usable = std::abs(startTime) < -timeBeforeStart; !usable) {
    MessageFprintf(stderr, "A run cannot start at t=%g.\n", startTime);
    SystemExit(1);
  }
  system.firstEvaluation = true;
  system.time = timeBeforeStart;
  system.stepCount = 0;
  // What is left of an earlier run's last step would upset the search for an equilibrium.
  system.targetTime = -timeBeforeStart;
  system.stopRequested = false;
  // A run that was not ended leaves its discontinuities behind, and the solver would report the last as it starts.
  system.discontinuity.messages = {};
  // The solver forces updates while it counts restarts in a row, and a run that fails amid them leaves that on. The
  // count is the system's own and starts again at 0, so forcing starts off with it.
  system.context.changes.ReleaseForcedUpdates();
  model.LoadModelData(system);
  system.context.settings.SetCommunicationInterval(system.options.printInterval);
  system.context.settings.SetStartTime(startTime);
  model.ModelInitSubmodels(system);
  ApplySetRequests(system, system.states);
}

// The old results, where the run asks for them, give the states and perhaps the start time.
void OpenResults(Model& model, GlobalSystem& system, double startTime) {
  OpenResultsFile(system, startTime);
  model.ModelUpdateStatesFromVariables(system);
  if (system.runFlags.isconrun()) system.context.settings.SetStartTime(startTime);
  model.ModelSetLockedStates(system);
}

ParamResult MarkIfStored(ParamRegistry& registry, int index, ParamResult result) {
  return result == ParamResult::ok ? registry.MarkParamSet(index) : result;
}

}  // namespace

void SetPrintInterval(SimOptions& options, double printInterval) {
  options.printInterval = std::abs(printInterval);
  options.noResults = printInterval <= 0;
}

void SetUpFixedStepRun(GlobalSystem& system, const FixedStepSolver& solver) {
  SimOptions& options = system.options;
  SetSolverRecord(options, solver);
  options.fixedStepFlag = true;
  options.restartMessage = quietRestarts;
  options.finalTime = 1e30;

  SetRunType(system, options.runType);
  system.runFlags.ClearStabilizingRun();
  // The code only has to differ from 0, so an order that no method has must not cancel or overflow it.
  const int family = solver.adamsFamily == 1 ? RunFlags::adamsBashforthCode : RunFlags::rungeKuttaCode;
  system.runFlags.SetFixedStepCode(family + std::clamp(solver.order, 0, RunFlags::adamsBashforthCode - 1));
  SetFixedTimeStep(system, solver.step);
}

void StartFixedStepRun(Simulation& simulation, double startTime) {
  GlobalSystem& system = *simulation.system;
  std::ranges::fill(system.odeWork, 0);
  CreateFixedStepData(system);
  InitializeModel(*simulation.model, system, startTime);
  OpenResults(*simulation.model, system, startTime);

  const double interval = system.options.printInterval;
  system.Get<OutputSchedule>() = {.next = system.context.settings.GetStartTime() + interval, .interval = interval};
}

void StartVariableStepRun(Simulation& simulation, double startTime) {
  GlobalSystem& system = *simulation.system;
  system.inputsChanged = true;
  std::ranges::fill(system.controlledStepCounts, 0);
  std::ranges::fill(system.derivatives, 0);
  InitializeModel(*simulation.model, system, startTime);
  system.context.settings.GetTolerancesAndMaxStep(system.options);
  OpenResults(*simulation.model, system, startTime);
}

void RunStartEvaluations(GlobalSystem& system) {
  if (!system.startEvaluation) return;
  std::vector<double> derivatives(system.states.size());
  for (const int pass : {1, 2}) {
    system.evaluationPass = pass;
    EvaluateFreely(system, derivatives, system.states, system.context.settings.GetStartTime());
    system.firstEvaluation = true;
  }
  system.evaluationPass = 0;
}

void StartIntegration(GlobalSystem& system, std::span<double> outputs) {
  SimOptions& options = system.options;
  const double startTime = system.context.settings.GetStartTime();
  RunStartEvaluations(system);
  if (system.runFlags.isstabrun()) options.stabilisedTime = startTime;
  // Both words are the host's, so the sum is left to wrap.
  options.stabilisingOptions = static_cast<int>(options.stabilisingOptions + 4U * options.stepLimit);
  Integrate(system, startTime);
  std::ranges::copy(system.outputs, outputs.begin());
  system.time = startTime;
}

ParamResult SetHostParam(Simulation& simulation, int index, double value) {
  ParamRegistry& registry = simulation.model->parameters();
  const ParamResult result = MarkIfStored(registry, index, registry.SetRealParam(index, value));
  if (result == ParamResult::ok && simulation.system) simulation.system->discontinuity.SetParamChangeDiscon();
  return result;
}

ParamResult SetHostParam(Simulation& simulation, int index, int value) {
  ParamRegistry& registry = simulation.model->parameters();
  return MarkIfStored(registry, index, registry.SetIntParam(index, value));
}

ParamResult SetHostParam(Simulation& simulation, int index, std::string_view value) {
  ParamRegistry& registry = simulation.model->parameters();
  return MarkIfStored(registry, index, registry.SetTextParam(index, value));
}

}  // namespace qel
