// Reading and writing variables by value reference.
//
// A getter evaluates the model at most once, and only as far as its variables need. A setter outdates the evaluation
// only if it changes something. Either stops with fmi2Warning at the first reference that it cannot serve, and what it
// did before that stands. There are as many values as references.
#pragma once

#include <span>

#include "corvath/fmi/model_instance.hpp"

namespace corvath {

using References = std::span<const fmi2ValueReference>;

// An Integer or Boolean is the stored double cut towards zero, and held within the range of int; a NaN gives 0.
fmi2Status fmiGetReal(ModelInstance& instance, References references, std::span<fmi2Real> values);
fmi2Status fmiGetInteger(ModelInstance& instance, References references, std::span<fmi2Integer> values);
fmi2Status fmiGetBoolean(ModelInstance& instance, References references, std::span<fmi2Boolean> values);
fmi2Status fmiGetString(ModelInstance& instance, References references, std::span<fmi2String> values);

fmi2Status fmiSetReal(ModelInstance& instance, References references, std::span<const fmi2Real> values);
fmi2Status fmiSetInteger(ModelInstance& instance, References references, std::span<const fmi2Integer> values);
fmi2Status fmiSetBoolean(ModelInstance& instance, References references, std::span<const fmi2Boolean> values);
fmi2Status fmiSetString(ModelInstance& instance, References references, std::span<const fmi2String> values);

}  // namespace corvath
