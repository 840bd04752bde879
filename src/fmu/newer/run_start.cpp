/*
 * Takes a run from solver settings to first outputs in three stages that must keep their order.
 * ChooseFixedStep or ChooseVariableStep records the choice in the options, StartChosenRun reads it
 * back to ready and start that solver, and EvaluateAtStart takes in the inputs and computes the
 * outputs. The options are the only link between the stages, so a later stage sees just what was
 * written there.
 */
#include "fmu/newer/run_start.hpp"

#include <algorithm>
#include <variant>

#include "fmu/common/step_driver.hpp"
#include "runtime/data/units/embedded_units.hpp"

namespace qel {
namespace {

void SetUpVariableStepRun(GlobalSystem& system) {
  SimOptions& options = system.options;
  IntegrationSettings& settings = system.context.settings;
  SetRunType(system, options.runType);
  settings.SetRunParameters({.errorTestType = options.errorTestType,
                             .tolerance = options.tolerance,
                             .restartOutput = options.restartOutput,
                             .statistics = options.statistics,
                             .stepLimit = options.stepLimit,
                             .runType = options.runType,
                             .kind = 2,
                             .printInterval = options.printInterval,
                             .maxStep = options.maxStep});
  if (options.stepLimit != 0) settings.setmaxstep(options.printInterval);
  SetTolerancePair(options);
}

}  // namespace

void ChooseFixedStep(SimOptions& options, double startTime, double printInterval, const FixedStepSolver& solver) {
  SetSolverRecord(options, solver);
  options.startTime = startTime;
  SetPrintInterval(options, printInterval);
  // Both flags are cleared outright, since the options may still hold them from the model's own
  // option strings.
  SetRunTimeFlag(options, RunTimeRecord::continuation, false);
  SetRunTimeFlag(options, RunTimeRecord::useOldFinalValues, false);
}

void ChooseVariableStep(SimOptions& options, double startTime, double printInterval, const SolverSettings& settings) {
  using Setting = SolverSettings;
  SetSolverRecord(options, VariableStepSolver{.maxStep = settings[Setting::maxStep],
                                              .tolerance = settings[Setting::tolerance],
                                              .errorTestType = ErrorTestType{settings[Setting::errorTestType]}});
  options.startTime = startTime;
  SetPrintInterval(options, printInterval);
  SetRunTimeFlag(options, RunTimeRecord::continuation, settings.HasRunType(RunType::continuation));
  SetRunTimeFlag(options, RunTimeRecord::useOldFinalValues, settings.HasRunType(RunType::useOldFinalValues));
  SetRunTimeFlag(options, RunTimeRecord::restartMessages, settings[Setting::restartMessage] != quietRestarts);
  SetRunTimeFlag(options, RunTimeRecord::statistics, settings[Setting::statistics] != 0);

  // The division brings the two masked bits down to a small number: a run that only stabilises
  // gives 1, and one with neither bit gives 0.
  const int runKind = (settings[Setting::runType] & (RunType::stabilizing | RunType::dynamic)) / RunType::stabilizing;
  // SetOptionBits takes the kind and the flags together, so the present flags are read and passed
  // back in. The calls below then change single flags.
  SetOptionBits(options, {.runKind = runKind, .flags = GetOptionBits(options).flags});
  SetOptionFlag(options, OptionRecord::restartOutput, settings[Setting::restartOutput] != 0);
  SetOptionFlag(options, OptionRecord::holdInputs, settings.HasRunType(RunType::holdInputs));
  SetOptionFlag(options, OptionRecord::stepLimit, settings[Setting::stepLimit] != 0);
  SetOptionFlag(options, OptionRecord::fullJacobian, settings.HasRunType(RunType::fullJacobian));
}

void StartChosenRun(Simulation& simulation) {
  GlobalSystem& system = *simulation.system;
  const SolverRecord solver = GetSolverRecord(system.options);
  // The pointer is null for a variable-step solver and otherwise points into the local record, so
  // it serves both as the test here and as the choice of start function at the end.
  const auto* fixedStep = std::get_if<FixedStepSolver>(&solver);
  if (fixedStep) {
    SetUpFixedStepRun(system, *fixedStep);
  } else {
    SetUpVariableStepRun(system);
  }
  system.context.settings.SetFinalTime(system.options.finalTime);
  RegisterEmbeddedUnitsFile(system);
  (fixedStep ? StartFixedStepRun : StartVariableStepRun)(simulation, system.options.startTime);
}

void EvaluateAtStart(GlobalSystem& system, std::span<const double> inputs, std::span<double> outputs) {
  CopyInputsIn(system, inputs);
  // A variable-step run leaves its first outputs to StartIntegration. A fixed-step run does the
  // work below itself: the time is set to the start time before EvaluateForOutput, so that the
  // outputs belong to that time. The caller's span must have room for all the system's outputs.
  if ((system.options.runType & RunType::fixedStep) == 0) return StartIntegration(system, outputs);

  RunStartEvaluations(system);
  system.time = system.context.settings.GetStartTime();
  EvaluateForOutput(system);
  std::ranges::copy(system.outputs, outputs.begin());
  system.context.timer.CpuTimer(TimerMode::start);
}

}  // namespace qel
