/*
 * Carries one system through its life cycle, testing the state before an operation and recording
 * the new one after it. Run makes the test and puts the operation under Guard; SystemApiUpdate
 * then turns the result into the next state. Operations that do not pass through SystemApiUpdate
 * leave the state alone, except that SystemApiDoStep may set stopped. The solver setters only fill
 * in options, which SystemApiInitialize acts on, and SystemApiExitInit must follow before a step
 * is accepted.
 */
#include "fmu/newer/system_api.hpp"

#include <algorithm>
#include <initializer_list>

#include "fmu/common/guard.hpp"
#include "fmu/common/step_driver.hpp"
#include "fmu/newer/run_start.hpp"
#include "runtime/core/at_end.hpp"

namespace qel {
namespace {

using enum SystemState;

// Runs the operation under a guard, if the system is in one of the allowed states.
template <class Operation>
ApiResult Run(CheckedSystem& checked, const char* name, std::initializer_list<SystemState> allowed,
              Operation operation) {
  // The operations use checked.system without a test where their states imply that it exists. That
  // holds from instantiated on, except in fatal, which a failed instantiation also leads to.
  if (std::ranges::find(allowed, checked.state) == allowed.end()) return ApiResult::refused;
  ApiResult result = ApiResult::ok;
  const auto exit = Guard(checked.system.get(), name, [&] {
    if constexpr (std::is_void_v<decltype(operation())>) {
      operation();
    } else {
      result = operation();
    }
  });
  // An exit cuts the operation short before its result is assigned, so result would still say ok.
  // An exit with code 0 counts as exited too; SystemApiDoStep looks at the code afterwards.
  return exit ? ApiResult::exited : result;
}

// Moves the life cycle on after an operation that was allowed.
ApiResult SystemApiUpdate(CheckedSystem& checked, ApiResult result, SystemState onSuccess, SystemState onFailure) {
  // A refusal must not move the state, as nothing was done. Where failure leads to fatal, the
  // caller gets fatal in place of the cause, so optionsUnreadable from SystemApiSetup arrives as
  // fatal, while an exit in SystemApiInitialize leads to error and stays exited.
  if (result == ApiResult::refused) return result;
  checked.state = result == ApiResult::ok ? onSuccess : onFailure;
  return checked.state == fatal ? ApiResult::fatal : result;
}

// Whether the system's own refusal of a step back covers all that the instance has reached. Its time stays behind that
// after an interval too short for a fixed step, and a run that only stabilises checks no time at all.
bool SeesTimeReached(const GlobalSystem& system, double reached) {
  return system.time >= reached && system.options.runType != RunType::stabilizing;
}

void EndOfRunCleanup(GlobalSystem& system, Model& model) {
  if (system.options.statistics != 0) PrintRunStatistics(system);
  system.context.timer.CpuTimer(TimerMode::report);
  QelcallAtEnd(system, system.exitCode);
  model.ModelResetStores();
}

template <class Read>
ApiResult ReadParam(CheckedSystem& checked, Read read) {
  // The values come from the model's registry and not from the system, and can still be read in
  // terminated and error, where WriteParam refuses. A failed read or write leaves the state as it
  // was.
  return Run(checked, "SystemApiGetParam", {initialised, ready, stopped, terminated, error}, [&] {
    return read(checked.model->parameters()) == ParamResult::ok ? ApiResult::ok : ApiResult::parameterFailed;
  });
}

template <class Write>
ApiResult WriteParam(CheckedSystem& checked, Write write) {
  return Run(checked, "SystemApiSetParam", {setUp, initialised, ready, stopped},
             [&] { return write() ? ApiResult::ok : ApiResult::parameterFailed; });
}

}  // namespace

ApiResult SystemApiInstantiate(CheckedSystem& checked) {
  // Guard gets a null system here, as none exists yet. If ModelSetUpSystem exits, the pointer
  // stays null and the state becomes fatal, from which SystemApiFree can bring it back to absent.
  const ApiResult result = Run(checked, __func__, {absent}, [&] {
    checked.system = checked.model->ModelSetUpSystem(checked.context);
    SetRunBaseName(checked.system->runFiles, checked.model->definition().name);
  });
  return SystemApiUpdate(checked, result, instantiated, fatal);
}

ApiResult SystemApiSetWorkingDir(CheckedSystem& checked, std::string_view directory) {
  return Run(checked, __func__, {instantiated}, [&] { SetWorkingDirectory(checked.system->runFiles, directory); });
}

ApiResult SystemApiSetResultsDir(CheckedSystem& checked, std::string_view directory) {
  return Run(checked, __func__, {instantiated}, [&] { SetResultsDirectory(checked.system->runFiles, directory); });
}

ApiResult SystemApiSetup(CheckedSystem& checked) {
  const ApiResult result = Run(checked, __func__, {instantiated}, [&] {
    GlobalSystem& system = *checked.system;
    // The base name and any directories must be in place by now, because the names of the run's
    // files are built from them.
    BuildRunFileNames(system.runFiles);
    if (!SimOptionsFromStrings(system.options, checked.model->definition().options)) {
      return ApiResult::optionsUnreadable;
    }
    checked.model->ReadModelParameters(system);
    return ApiResult::ok;
  });
  return SystemApiUpdate(checked, result, setUp, fatal);
}

ApiResult SystemApiSetFinalTime(CheckedSystem& checked, double finalTime) {
  return Run(checked, __func__, {setUp}, [&] { checked.system->options.finalTime = finalTime; });
}

ApiResult SystemApiSetupFixedStep(CheckedSystem& checked, double startTime, double printInterval,
                                  const FixedStepSolver& solver) {
  return Run(checked, __func__, {setUp},
             [&] { ChooseFixedStep(checked.system->options, startTime, printInterval, solver); });
}

ApiResult SystemApiSetupVariableStep(CheckedSystem& checked, double startTime, double printInterval,
                                     const SolverSettings& settings) {
  return Run(checked, __func__, {setUp},
             [&] { ChooseVariableStep(checked.system->options, startTime, printInterval, settings); });
}

ApiResult SystemApiInitialize(CheckedSystem& checked) {
  const ApiResult result = Run(checked, __func__, {setUp}, [&] { StartChosenRun(checked); });
  return SystemApiUpdate(checked, result, initialised, error);
}

ApiResult SystemApiExitInit(CheckedSystem& checked, std::span<const double> inputs, std::span<double> outputs) {
  const ApiResult result =
      Run(checked, __func__, {initialised}, [&] { EvaluateAtStart(*checked.system, inputs, outputs); });
  return SystemApiUpdate(checked, result, ready, error);
}

ApiResult SystemApiDoStep(CheckedSystem& checked, StepOrder order, double reached, double end,
                          std::span<const double> inputs, std::span<double> outputs) {
  const auto step = order == StepOrder::inputsFirst ? StepInputsFirst : StepOutputsFirst;
  const ApiResult result = Run(checked, __func__, {ready}, [&] {
    GlobalSystem& system = *checked.system;
    // With the system at 0.9 and the instance at 1.0, an end of 0.95 is ahead of the one but
    // behind the other, so the system's own check would let it pass.
    if (!SeesTimeReached(system, reached)) RefuseToGoBack(reached, end);
    step(system, end, inputs, outputs);
  });
  // The result is tested first, so that a refusal in absent never reaches the null system. Only an
  // exit with code 0 goes on to stopped, where further steps are refused but parameters can still
  // be read and written.
  if (result != ApiResult::exited || checked.system->exitCode != 0) return result;
  checked.state = stopped;
  return ApiResult::ok;
}

ApiResult SystemApiTerminate(CheckedSystem& checked) {
  // A system that was only instantiated is refused here and goes straight to SystemApiFree. If the
  // cleanup itself exits, the state becomes fatal, which SystemApiFree also accepts.
  const ApiResult result = Run(checked, __func__, {setUp, initialised, ready, stopped, error},
                               [&] { EndOfRunCleanup(*checked.system, *checked.model); });
  return SystemApiUpdate(checked, result, terminated, fatal);
}

ApiResult SystemApiFree(CheckedSystem& checked) {
  // In absent, and in fatal after a failed instantiation, there may be no system, hence the test.
  // The system is dropped even if unloading exits, and both outcomes lead to absent. A refusal
  // keeps it, so a system that is set up or running has to be terminated first.
  const ApiResult result = Run(checked, __func__, {absent, instantiated, terminated, fatal}, [&] {
    if (checked.system) RunUnload(*checked.system);
  });
  if (result != ApiResult::refused) checked.system.reset();
  return SystemApiUpdate(checked, result, absent, absent);
}

ApiResult SystemApiGetParam(CheckedSystem& checked, int index, double& value) {
  return ReadParam(checked, [&](ParamRegistry& registry) { return registry.GetRealParam(index, value); });
}

ApiResult SystemApiGetParam(CheckedSystem& checked, int index, int& value) {
  return ReadParam(checked, [&](ParamRegistry& registry) { return registry.GetIntParam(index, value); });
}

ApiResult SystemApiGetParam(CheckedSystem& checked, int index, const char*& value) {
  return ReadParam(checked, [&](ParamRegistry& registry) { return registry.GetTextParam(index, value); });
}

template <class Value>
ApiResult SystemApiSetParam(CheckedSystem& checked, int index, Value value) {
  return WriteParam(checked, [&] { return SetHostParam(checked, index, value) == ParamResult::ok; });
}

// The template's body is in this source file, so each type that other files pass has to be
// instantiated here, or they would not link.
template ApiResult SystemApiSetParam(CheckedSystem&, int, double);
template ApiResult SystemApiSetParam(CheckedSystem&, int, int);
template ApiResult SystemApiSetParam(CheckedSystem&, int, std::string_view);

ApiResult SystemApiSetGlobalParam(CheckedSystem& checked, std::string_view name, double value) {
  return WriteParam(checked, [&] { return ChangeOrAddRealGlobalParamValue(*checked.system, name, value, true); });
}

ApiResult SystemApiSetGlobalParam(CheckedSystem& checked, std::string_view name, std::string_view value) {
  return WriteParam(checked, [&] { return ChangeOrAddTextGlobalParamValue(*checked.system, name, value, true); });
}

}  // namespace qel
