// Small decisions that all the variable-step solvers make alike.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

#include "runtime/core/global_system.hpp"

namespace qel {

// Beyond this the formulas are not stable enough to be of use.
inline constexpr int maxBdfOrder = 5;

// Which |a[i] b[i]| is the largest, counted from 1; the first of equals.
inline int MaxWeightedComponent(std::span<const double> a, std::span<const double> b) {
  int largest = 0;
  for (int i = 1; i < std::ssize(a); ++i) {
    if (std::abs(a[i] * b[i]) > std::abs(a[largest] * b[largest])) largest = i;
  }
  return largest + 1;
}

// Whether a Jacobian's columns come from the model's partial recalculation. With few unknowns that saves nothing.
inline bool UsesPartialColumns(const GlobalSystem& system, std::size_t unknowns) {
  return unknowns >= 4 && !system.context.switches.UseFullJacobianEvaluation();
}

}  // namespace qel
