// Two file formats for a linear system dx/dt = A x + B u, y = C x + D u.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/core/global_system.hpp"

namespace qel {

struct LinearModelData {
  int states = 0;
  int inputs = 0;
  int outputs = 0;
  std::vector<double> a, b, c, d;   // in the order of the file, which is row after row
  std::vector<double> stateVector;  // empty if the file has none
};

// What a linear analysis writes: a line with the three dimensions, the matrices in free layout, and perhaps one line
// for each state. A matrix that cannot be read is a SystemError.
std::optional<LinearModelData> qelreadjac(const GlobalSystem& system, const std::string& name);

// A line with "STATSP", three lines of dimensions, and then one number on each line.
std::optional<LinearModelData> qelreadssp(const GlobalSystem& system, const std::string& name);

}  // namespace qel
