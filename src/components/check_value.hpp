// A range check that reports at once, where ParameterCheck gathers all of a component's faults.
#pragma once

#include "runtime/model/component.hpp"

namespace qel {

// Reports a value outside [min, max] with the requirement that it fails. A value that is not a number passes.
void checkvalue(double value, double min, double max, const Instance& instance, const char* requirement, bool fatal);

}  // namespace qel
