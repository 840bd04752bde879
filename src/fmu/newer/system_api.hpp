// The operations on the system of one newer instance. Each is allowed only in certain states, and turns a fatal exit
// beneath it into its result.
#pragma once

#include <span>
#include <string_view>

#include "fmu/common/simulation.hpp"
#include "fmu/common/solver_settings.hpp"

namespace qel {

// absent → instantiated → setUp → initialised → ready (→ stopped) → terminated → absent. A run that fails to start ends
// in error, from which it can be terminated; a failure to be made, set up or terminated ends in fatal.
enum class SystemState { absent, instantiated, setUp, initialised, ready, stopped, terminated, error, fatal };

enum class ApiResult {
  ok = 0,
  refused = -1,  // in this state, with nothing changed
  exited = -2,
  parameterFailed = -10,
  optionsUnreadable = -200,
  fatal = -1000,
};

struct CheckedSystem : Simulation {
  CheckedSystem() : Simulation(Revision::newer) {}

  SystemState state = SystemState::absent;
};

ApiResult SystemApiInstantiate(CheckedSystem& checked);
ApiResult SystemApiSetWorkingDir(CheckedSystem& checked, std::string_view directory);
ApiResult SystemApiSetResultsDir(CheckedSystem& checked, std::string_view directory);
// Reads the model's options and its parameters.
ApiResult SystemApiSetup(CheckedSystem& checked);

ApiResult SystemApiSetFinalTime(CheckedSystem& checked, double finalTime);
ApiResult SystemApiSetupFixedStep(CheckedSystem& checked, double startTime, double printInterval,
                                  const FixedStepSolver& solver);
ApiResult SystemApiSetupVariableStep(CheckedSystem& checked, double startTime, double printInterval,
                                     const SolverSettings& settings);

// The start of the run, and then the evaluation at its start time.
ApiResult SystemApiInitialize(CheckedSystem& checked);
ApiResult SystemApiExitInit(CheckedSystem& checked, std::span<const double> inputs, std::span<double> outputs);

// From the communication point reached to the end, which may not lie before it. An exit with code 0 is a success,
// after which the system is stopped. Any other exit leaves it ready.
enum class StepOrder { inputsFirst, outputsFirst };
ApiResult SystemApiDoStep(CheckedSystem& checked, StepOrder order, double reached, double end,
                          std::span<const double> inputs, std::span<double> outputs);

ApiResult SystemApiTerminate(CheckedSystem& checked);
ApiResult SystemApiFree(CheckedSystem& checked);

// Parameters can be written once the system is set up, but read only once it is initialised.

ApiResult SystemApiGetParam(CheckedSystem& checked, int index, double& value);
ApiResult SystemApiGetParam(CheckedSystem& checked, int index, int& value);
ApiResult SystemApiGetParam(CheckedSystem& checked, int index, const char*& value);

// Value is double, int or std::string_view.
template <class Value>
ApiResult SystemApiSetParam(CheckedSystem& checked, int index, Value value);

ApiResult SystemApiSetGlobalParam(CheckedSystem& checked, std::string_view name, double value);
ApiResult SystemApiSetGlobalParam(CheckedSystem& checked, std::string_view name, std::string_view value);

}  // namespace qel
