// The solver's memory of the solution: the Taylor polynomial around the solver time, scaled by the step.
// Block j of the array holds h^j / j! times the j-th derivative of every unknown.
#pragma once

#include <cstddef>
#include <span>

#include "runtime/solvers/ode/method_coefficients.hpp"

namespace qel {

struct NordsieckHistory {
  std::span<double> array;  // maxAdamsOrder + 1 blocks; not owned
  std::size_t unknowns = 0;
  int order = 1;
  double time = 0;
  double step = 0;

  std::span<double> operator[](int block) const { return array.subspan(block * unknowns, unknowns); }

  // Move the polynomial's origin one step forward and back again; the caller keeps the time.
  void Predict() { ShiftOrigin(1); }
  void Retract() { ShiftOrigin(-1); }

  void Correct(const MethodCoefficients& method, std::span<const double> corrections);

  // Fills the next block from the corrections of the step just accepted.
  void RaiseOrder(const MethodCoefficients& method, std::span<const double> corrections);

  void Rescale(double ratio);

 private:
  void ShiftOrigin(double direction);
};

// The k-th derivative of the solution at t, which may lie outside the last step. Fails, with a message, for a k beyond
// the order.
bool intdy(const NordsieckHistory& history, double t, int k, std::span<double> out);

}  // namespace qel
