// FMU states, in any mode. A state holds none of CVODE's history, and a restore starts CVODE afresh: so all runs from
// one state are the same bit for bit, but they differ, within the tolerance, from the run that was not interrupted.
#pragma once

#include "corvath/fmi/model_instance.hpp"

namespace corvath {

// Fills the state that the handle holds again, without allocating, or else makes a new one.
fmi2Status fmiGetFMUstate(ModelInstance& instance, fmi2FMUstate& handle);
fmi2Status fmiSetFMUstate(ModelInstance& instance, fmi2FMUstate handle);
fmi2Status fmiFreeFMUstate(ModelInstance& instance, fmi2FMUstate* handle);

// Not offered.
fmi2Status fmiSerializedFMUstateSize(ModelInstance& instance);
fmi2Status fmiSerializeFMUstate(ModelInstance& instance);
fmi2Status fmiDeSerializeFMUstate(ModelInstance& instance);

}  // namespace corvath
