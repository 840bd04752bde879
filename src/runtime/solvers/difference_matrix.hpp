// The iteration matrix dF/dy + cj dF/dy' by forward differences: an unknown is moved by a small increment and its
// derivative by cj times as much. The solver says how large each increment is.
#pragma once

#include <algorithm>
#include <concepts>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/linalg/band_lu.hpp"

namespace qel {

// The residual with locked branches after one unknown has been moved, from the partial recalculation where that pays.
// The vector must hold the residual from before the move.
void EvaluateColumnResidual(GlobalSystem& system, double t, std::span<double> y, std::span<double> yp,
                            std::span<double> residuals, int movedUnknown);

// y and y' are moved and put back.
struct DifferencePoint {
  double t;
  std::span<double> y;
  std::span<double> yp;
  std::span<const double> residuals;  // there
  double cj;
  double step;

  // max(|y|, |h y'|), which an increment must not get lost in.
  double Scale(int unknown) const;
  // Of that size, in the direction of the step, and exactly what y changes by.
  double Increment(int unknown, double size) const;
  void Move(int unknown, double increment) const;
};

void DifferenceMatrixColumn(GlobalSystem& system, const DifferencePoint& point, int unknown, double incrementSize,
                            std::span<double> column);

// Columns that are a band's width apart share no row, so one evaluation serves them all. evaluate(residuals, first) is
// for the point as it is with that column's group moved, and store(row, column, quotient) gives false to end it all.
// `saved` holds two doubles for each column of a group, and `moved` a residual.
bool DifferenceByGroups(const DifferencePoint& point, int lower, int upper, std::span<double> saved,
                        std::span<double> moved, std::invocable<int> auto incrementSize,
                        std::invocable<std::span<double>, int> auto evaluate,
                        std::predicate<int, int, double> auto store) {
  const int n = static_cast<int>(point.y.size());
  const int width = lower + upper + 1;
  for (int first = 0; first < std::min(width, n); ++first) {
    for (int j = first, slot = 0; j < n; j += width) {
      saved[slot++] = point.y[j];
      saved[slot++] = point.yp[j];
      point.Move(j, point.Increment(j, incrementSize(j)));
    }
    evaluate(moved, first);
    for (int j = first, slot = 0; j < n; j += width) {
      point.y[j] = saved[slot++];
      point.yp[j] = saved[slot++];
    }
    for (int j = first; j < n; j += width) {
      const double reciprocal = 1 / point.Increment(j, incrementSize(j));
      for (int i = std::max(0, j - upper); i <= std::min(n - 1, j + lower); ++i) {
        if (!store(i, j, (moved[i] - point.residuals[i]) * reciprocal)) return false;
      }
    }
  }
  return true;
}

// Into band storage, by evaluate(residuals).
void DifferenceBandMatrix(const DifferencePoint& point, const BandMatrix& band, std::span<double> saved,
                          std::span<double> moved, std::invocable<int> auto incrementSize,
                          std::invocable<std::span<double>> auto evaluate) {
  DifferenceByGroups(
      point, band.lower, band.upper, saved, moved, incrementSize,
      [&](std::span<double> residuals, int /*first*/) { evaluate(residuals); },
      [&](int row, int column, double quotient) {
        band(row, column) = quotient;
        return true;
      });
}

}  // namespace qel
