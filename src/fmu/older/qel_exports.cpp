// The 37 functions of the QEL host interface, which qel.h describes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "fmu/common/step_driver.hpp"
#include "fmu/older/library.hpp"
#include "fmu/older/qel.h"
#include "fmu/older/run_set_up.hpp"
#include "runtime/core/messages.hpp"

using namespace qel;

namespace {

// Parameters and variables are reached through here with no system present, since the model lasts
// as long as the library stays loaded.
Model& TheModel() { return *ThisLibrary().model; }

// A null array holds nothing, whatever its count says.
template <class Value>
std::span<Value> HostArray(Value* values, int count) {
  // A negative count is raised to 0 before the cast, which would otherwise turn -1 into an
  // enormous size. So (p, 3) spans three values, while (p, -1) and (null, 3) span none.
  return {values, static_cast<std::size_t>(values != nullptr ? std::max(count, 0) : 0)};
}

// A null text is taken as an empty one, so that what receives it never has to handle a null
// pointer.
const char* HostText(const char* text) { return text != nullptr ? text : ""; }

// After a fatal exit, or with no place for the value; it is none of the registry's codes.
constexpr int accessFailed = 0;

// The getter is passed as a member pointer, from which the compiler picks the overload's value
// type. It runs outside Try and needs no system. The registry's code goes to the host as it is,
// and 0 is returned only when there is no place for the value.
template <class Value>
int GetParam(ParamResult (ParamRegistry::*get)(int, Value&), int index, Value* value) {
  return value != nullptr ? static_cast<int>((TheModel().parameters().*get)(index, *value)) : accessFailed;
}

template <class Value>
int SetParam(const char* function, int index, Value value) {
  // The code is overwritten only if SetHostParam returns. A fatal exit inside it leaves this 0,
  // which is how the host tells that case from a refusal by the registry. Try is used rather than
  // TryOnSystem, so a parameter can be set before any system exists.
  int code = accessFailed;
  ThisLibrary().Try(function, [&] { code = static_cast<int>(SetHostParam(ThisLibrary(), index, value)); });
  return code;
}

// The shared path of the functions that move time. The end is checked before the guard is entered,
// so a refused time leaves the system as it was.
template <class Step>
int TryStep(const char* function, double end, Step step) {
  Library& library = ThisLibrary();
  const bool stepped = library.CanStepTo(end) && library.TryOnSystem(function, step);
  // Recorded only once the work has come to its end, since the next step, from a QEL host or an
  // FMI instance, is judged against this time.
  if (stepped) library.Reached(end);
  return stepped;
}

// The lists are C's, as the host holds them by plain pointers. Without memory there is none, or a name is null.
int ModelGetIOVariableNames(std::span<const Port> ports, int* count, char*** names) {
  if (count == nullptr || names == nullptr) return 0;
  *names = static_cast<char**>(std::calloc(ports.size(), sizeof(char*)));
  *count = *names != nullptr ? static_cast<int>(ports.size()) : 0;
  // Copied by length, so a port's name need not end in a null character. With no ports the count
  // is 0 whether calloc gave a null pointer or not, and the loop does not run.
  for (int i = 0; i < *count; ++i) (*names)[i] = strndup(ports[i].name.data(), ports[i].name.size());
  return 0;
}

// The texts go first, as they can be reached only through the list. A null text among them is
// harmless to free. The host's own pointer keeps its old value, so the host must not use or free
// it again.
void FreeList(int count, char*** list) {
  if (list == nullptr || *list == nullptr) return;
  for (char* text : HostArray(*list, count)) std::free(text);
  std::free(static_cast<void*>(*list));
}

int ReportSizes(int* inputs, int* outputs, int* states, int* fourth) {
  const SystemSizes sizes = SizesOf(TheModel().definition());
  if (inputs != nullptr) *inputs = sizes.inputs;
  if (outputs != nullptr) *outputs = sizes.outputs;
  if (states != nullptr) *states = sizes.explicitStates;
  if (fourth != nullptr) *fourth = 0;
  return 1;
}

// Compares as signed numbers, so a negative count from the host is simply a mismatch. Despite its
// wording, the message ends nothing: the caller turns false into a result code, and the system
// stays.
bool IsExpectedCount(const char* name, std::size_t expected, int given) {
  if (given == static_cast<int>(expected)) return true;
  MessageFprintf(stderr, "Expected %s = %d, got %d - exit!", name, static_cast<int>(expected), given);
  return false;
}

}  // namespace

// The model.

int QELGetTemplateVersion() { return 100; }

int QELInitSizes(int* inputs, int* outputs, int* states, int* fourth) {
  return ReportSizes(inputs, outputs, states, fourth);
}

int QELGetSizes(int* inputs, int* outputs, int* states, int* fourth) {
  return ReportSizes(inputs, outputs, states, fourth);
}

int QELModelGetInputVariables(int* count, char*** names, char***) {
  return ModelGetIOVariableNames(TheModel().definition().inputs, count, names);
}

int QELModelGetOutputVariables(int* count, char*** names, char***) {
  return ModelGetIOVariableNames(TheModel().definition().outputs, count, names);
}

// One count serves both lists, so a list of units must have as many entries as the list of names.
// A null list is skipped.
void QELModelFreeVariableLablesAndUnits(int* count, char*** names, char*** units) {
  if (count == nullptr || *count <= 0) return;
  FreeList(*count, names);
  FreeList(*count, units);
}

int QELGetDisplayVariableValues(int count, const int* indices, double* values) {
  if (count < 1 || indices == nullptr || values == nullptr) return -1;
  const std::span<const double> variables = TheModel().variables();
  int result = 0;
  // A bad index does not stop the loop, so the good ones around it are still answered. With three
  // variables, the indices 0 and 3 give the first variable's value, then 1e40, and the result is
  // -1000.
  for (int i = 0; i < count; ++i) {
    const bool exists = indices[i] >= 0 && indices[i] < std::ssize(variables);
    values[i] = exists ? variables[indices[i]] : 1e40;
    if (!exists) result = -1000;
  }
  return result;
}

// Parameters.

int QELGetParam_type(int index, int* type) {
  if (type == nullptr) return accessFailed;
  ParamTypeClass typeClass{};
  const ParamResult result = TheModel().parameters().GetParamTypeClass(index, typeClass);
  // Written only on success, so after a failure the host's place still holds what it held before.
  if (result == ParamResult::ok) *type = static_cast<int>(typeClass);
  return static_cast<int>(result);
}

int QELGetParam_int(int index, int* value) { return GetParam(&ParamRegistry::GetIntParam, index, value); }

int QELGetParam_double(int index, double* value) { return GetParam(&ParamRegistry::GetRealParam, index, value); }

int QELGetParam_string(int index, const char** value) { return GetParam(&ParamRegistry::GetTextParam, index, value); }

int QELSetParam_int(int index, int value) { return SetParam(__func__, index, value); }

int QELSetParam_double(int index, double value) { return SetParam(__func__, index, value); }

int QELSetParam_string(int index, const char* value) { return SetParam(__func__, index, HostText(value)); }

int QELFindParamFromVariable(int variable, int* index, int* kind) {
  if (index == nullptr || kind == nullptr) return accessFailed;
  ParamRole role{};
  // The index is filled in by the registry directly, while the kind is copied out only on success.
  // After a failure, rely on neither.
  const ParamResult result = TheModel().parameters().FindParamFromVariable(variable, *index, role);
  if (result == ParamResult::ok) *kind = static_cast<int>(role);
  return static_cast<int>(result);
}

int QELLoadParameters() {
  // This stays the answer if there is no system, or if a fatal exit cuts the reading short.
  ParamResult result = ParamResult::cannotOpen;
  ThisLibrary().TryOnSystem(__func__, [&](GlobalSystem& system) {
    // Otherwise the first value would send for global-parameter files, whose absence is fatal.
    SetGlobalParamsRead(system, true);
    // Takes the reader's message, which is then dropped: the host gets only the code, and can ask
    // QELGetErrorMsg about it.
    std::string unheard;
    result = TheModel().parameters().ReadParamsFromFile(system, GetParamFileName(system.runFiles), unheard);
  });
  return static_cast<int>(result);
}

int QELGetErrorMsg(int code, char* buffer, int size) {
  if (buffer == nullptr || size < 1) return 1;
  Library& library = ThisLibrary();
  // Done before the guarded work, so that the host has a terminated, empty text even if composing
  // the message ends in a fatal exit.
  buffer[0] = '\0';
  library.Try(__func__, [&] {
    // Messages may name the run's files. Without a system there are none to ask, so default names
    // stand in.
    const RunFileNames files = library.system ? library.system->runFiles : RunFileNames();
    // Cuts and terminates by itself: a size of 4 leaves three characters of a longer text.
    std::snprintf(buffer, size, "%s", GetParamErrorMessage(ParamResult{code}, files).c_str());
  });
  return 1;
}

// Global parameters.

int QELChangeOrAddRealGlobalParamValue(const char* name, double value) {
  // The name is tested first, so a null one gives 0 without entering the guard.
  return name != nullptr && ThisLibrary().TryOnSystem(__func__, [&](GlobalSystem& system) {
    ChangeOrAddRealGlobalParamValue(system, name, value, true);
  });
}

int QELChangeOrAddIntGlobalParamValue(const char* name, int value) {
  return name != nullptr && ThisLibrary().TryOnSystem(__func__, [&](GlobalSystem& system) {
    ChangeOrAddIntGlobalParamValue(system, name, value, true);
  });
}

int QELChangeOrAddTextGlobalParamValue(const char* name, const char* value) {
  return name != nullptr && ThisLibrary().TryOnSystem(__func__, [&](GlobalSystem& system) {
    ChangeOrAddTextGlobalParamValue(system, name, HostText(value), true);
  });
}

// Before a run.

int QELInstallfprintf(PrintHook print) {
  SetPrintHook(print);
  return 1;
}

int QELWorkingDir(const char* directory) {
  // The outcome of Try is dropped, as the result is 0 either way.
  ThisLibrary().Try(__func__, [&] { ThisLibrary().SetWorkingDir(HostText(directory)); });
  return 0;
}

int QELSetFinalTime(double time) {
  // Goes to the library's context, not to a system, so it can be called before there is one and
  // outlasts those that end.
  ThisLibrary().context.settings.SetFinalTime(time);
  return 1;
}

void QELDisableOptimizedSolver(int disable) {
  // Works one way: a later call with 0 does not switch the optimized evaluation back on.
  if (disable != 0) ThisLibrary().context.switches.SetFullJacobianEvaluation();
}

void QELSetStabilizingOptions(int options) {
  if (const auto& system = ThisLibrary().system) system->options.stabilisingOptions = options;
}

void QELSetMinDisHanOption(int minimal) {
  // Zero leaves the options alone; it does not undo an earlier call.
  if (const auto& system = ThisLibrary().system; system && minimal != 0) SetMinDiscontinuityHandling(system->options);
}

// The start of a run.

int QELInitModel(double startTime, double printInterval, double maxStep, double tolerance, int errorTest,
                 int restartMessage, int restartOutput, int statistics, int runType, int stepLimit, int inputCount,
                 int outputCount, const double* inputs, double* outputs) {
  SolverSettings settings;
  settings.reals = {maxStep, tolerance};
  // The values are placed by position, so their order must agree with the indices by which
  // run_set_up.cpp reads them back.
  settings.integers = {errorTest, restartMessage, restartOutput, statistics, runType, stepLimit};
  Library& library = ThisLibrary();
  return library.Try(__func__, [&] {
    // Must come first, because InitModelWorker uses the system without checking that there is one.
    library.GetOrCreateSystem();
    InitModelWorker(library, startTime, printInterval, settings, HostArray(inputs, inputCount),
                    HostArray(outputs, outputCount));
    // Takes the system's own time, not the start time asked for, because a continuation run begins
    // at the time of its stored results.
    library.Reached(library.system->time);
  });
}

int QELInitializeConditions(double startTime, int outputCount, double* outputs) {
  // Makes no system of its own: the solver settings and inputs that it starts again with live in
  // the existing one.
  return ThisLibrary().TryOnSystem(__func__, [&](GlobalSystem& system) {
    InitializeConditions(ThisLibrary(), startTime, HostArray(outputs, outputCount));
    ThisLibrary().Reached(system.time);
  });
}

int QELSetUpFixedStepSolver(double startTime, int inputCount, int outputCount, int family, int order, double step,
                            double printInterval) {
  // Begins as -1, which is what remains if a fatal exit stops the work before a result is
  // assigned.
  enum { exited = -1, started = 0, wrongInputCount = 1, wrongOutputCount = 2 } result = exited;
  Library& library = ThisLibrary();
  library.Try(__func__, [&] {
    const GlobalSystem& system = library.GetOrCreateSystem();
    // Inputs are checked before outputs, so if both counts are wrong the result is 1. Either
    // mismatch returns before the set-up, and no time is recorded as reached.
    if (!IsExpectedCount("numinputs", system.inputs.size(), inputCount)) {
      result = wrongInputCount;
    } else if (!IsExpectedCount("numoutputs", system.outputs.size(), outputCount)) {
      result = wrongOutputCount;
    } else {
      FixedStepSetUpWorker(library, startTime, printInterval, {.step = step, .order = order, .adamsFamily = family});
      library.Reached(system.time);
      result = started;
    }
  });
  return result;
}

// Stepping.

int QELInputs(int inputCount, const double* inputs) {
  // Moves no time, so it asks for a system but not for a started run.
  return ThisLibrary().TryOnSystem(__func__,
                                   [&](GlobalSystem& system) { CopyInputsIn(system, HostArray(inputs, inputCount)); });
}

int QELOutputs(double time, int outputCount, double* outputs) {
  return TryStep(__func__, time,
                 [&](GlobalSystem& system) { IntegrateToTime(system, time, HostArray(outputs, outputCount)); });
}

int QELdoAStep(double time, int inputCount, int outputCount, const double* inputs, double* outputs) {
  return TryStep(__func__, time, [&](GlobalSystem& system) {
    StepOutputsFirst(system, time, HostArray(inputs, inputCount), HostArray(outputs, outputCount));
  });
}

int QELdoAStep2(double time, int inputCount, int outputCount, const double* inputs, double* outputs) {
  return TryStep(__func__, time, [&](GlobalSystem& system) {
    StepInputsFirst(system, time, HostArray(inputs, inputCount), HostArray(outputs, outputCount));
  });
}

// Stays outside Try, because the thread that is stepping is inside its own guard at that moment.
void QELRequestSimulationInterupt() { ThisLibrary().RequestStop(); }

void QELDerivatives(const double*, const double*, double*) {}

// The end.

void QELTerminate() { ThisLibrary().TerminateWorker(); }

// Does nothing without a system, so it may follow QELTerminate.
void QELSignalModelUnload() { ThisLibrary().SignalModelUnload(); }
