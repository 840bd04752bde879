/*
 * Brings a system from its settings to the start of a run, by one of two paths. A variable-step
 * run takes in the inputs, sets the solver's options, then starts and evaluates the outputs; that
 * last part can also be run alone, to start again with what is already in place. A fixed-step run
 * sets its few options and starts without inputs or outputs. Both paths need an existing system
 * and a caller's guard, as failures leave by a fatal exit.
 */
#include "fmu/older/run_set_up.hpp"

#include "fmu/common/step_driver.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

// The final time of the options stays 0. That makes the end of every interval a discontinuity, which is what stops the
// solver there.
void SetUpVariableStepSolver(Simulation& simulation, double printInterval, const SolverSettings& settings) {
  using Setting = SolverSettings;
  GlobalSystem& system = *simulation.system;
  SimOptions& options = system.options;
  options.finalTime = 0;
  SetPrintInterval(options, printInterval);
  options.maxStep = settings[Setting::maxStep];
  options.tolerance = settings[Setting::tolerance];
  options.restartMessage = settings[Setting::restartMessage];
  options.restartOutput = settings[Setting::restartOutput];
  options.statistics = settings[Setting::statistics];
  options.runType = settings[Setting::runType];
  options.stepLimit = settings[Setting::stepLimit];

  // Without a state there is no error to keep the steps short.
  if (simulation.model->definition().states.empty() && options.printInterval < options.maxStep) {
    // For example, a print interval of 0.5 and a maximum step of 10 give a maximum step of 0.5.
    // This needs the print interval to have been set above.
    options.maxStep = options.printInterval;
    MessageFprintf(stderr, "Since the model has no state variable,\n");
    MessageFprintf(stderr, "the maximum time step has been reduced to %gs.\n", options.maxStep);
  }
  SetRunType(system, options.runType);
  system.context.settings.ResetToleranceAndMaxStep();
  if (options.stepLimit != 0) system.context.settings.setmaxstep(options.printInterval);
  SetTolerancePair(options);
}

}  // namespace

void InitModelWorker(Simulation& simulation, double startTime, double printInterval, const SolverSettings& settings,
                     std::span<const double> inputs, std::span<double> outputs) {
  CopyInputsIn(*simulation.system, inputs);
  SetUpVariableStepSolver(simulation, printInterval, settings);
  InitializeConditions(simulation, startTime, outputs);
}

void InitializeConditions(Simulation& simulation, double startTime, std::span<double> outputs) {
  GlobalSystem& system = *simulation.system;
  // Checked before the run is started. A host's null array arrives here as an empty one, so it is
  // fatal for a system that has outputs.
  if (outputs.size() != system.outputs.size()) {
    SystemError("QELInitializeConditions> The number of outputs does not correspond\n");
    SystemExit(1);
  }
  StartVariableStepRun(simulation, startTime);
  StartIntegration(system, outputs);
}

void FixedStepSetUpWorker(Simulation& simulation, double startTime, double printInterval,
                          const FixedStepSolver& solver) {
  GlobalSystem& system = *simulation.system;
  SimOptions& options = system.options;
  options.runType = RunType::dynamic;
  // Written so that zero, a negative number and NaN all mean no results; the stored interval is
  // then left alone.
  options.noResults = !(printInterval > 0);
  if (!options.noResults) options.printInterval = printInterval;
  system.context.settings.ResetToleranceAndMaxStep();
  SetUpFixedStepRun(system, solver);
  StartFixedStepRun(simulation, startTime);
  RunStartEvaluations(system);
  // Callers read this back as the time reached, so it must be set before returning.
  system.time = startTime;
  system.context.timer.CpuTimer(TimerMode::start);
}

}  // namespace qel
