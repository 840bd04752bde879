/*
 * Forms one column of the iteration matrix by moving a single unknown in the caller's own arrays,
 * evaluating the residual there, putting the unknown back and differencing against the residuals
 * of the unmoved point.
 */
#include "runtime/solvers/difference_matrix.hpp"

#include <cmath>

#include "runtime/linalg/solver_switches.hpp"
#include "runtime/solvers/step_support.hpp"

namespace qel {

void EvaluateColumnResidual(GlobalSystem& system, double t, std::span<double> y, std::span<double> yp,
                            std::span<double> residuals, int movedUnknown) {
  if (UsesPartialColumns(system, y.size())) {
    system.implicitEquations->PartialResidual(system, t, y, yp, residuals, movedUnknown);
  } else {
    CallFlag flag = CallFlag::locked;
    system.implicitEquations->Residual(system, t, y, yp, residuals, flag);
  }
}

double DifferencePoint::Scale(int unknown) const {
  return std::max(std::abs(y[unknown]), std::abs(step * yp[unknown]));
}

double DifferencePoint::Increment(int unknown, double size) const {
  // Adding y and taking it away again leaves the change that rounding lets through: for y = 1e16
  // and a size of 3 upwards that is 4, as doubles there lie 2 apart.
  return (y[unknown] + qel_d_sign(size, step * yp[unknown])) - y[unknown];
}

void DifferencePoint::Move(int unknown, double increment) const {
  y[unknown] += increment;
  yp[unknown] += cj * increment;
}

void DifferenceMatrixColumn(GlobalSystem& system, const DifferencePoint& point, int unknown, double incrementSize,
                            std::span<double> column) {
  const double value = point.y[unknown];
  const double derivative = point.yp[unknown];
  const double increment = point.Increment(unknown, incrementSize);
  point.Move(unknown, increment);
  // Entries that a partial recalculation leaves alone then difference to 0.
  std::ranges::copy(point.residuals, column.begin());
  EvaluateColumnResidual(system, point.t, point.y, point.yp, column, unknown);
  // Subtracting the increment could leave a rounding error behind, so the saved values go back.
  point.y[unknown] = value;
  point.yp[unknown] = derivative;

  const double reciprocal = 1 / increment;
  for (std::size_t i = 0; i < column.size(); ++i) column[i] = (column[i] - point.residuals[i]) * reciprocal;
}

}  // namespace qel
