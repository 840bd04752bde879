// The 44 functions of Corvath.fmu. Each turns the master's pointers into references and spans for its body.
#include <exception>

#include "corvath/fmi/co_simulation.hpp"
#include "corvath/fmi/directional_derivative.hpp"
#include "corvath/fmi/fmu_state.hpp"
#include "corvath/fmi/initialization.hpp"
#include "corvath/fmi/model_exchange.hpp"
#include "corvath/fmi/model_instance.hpp"
#include "corvath/fmi/termination.hpp"
#include "corvath/fmi/variable_access.hpp"
#include "corvath/model/two_masses.hpp"
#include "fmi/fmi2.hpp"

using namespace corvath;
using std::size_t;

namespace {

// An array that the master passes, which may be null if it is empty.
template <class T>
struct Array {
  // A null pointer with count 0 is an empty array and passes; with count 3 it is refused.
  bool missing() const { return first == nullptr && count > 0; }
  // Lets Call hand the array to a body that takes a span or References, without a conversion at
  // each export.
  operator std::span<T>() const { return {first, count}; }

  T* first;
  size_t count;
};
// Deduces the element type from the pointer, const included: a const fmi2Real* gives a span of
// const values, which a setter's body can read but not write.
template <class T>
Array(T*, size_t) -> Array<T>;

// Where the master wants a result.
template <class T>
struct Place {
  bool missing() const { return pointer == nullptr; }
  // Dereferences without a test, so it must not be used before missing() has been asked. Call does
  // this for all its arguments ahead of the body.
  operator T&() const { return *pointer; }

  T* pointer;
};
template <class T>
Place(T*) -> Place<T>;

// Only Array and Place have missing(). Plain values such as times and flags, and handles passed
// bare, never count as missing, so a body that takes a bare pointer has to deal with null itself.
template <class Argument>
bool IsMissing(const Argument& argument) {
  if constexpr (requires { argument.missing(); }) return argument.missing();
  return false;
}

// The guard of every export: neither a null pointer nor an exception may reach the master as a crash.
template <class Body, class... Arguments>
fmi2Status Call(Body body, fmi2Component component, Arguments... arguments) {
  // Without an instance there is no logger either, so the status is all that the master gets.
  if (component == nullptr) return fmi2Error;
  auto& instance = *static_cast<ModelInstance*>(component);
  // One missing argument is enough to refuse the call before the body has changed anything.
  // Without further arguments the fold is false and the body runs.
  if ((IsMissing(arguments) || ...)) return instance.logger.Refuse("argument is a NULL pointer, ignoring call");
  try {
    // The wrappers turn into spans and references here, as the body's parameters are bound.
    return body(instance, arguments...);
  } catch (const std::exception& exception) {
    // The exception may have cut the body off half way, so the instance goes into its error state
    // rather than carrying on with whatever was done so far.
    instance.logger.logInstanceMessage(fmi2Error, "%s", exception.what());
    return enterErrorState(instance);
  }
}

// Logging is all or nothing; there are no categories.
fmi2Status fmiSetDebugLogging(ModelInstance& instance, bool loggingOn) {
  instance.logger.SetLoggingOn(loggingOn);
  return fmi2OK;
}

}  // namespace

// Both interfaces.

const char* fmi2GetTypesPlatform() { return fmi2TypesPlatform; }
const char* fmi2GetVersion() { return fmi2Version; }

// The categories and their count are accepted and dropped, so a master that asks for just some
// categories switches all logging on or off.
fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean loggingOn, size_t, const fmi2String[]) {
  return Call(fmiSetDebugLogging, c, loggingOn);
}
// There is no instance yet for Call to guard or to log through. Without callbacks a failure could
// not be reported in any other way than by the null result. The resource location and the
// visibility flag are not used.
fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type type, fmi2String guid, fmi2String,
                              const fmi2CallbackFunctions* callbacks, fmi2Boolean, fmi2Boolean loggingOn) {
  if (callbacks == nullptr) return nullptr;
  return fmiInstantiate(two_masses::TheModel(), two_masses::guid, type,
                        {instanceName, guid, *callbacks, loggingOn != fmi2False});
}
// Null is ignored here, since a function without a status has no way to refuse it.
void fmi2FreeInstance(fmi2Component c) {
  if (c != nullptr) fmiFreeModelInstance(*static_cast<ModelInstance*>(c));
}
fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean toleranceDefined, fmi2Real tolerance, fmi2Real startTime,
                               fmi2Boolean stopTimeDefined, fmi2Real stopTime) {
  // The stop time is passed on only if the master says that it is defined. Without one,
  // EndWithinStopTime puts no limit on the steps.
  return Call(fmiSetupExperiment, c, toleranceDefined, tolerance, startTime,
              stopTimeDefined ? std::optional(stopTime) : std::nullopt);
}
fmi2Status fmi2EnterInitializationMode(fmi2Component c) { return Call(fmiEnterInitializationMode, c); }
fmi2Status fmi2ExitInitializationMode(fmi2Component c) { return Call(fmiExitInitializationMode, c); }
fmi2Status fmi2Terminate(fmi2Component c) { return Call(fmiTerminate, c); }
fmi2Status fmi2Reset(fmi2Component c) { return Call(fmiReset, c); }

// One count serves both arrays, so the body gets spans of equal length, with values[i] belonging
// to references[i]. The other getters and setters of variables do the same.
fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference references[], size_t count, fmi2Real values[]) {
  return Call(fmiGetReal, c, Array{references, count}, Array{values, count});
}
fmi2Status fmi2GetInteger(fmi2Component c, const fmi2ValueReference references[], size_t count, fmi2Integer values[]) {
  return Call(fmiGetInteger, c, Array{references, count}, Array{values, count});
}
fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference references[], size_t count, fmi2Boolean values[]) {
  return Call(fmiGetBoolean, c, Array{references, count}, Array{values, count});
}
fmi2Status fmi2GetString(fmi2Component c, const fmi2ValueReference references[], size_t count, fmi2String values[]) {
  return Call(fmiGetString, c, Array{references, count}, Array{values, count});
}
fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference references[], size_t count, const fmi2Real values[]) {
  return Call(fmiSetReal, c, Array{references, count}, Array{values, count});
}
fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference references[], size_t count,
                          const fmi2Integer values[]) {
  return Call(fmiSetInteger, c, Array{references, count}, Array{values, count});
}
fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference references[], size_t count,
                          const fmi2Boolean values[]) {
  return Call(fmiSetBoolean, c, Array{references, count}, Array{values, count});
}
fmi2Status fmi2SetString(fmi2Component c, const fmi2ValueReference references[], size_t count,
                         const fmi2String values[]) {
  return Call(fmiSetString, c, Array{references, count}, Array{values, count});
}

// The place of the handle must exist, but the handle in it may be null, which asks for a new
// state.
fmi2Status fmi2GetFMUstate(fmi2Component c, fmi2FMUstate* state) { return Call(fmiGetFMUstate, c, Place{state}); }
// The handle goes in bare, and fmiSetFMUstate refuses null with a message of its own.
fmi2Status fmi2SetFMUstate(fmi2Component c, fmi2FMUstate state) { return Call(fmiSetFMUstate, c, state); }
// Passed without Place, which would refuse a null pointer: fmiFreeFMUstate takes both a null
// pointer and a pointer to a null handle as nothing to free, and returns fmi2OK.
fmi2Status fmi2FreeFMUstate(fmi2Component c, fmi2FMUstate* state) { return Call(fmiFreeFMUstate, c, state); }
// The arguments of the three serialisation functions are dropped unchecked, as their bodies refuse
// whatever they are given.
fmi2Status fmi2SerializedFMUstateSize(fmi2Component c, fmi2FMUstate, size_t*) {
  return Call(fmiSerializedFMUstateSize, c);
}
fmi2Status fmi2SerializeFMUstate(fmi2Component c, fmi2FMUstate, fmi2Byte[], size_t) {
  return Call(fmiSerializeFMUstate, c);
}
fmi2Status fmi2DeSerializeFMUstate(fmi2Component c, const fmi2Byte[], size_t, fmi2FMUstate*) {
  return Call(fmiDeSerializeFMUstate, c);
}
// Four arrays share two counts. With 2 unknowns and 3 knowns, the master passes 3 changes of the
// knowns and gets 2 changes of the unknowns back.
fmi2Status fmi2GetDirectionalDerivative(fmi2Component c, const fmi2ValueReference unknowns[], size_t unknownCount,
                                        const fmi2ValueReference knowns[], size_t knownCount,
                                        const fmi2Real knownChanges[], fmi2Real unknownChanges[]) {
  return Call(fmiGetDirectionalDerivative, c, Array{unknowns, unknownCount}, Array{knowns, knownCount},
              Array{knownChanges, knownCount}, Array{unknownChanges, unknownCount});
}

// Model Exchange.

fmi2Status fmi2EnterEventMode(fmi2Component c) { return Call(fmiEnterEventMode, c); }
fmi2Status fmi2NewDiscreteStates(fmi2Component c, fmi2EventInfo* eventInfo) {
  return Call(fmiNewDiscreteStates, c, Place{eventInfo});
}
fmi2Status fmi2EnterContinuousTimeMode(fmi2Component c) { return Call(fmiEnterContinuousTimeMode, c); }
// Both flags are checked before the body runs, so a null pointer for either one refuses the call
// as a whole and the step is not completed.
fmi2Status fmi2CompletedIntegratorStep(fmi2Component c, fmi2Boolean noSetFMUStatePriorToCurrentPoint,
                                       fmi2Boolean* enterEventMode, fmi2Boolean* terminateSimulation) {
  return Call(fmiCompletedIntegratorStep, c, noSetFMUStatePriorToCurrentPoint, Place{enterEventMode},
              Place{terminateSimulation});
}
fmi2Status fmi2SetTime(fmi2Component c, fmi2Real time) { return Call(fmiSetTime, c, time); }
fmi2Status fmi2SetContinuousStates(fmi2Component c, const fmi2Real states[], size_t count) {
  return Call(fmiSetContinuousStates, c, Array{states, count});
}
fmi2Status fmi2GetDerivatives(fmi2Component c, fmi2Real derivatives[], size_t count) {
  return Call(fmiGetDerivatives, c, Array{derivatives, count});
}
fmi2Status fmi2GetEventIndicators(fmi2Component c, fmi2Real indicators[], size_t count) {
  return Call(fmiGetEventIndicators, c, Array{indicators, count});
}
fmi2Status fmi2GetContinuousStates(fmi2Component c, fmi2Real states[], size_t count) {
  return Call(fmiGetContinuousStates, c, Array{states, count});
}
fmi2Status fmi2GetNominalsOfContinuousStates(fmi2Component c, fmi2Real nominals[], size_t count) {
  return Call(fmiGetNominalsOfContinuousStates, c, Array{nominals, count});
}

// Co-Simulation.

fmi2Status fmi2SetRealInputDerivatives(fmi2Component c, const fmi2ValueReference references[], size_t count,
                                       const fmi2Integer orders[], const fmi2Real values[]) {
  return Call(fmiSetRealInputDerivatives, c, Array{references, count}, Array{orders, count}, Array{values, count});
}
fmi2Status fmi2GetRealOutputDerivatives(fmi2Component c, const fmi2ValueReference references[], size_t count,
                                        const fmi2Integer orders[], fmi2Real values[]) {
  return Call(fmiGetRealOutputDerivatives, c, Array{references, count}, Array{orders, count}, Array{values, count});
}
fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint, fmi2Real communicationStepSize,
                      fmi2Boolean noSetFMUStatePriorToCurrentPoint) {
  return Call(fmiDoStep, c, currentCommunicationPoint, communicationStepSize, noSetFMUStatePriorToCurrentPoint);
}
fmi2Status fmi2CancelStep(fmi2Component c) { return Call(fmiCancelStep, c); }
// The body gets neither the kind nor the place, so the master's variable keeps what it held. The
// master has to go by the returned status.
fmi2Status fmi2GetStatus(fmi2Component c, fmi2StatusKind, fmi2Status*) { return Call(fmiGetStatus, c); }
fmi2Status fmi2GetRealStatus(fmi2Component c, fmi2StatusKind kind, fmi2Real* value) {
  return Call(fmiGetRealStatus, c, kind, Place{value});
}
// Unlike for the real and boolean status, the place is not handed on and nothing is written to it.
fmi2Status fmi2GetIntegerStatus(fmi2Component c, fmi2StatusKind kind, fmi2Integer*) {
  return Call(fmiGetIntegerStatus, c, kind);
}
fmi2Status fmi2GetBooleanStatus(fmi2Component c, fmi2StatusKind kind, fmi2Boolean* value) {
  return Call(fmiGetBooleanStatus, c, kind, Place{value});
}
fmi2Status fmi2GetStringStatus(fmi2Component c, fmi2StatusKind, fmi2String*) { return Call(fmiGetStringStatus, c); }
