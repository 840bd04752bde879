// The end of a run, by the master's wish or by a failure, and the way back to the start.
#pragma once

#include "corvath/fmi/model_instance.hpp"

namespace corvath {

// The instance ends up terminated even when the model's terminal section fails, which gives fmi2Error.
fmi2Status fmiTerminate(ModelInstance& instance);

// Terminates a run that is still going and brings back the start values. The time and the experiment stay, and an
// instance that has not left modeInstantiated keeps what was set.
fmi2Status fmiReset(ModelInstance& instance);

// Takes the instance out of service after a failure, and returns fmi2Error. While the CVODE driver is running this is
// only noted, and fmiDoStep does it when the driver has returned.
fmi2Status enterErrorState(ModelInstance& instance);

}  // namespace corvath
