// A source of constant temperature, which is a fixed variable in degC.
#pragma once

#include "runtime/model/parameter_check.hpp"

namespace qel {

constexpr ComponentType THTS1{"THTS1"};

inline void THTS1_init(const Instance& source, double temperature) {
  ParameterCheck check(source);
  check.FailIf(temperature <= -273.15, "\ntemperature at port 1 below absolute zero !\n");
  check.Conclude();
}

}  // namespace qel
