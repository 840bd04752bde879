// The Jacobian of the right-hand side f by forward differences: a group of columns per evaluation where the model says
// which states may move together, and column by column where it does not or where f fails for a group.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

#include "corvath/evaluation/model.hpp"

namespace corvath {

// How far to move each state: relative to its size, but by no less than `minimum` error tolerances.
struct JacobianIncrements {
  static constexpr double relative = 0x1p-26;  // the square root of the unit roundoff

  double For(std::size_t column, double state) const {
    const double byValue = relative * std::abs(state);
    const double byTolerance = minimum / errorWeights[column];
    const double size = byValue > byTolerance ? byValue : byTolerance;
    return state < 0 ? -size : size;
  }

  std::span<const double> errorWeights;
  double minimum;
};

// `weightedNorm` is that of f under the error weights, and `step` the integrator's current step.
inline JacobianIncrements jacobianIncrements(std::span<const double> errorWeights, double weightedNorm, double step) {
  constexpr double roundoff = std::numeric_limits<double>::epsilon();
  const double minimum = 1000 * std::abs(step) * roundoff * static_cast<double>(errorWeights.size()) * weightedNorm;
  return {errorWeights, minimum != 0 ? minimum : 1.0};
}

// `rhs(result)` evaluates f at y as it then stands and says whether it could. y is moved in place and always put back
// exactly. Every quotient divides by the increment as y could represent it.
template <class Rhs>
struct DifferenceJacobian {
  bool Compute(std::span<const JacobianGroup> groups) {
    return (!groups.empty() && groupedJacobian(groups)) || ColumnByColumn();
  }

  bool groupedJacobian(std::span<const JacobianGroup> groups) {
    std::ranges::fill(matrix, 0.0);
    return std::ranges::all_of(groups, [this](const JacobianGroup& group) { return FormGroup(group); });
  }

  bool FormGroup(const JacobianGroup& group) {
    for (const int column : group.columns) {
      savedStates[column] = y[column];
      y[column] += increments.For(column, y[column]);
      steps[column] = y[column] - savedStates[column];
    }
    const bool evaluated = rhs(perturbed);
    for (const int column : group.columns) y[column] = savedStates[column];
    if (!evaluated) return false;

    for (std::size_t row = 0; row < y.size(); ++row) {
      const int column = group.columnOfRow[row];
      if (column != JacobianGroup::none) At(row, column) = (perturbed[row] - fy[row]) / steps[column];
    }
    return true;
  }

  bool ColumnByColumn() {
    for (std::size_t column = 0; column < y.size(); ++column) {
      if (!FormColumn(column)) return false;
    }
    return true;
  }

  // Where f fails, tries again five times nearer on the other side.
  bool FormColumn(std::size_t column) {
    constexpr int attempts = 5;
    const double state = y[column];
    double step = increments.For(column, state);
    for (int attempt = 0; attempt < attempts; ++attempt, step /= -5) {
      y[column] = state + step;
      step = y[column] - state;
      const bool evaluated = rhs(perturbed);
      y[column] = state;
      if (!evaluated) continue;

      const double reciprocal = 1 / step;
      for (std::size_t row = 0; row < y.size(); ++row) At(row, column) = reciprocal * (perturbed[row] - fy[row]);
      return true;
    }
    return false;
  }

  double& At(std::size_t row, std::size_t column) { return matrix[column * y.size() + row]; }

  Rhs rhs;
  std::span<double> y;
  std::span<const double> fy;
  JacobianIncrements increments;
  std::span<double> matrix;  // the result, column after column

  // Work space, each as long as y.
  std::span<double> perturbed;
  std::span<double> savedStates;
  std::span<double> steps;
};

}  // namespace corvath
