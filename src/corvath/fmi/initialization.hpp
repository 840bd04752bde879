// The start of a run, for both interfaces. A call in the wrong mode is refused with fmi2Warning and changes nothing.
#pragma once

#include <optional>

#include "corvath/fmi/model_instance.hpp"

namespace corvath {

// Accepted in every mode, and moves the instance to the start time.
fmi2Status fmiSetupExperiment(ModelInstance& instance, bool toleranceDefined, double tolerance, double startTime,
                              std::optional<double> stopTime);

// fmi2Fatal when a Co-Simulation instance cannot have its integrator.
fmi2Status fmiEnterInitializationMode(ModelInstance& instance);

// Model Exchange goes on in event mode, and Co-Simulation is ready to step.
fmi2Status fmiExitInitializationMode(ModelInstance& instance);

// Gives the instance a driver that starts at its present time and states, or else leaves it without one: when
// CVODE has failed, which is logged, and when it throws std::bad_alloc.
bool cvodeSetup(ModelInstance& instance, double relativeTolerance);

// The refusal of a call that needs an initialised model.
fmi2Status RefuseBeforeInitialization(ModelInstance& instance, const char* callName);

}  // namespace corvath
