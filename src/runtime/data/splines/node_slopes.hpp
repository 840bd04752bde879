// Four estimates of the first derivative at every node of one line of a grid.
#pragma once

#include <cstddef>
#include <span>

#include "runtime/data/splines/abscissae.hpp"
#include "runtime/data/splines/tridiagonal.hpp"

namespace qel {

// The condition at one end of a cubic, numbered as callers give it.
enum class CubicEnd {
  natural = 1,  // no second derivative
  givenSlope = 2,
  cyclic = 3,             // at both ends or neither
  constantCurvature = 4,  // over the end interval
};

// At least two nodes. `y` and `slopes` start at the line's first node, and the next lies `stride` further on. A given
// slope is in place beforehand.
struct GridLine {
  Abscissae x;
  std::span<const double> y;
  std::span<double> slopes;
  std::size_t stride;
  CubicEnd lower;
  CubicEnd upper;
};

// Those of the twice continuously differentiable spline. `work` only saves allocations from line to line.
void SplineDerivatives(const GridLine& line, TridiagonalSystem& work);

// The other three are local, and have an end rule of their own in place of natural and constantCurvature.

// Weighted so that an outlier does not make its neighbours swing.
void AkimaDerivatives(const GridLine& line);
// The harmonic mean of the two secants.
void HarmonicDerivatives(const GridLine& line);
// Fritsch and Carlson's, which keep monotone data monotone.
void MonotoneDerivatives(const GridLine& line);

}  // namespace qel
