/*
 * Prepares the points of a polyline: puts values in the order of increasing abscissae, merges
 * straight runs in place and accumulates signed trapezoid areas outward from 0.
 */
#include "runtime/data/splines/polyline.hpp"

#include <algorithm>
#include <cstddef>

#include "runtime/data/splines/segments.hpp"

namespace qel {

std::vector<double> InIncreasingOrder(std::span<const double> abscissae, std::span<const double> values) {
  std::vector<double> ordered(values.begin(), values.begin() + std::ssize(abscissae));
  if (IsDecreasing(abscissae)) std::ranges::reverse(ordered);
  return ordered;
}

void RemoveCollinearPoints(std::vector<double>& x, std::vector<double>& y) {
  if (x.size() < 3) return;
  std::size_t last = 1;  // where the end of the current straight run goes
  double runSlope = TwoPointSlope(x[0], x[1], y[0], y[1]);
  for (std::size_t i = 2; i < x.size(); ++i) {
    const double slope = TwoPointSlope(x[last], x[i], y[last], y[i]);
    // Slopes are compared exactly. Points (0,0), (1,1), (2,2), (3,2) give slopes 1, 1 and 0, and
    // leave (0,0), (2,2), (3,2).
    if (slope != runSlope) ++last;
    runSlope = slope;
    x[last] = x[i];
    y[last] = y[i];
  }
  x.resize(last + 1);
  y.resize(last + 1);
}

std::vector<double> ComputeIntegrals(Abscissae x, std::span<const double> y, double valueAtZero) {
  const auto piece = [&](std::size_t i) { return Trapezoid(x[i], x[i + 1], y[i], y[i + 1]); };
  // Starts at the knot just below 0, or at the first if 0 precedes them all. Knots -1 and 1 with y
  // = 1 throughout give -1, then -1 + 2 = 1.
  const std::size_t knot = std::max(FindInterval(0, x), 0);
  std::vector<double> integrals(x.size());
  integrals[knot] = Trapezoid(0, x[knot], valueAtZero, y[knot]);
  for (std::size_t i = knot; i > 0; --i) integrals[i - 1] = integrals[i] - piece(i - 1);
  for (std::size_t i = knot; i + 1 < x.size(); ++i) integrals[i + 1] = integrals[i] + piece(i);
  return integrals;
}

}  // namespace qel
