// Model Exchange: the master integrates, and drives the event iteration. CVODE reads derivatives and event indicators
// through the same functions.
//
// An array of the wrong length is served as far as it goes, with fmi2Warning.
#pragma once

#include <optional>
#include <span>

#include "corvath/fmi/model_instance.hpp"

namespace corvath {

fmi2Status fmiSetTime(ModelInstance& instance, double time);
// The same for the unit's own moves, which need neither a check of the mode nor a restart of CVODE.
void MoveTime(ModelInstance& instance, double time);

fmi2Status fmiSetContinuousStates(ModelInstance& instance, std::span<const double> states);
fmi2Status fmiGetContinuousStates(ModelInstance& instance, std::span<double> states);
fmi2Status fmiGetNominalsOfContinuousStates(ModelInstance& instance, std::span<double> nominals);
fmi2Status fmiGetDerivatives(ModelInstance& instance, std::span<double> derivatives);
fmi2Status fmiGetEventIndicators(ModelInstance& instance, std::span<double> indicators);

fmi2Status fmiCompletedIntegratorStep(ModelInstance& instance, bool noSetFMUStatePriorToCurrentPoint,
                                      fmi2Boolean& enterEventMode, fmi2Boolean& terminateSimulation);

fmi2Status fmiEnterEventMode(ModelInstance& instance);
// One pass of the event iteration.
fmi2Status fmiNewDiscreteStates(ModelInstance& instance, fmi2EventInfo& eventInfo);
fmi2Status fmiEnterContinuousTimeMode(ModelInstance& instance);

std::optional<double> NextTimeEvent(const ModelInstance& instance);

}  // namespace corvath
