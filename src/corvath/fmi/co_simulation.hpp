// Co-Simulation: the unit integrates itself from one communication point to the next, always within the call.
#pragma once

#include <span>

#include "corvath/fmi/model_instance.hpp"
#include "corvath/fmi/variable_access.hpp"

namespace corvath {

// A step of size 0 is an event update. A step that is refused gives fmi2Warning and changes nothing. When the model
// ends the simulation the answer is fmi2Discard, and the time stays where it did so.
fmi2Status fmiDoStep(ModelInstance& instance, double currentCommunicationPoint, double communicationStepSize,
                     bool noSetFMUStatePriorToCurrentPoint);

// First derivatives, by which the inputs move on through the next step or up to the first event in it.
fmi2Status fmiSetRealInputDerivatives(ModelInstance& instance, References references,
                                      std::span<const fmi2Integer> orders, std::span<const double> values);

// A first derivative is the secant from the last communication point or event; higher ones are 0.
fmi2Status fmiGetRealOutputDerivatives(ModelInstance& instance, References references,
                                       std::span<const fmi2Integer> orders, std::span<double> values);

// Only the last successful time, and whether the model has ended the simulation, are known. All else is fmi2Discard.
fmi2Status fmiGetRealStatus(ModelInstance& instance, fmi2StatusKind kind, fmi2Real& value);
fmi2Status fmiGetBooleanStatus(ModelInstance& instance, fmi2StatusKind kind, fmi2Boolean& value);
fmi2Status fmiGetIntegerStatus(ModelInstance& instance, fmi2StatusKind kind);
fmi2Status fmiGetStringStatus(ModelInstance& instance);
fmi2Status fmiGetStatus(ModelInstance& instance);
fmi2Status fmiCancelStep(ModelInstance& instance);

// The refusal of a call that needs the CVODE driver, to a Model Exchange instance or after termination.
fmi2Status RefuseWithoutDriver(ModelInstance& instance, const char* callName);

}  // namespace corvath
