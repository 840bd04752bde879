// One tensor-product cubic for each cell of a grid: the Hermite patch through the values and all first and mixed
// derivatives at the cell's corners.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "runtime/data/splines/abscissae.hpp"
#include "runtime/data/splines/node_slopes.hpp"

namespace qel {

// How the first derivatives are estimated; the mixed ones always come from the spline.
enum class CoefficientMethod { spline = 1, akima = 2, harmonic = 3, monotone = 4 };

struct CubicAxis {
  Abscissae points;    // at least two
  std::size_t stride;  // among the values
  CubicEnd lower;
  CubicEnd upper;
  double lowerSlope;  // if given, for that whole face of the grid
  double upperSlope;
};

// The 4^n coefficients of every cell, in the order of NCubicMatrix's rows. The cells follow each other with the first
// axis varying fastest.
std::vector<double> NCubicSpline(std::span<const CubicAxis> axes, std::span<const double> values,
                                 CoefficientMethod method);

// Where along one axis a cell's cubic is evaluated.
struct CellCoordinate {
  double t;  // 0 to 1 within the cell
  double width;
  int derivativeOrder;  // 0 to 2
};

// The value or a partial derivative, in the units of the axes.
double CellPolynomial(std::span<const double> block, std::span<const CellCoordinate> at);

}  // namespace qel
