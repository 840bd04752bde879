// The names by which the FMI functions call themselves in messages.
#pragma once

namespace corvath::fmiCallNames {

// These are texts for messages. Only setupExperiment and terminate have the prefix fmi2, so one
// spelling cannot be derived from another. Being inline, each constant is one object shared by all
// the sources that include it.
inline constexpr const char* instantiateModel = "fmiInstantiateModel";
inline constexpr const char* instantiateSlave = "fmiInstantiateSlave";
inline constexpr const char* setupExperiment = "fmi2SetupExperiment";
// Entering has a name without a kind besides those for model and slave; leaving has only the
// latter two, so the caller picks the one that fits its instance.
inline constexpr const char* enterInitializationMode = "fmiEnterInitializationMode";
inline constexpr const char* enterModelInitializationMode = "fmiEnterModelInitializationMode";
inline constexpr const char* exitModelInitializationMode = "fmiExitModelInitializationMode";
inline constexpr const char* enterSlaveInitializationMode = "fmiEnterSlaveInitializationMode";
inline constexpr const char* exitSlaveInitializationMode = "fmiExitSlaveInitializationMode";
inline constexpr const char* terminate = "fmi2Terminate";
inline constexpr const char* reset = "fmiReset";

// The small s in FMUstate is the spelling of the FMI standard.
inline constexpr const char* getFMUstate = "fmiGetFMUstate";
inline constexpr const char* setFMUstate = "fmiSetFMUstate";
inline constexpr const char* freeFMUstate = "fmiFreeFMUstate";
inline constexpr const char* getDirectionalDerivative = "fmiGetDirectionalDerivative";

inline constexpr const char* setTime = "fmiSetTime";
inline constexpr const char* enterEventMode = "fmiEnterEventMode";
inline constexpr const char* newDiscreteStates = "fmiNewDiscreteStates";
inline constexpr const char* enterContinuousTimeMode = "fmiEnterContinuousTimeMode";
inline constexpr const char* completedIntegratorStep = "fmiCompletedIntegratorStep";
inline constexpr const char* setContinuousStates = "fmiSetContinuousStates";
inline constexpr const char* getContinuousStates = "fmiGetContinuousStates";
inline constexpr const char* getNominalsOfContinuousStates = "fmiGetNominalsOfContinuousStates";
inline constexpr const char* getDerivatives = "fmiGetDerivatives";
inline constexpr const char* getEventIndicators = "fmiGetEventIndicators";

// Handed on as the argument of a %s, so the text must never be null. The status queries, such as
// fmiGetRealStatus, write their names at the call instead, and a change here does not reach them.
inline constexpr const char* setRealInputDerivatives = "fmiSetRealInputDerivatives";
inline constexpr const char* getRealOutputDerivatives = "fmiGetRealOutputDerivatives";
inline constexpr const char* doStep = "fmiDoStep";

}  // namespace corvath::fmiCallNames
