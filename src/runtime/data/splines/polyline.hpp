// Operations on the points of one curve that several kinds of spline share.
#pragma once

#include <span>
#include <vector>

#include "runtime/data/splines/abscissae.hpp"

namespace qel {

// The values in the order in which their strictly monotonic abscissae increase.
std::vector<double> InIncreasingOrder(std::span<const double> abscissae, std::span<const double> values);

// Drops each inner point at which the slope does not change. Fewer knots mean fewer discontinuities to locate.
void RemoveCollinearPoints(std::vector<double>& x, std::vector<double>& y);

// The integral of the polyline from 0 to each abscissa, given its value at 0.
std::vector<double> ComputeIntegrals(Abscissae x, std::span<const double> y, double valueAtZero);

inline double Trapezoid(double xa, double xb, double ya, double yb) { return (ya + yb) * (xb - xa) / 2; }

}  // namespace qel
