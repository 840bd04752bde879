// The binary interface of FMI 2.0: its types, and the functions of Co-Simulation and Model Exchange.
// A unit defines those of the interfaces it offers; a master takes their types from here with decltype.
#pragma once

#include <cstddef>

extern "C" {

using fmi2Component = void*;
using fmi2ComponentEnvironment = void*;
using fmi2FMUstate = void*;
using fmi2ValueReference = unsigned int;
using fmi2Real = double;
using fmi2Integer = int;
using fmi2Boolean = int;
using fmi2Char = char;
using fmi2String = const fmi2Char*;
using fmi2Byte = char;

inline constexpr fmi2Boolean fmi2False = 0;
inline constexpr fmi2Boolean fmi2True = 1;

// What fmi2GetTypesPlatform and fmi2GetVersion answer.
inline constexpr fmi2String fmi2TypesPlatform = "default";
inline constexpr fmi2String fmi2Version = "2.0";

// A master may pass any int where an enumeration is due, so each has int as its fixed type.
enum fmi2Status : int { fmi2OK, fmi2Warning, fmi2Discard, fmi2Error, fmi2Fatal, fmi2Pending };
enum fmi2Type : int { fmi2ModelExchange, fmi2CoSimulation };
enum fmi2StatusKind : int { fmi2DoStepStatus, fmi2PendingStatus, fmi2LastSuccessfulTime, fmi2Terminated };

// The message is a printf format, in which "#" starts a reference to a variable and "##" stands for itself.
using fmi2CallbackLogger = void (*)(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status,
                                    fmi2String category, fmi2String message, ...);
using fmi2CallbackAllocateMemory = void* (*)(std::size_t count, std::size_t size);
using fmi2CallbackFreeMemory = void (*)(void* memory);
using fmi2StepFinished = void (*)(fmi2ComponentEnvironment environment, fmi2Status status);

struct fmi2CallbackFunctions {
  fmi2CallbackLogger logger;
  fmi2CallbackAllocateMemory allocateMemory;
  fmi2CallbackFreeMemory freeMemory;
  fmi2StepFinished stepFinished;
  fmi2ComponentEnvironment componentEnvironment;
};

struct fmi2EventInfo {
  fmi2Boolean newDiscreteStatesNeeded;
  fmi2Boolean terminateSimulation;
  fmi2Boolean nominalsOfContinuousStatesChanged;
  fmi2Boolean valuesOfContinuousStatesChanged;
  fmi2Boolean nextEventTimeDefined;
  fmi2Real nextEventTime;
};

#pragma GCC visibility push(default)

// Both interfaces: life cycle.

const char* fmi2GetTypesPlatform();
const char* fmi2GetVersion();
fmi2Status fmi2SetDebugLogging(fmi2Component component, fmi2Boolean loggingOn, std::size_t categoryCount,
                               const fmi2String categories[]);
fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type type, fmi2String guid, fmi2String resourceLocation,
                              const fmi2CallbackFunctions* callbacks, fmi2Boolean visible, fmi2Boolean loggingOn);
void fmi2FreeInstance(fmi2Component component);
fmi2Status fmi2SetupExperiment(fmi2Component component, fmi2Boolean toleranceDefined, fmi2Real tolerance,
                               fmi2Real startTime, fmi2Boolean stopTimeDefined, fmi2Real stopTime);
fmi2Status fmi2EnterInitializationMode(fmi2Component component);
fmi2Status fmi2ExitInitializationMode(fmi2Component component);
fmi2Status fmi2Terminate(fmi2Component component);
fmi2Status fmi2Reset(fmi2Component component);

// Both interfaces: values.

fmi2Status fmi2GetReal(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                       fmi2Real values[]);
fmi2Status fmi2GetInteger(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                          fmi2Integer values[]);
fmi2Status fmi2GetBoolean(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                          fmi2Boolean values[]);
fmi2Status fmi2GetString(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                         fmi2String values[]);
fmi2Status fmi2SetReal(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                       const fmi2Real values[]);
fmi2Status fmi2SetInteger(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                          const fmi2Integer values[]);
fmi2Status fmi2SetBoolean(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                          const fmi2Boolean values[]);
fmi2Status fmi2SetString(fmi2Component component, const fmi2ValueReference references[], std::size_t count,
                         const fmi2String values[]);

// Both interfaces: snapshots and partial derivatives.

fmi2Status fmi2GetFMUstate(fmi2Component component, fmi2FMUstate* state);
fmi2Status fmi2SetFMUstate(fmi2Component component, fmi2FMUstate state);
fmi2Status fmi2FreeFMUstate(fmi2Component component, fmi2FMUstate* state);
fmi2Status fmi2SerializedFMUstateSize(fmi2Component component, fmi2FMUstate state, std::size_t* size);
fmi2Status fmi2SerializeFMUstate(fmi2Component component, fmi2FMUstate state, fmi2Byte bytes[], std::size_t size);
fmi2Status fmi2DeSerializeFMUstate(fmi2Component component, const fmi2Byte bytes[], std::size_t size,
                                   fmi2FMUstate* state);
fmi2Status fmi2GetDirectionalDerivative(fmi2Component component, const fmi2ValueReference unknowns[],
                                        std::size_t unknownCount, const fmi2ValueReference knowns[],
                                        std::size_t knownCount, const fmi2Real knownChanges[],
                                        fmi2Real unknownChanges[]);

// Model Exchange.

fmi2Status fmi2EnterEventMode(fmi2Component component);
fmi2Status fmi2NewDiscreteStates(fmi2Component component, fmi2EventInfo* eventInfo);
fmi2Status fmi2EnterContinuousTimeMode(fmi2Component component);
fmi2Status fmi2CompletedIntegratorStep(fmi2Component component, fmi2Boolean noSetFMUStatePriorToCurrentPoint,
                                       fmi2Boolean* enterEventMode, fmi2Boolean* terminateSimulation);
fmi2Status fmi2SetTime(fmi2Component component, fmi2Real time);
fmi2Status fmi2SetContinuousStates(fmi2Component component, const fmi2Real states[], std::size_t count);
fmi2Status fmi2GetDerivatives(fmi2Component component, fmi2Real derivatives[], std::size_t count);
fmi2Status fmi2GetEventIndicators(fmi2Component component, fmi2Real indicators[], std::size_t count);
fmi2Status fmi2GetContinuousStates(fmi2Component component, fmi2Real states[], std::size_t count);
fmi2Status fmi2GetNominalsOfContinuousStates(fmi2Component component, fmi2Real nominals[], std::size_t count);

// Co-Simulation.

fmi2Status fmi2SetRealInputDerivatives(fmi2Component component, const fmi2ValueReference references[],
                                       std::size_t count, const fmi2Integer orders[], const fmi2Real values[]);
fmi2Status fmi2GetRealOutputDerivatives(fmi2Component component, const fmi2ValueReference references[],
                                        std::size_t count, const fmi2Integer orders[], fmi2Real values[]);
fmi2Status fmi2DoStep(fmi2Component component, fmi2Real currentCommunicationPoint, fmi2Real communicationStepSize,
                      fmi2Boolean noSetFMUStatePriorToCurrentPoint);
fmi2Status fmi2CancelStep(fmi2Component component);
fmi2Status fmi2GetStatus(fmi2Component component, fmi2StatusKind kind, fmi2Status* value);
fmi2Status fmi2GetRealStatus(fmi2Component component, fmi2StatusKind kind, fmi2Real* value);
fmi2Status fmi2GetIntegerStatus(fmi2Component component, fmi2StatusKind kind, fmi2Integer* value);
fmi2Status fmi2GetBooleanStatus(fmi2Component component, fmi2StatusKind kind, fmi2Boolean* value);
fmi2Status fmi2GetStringStatus(fmi2Component component, fmi2StatusKind kind, fmi2String* value);

#pragma GCC visibility pop

}  // extern "C"
