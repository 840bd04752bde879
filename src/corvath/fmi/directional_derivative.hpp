// Directional derivatives by finite differences, through the getter and the setter of Reals and under their rules.
#pragma once

#include <span>

#include "corvath/fmi/model_instance.hpp"
#include "corvath/fmi/variable_access.hpp"

namespace corvath {

// The Jacobian of the unknowns by the knowns, times the seed. The difference is central, or one-sided when the model
// cannot be evaluated on the other side. However the call ends, the knowns are back at their values.
fmi2Status fmiGetDirectionalDerivative(ModelInstance& instance, References unknowns, References knowns,
                                       std::span<const double> seed, std::span<double> result);

}  // namespace corvath
