// Linear look-up in tables that the caller owns, together with their interval words.
//
// While discontinuities are locked a look-up stays in the interval of its word, and reports that it would leave it.
// Beyond both ends it continues the end segment if `extrapolate` is set, and otherwise holds the end value.
#pragma once

#include <span>

#include "runtime/core/discontinuity.hpp"
#include "runtime/data/splines/abscissae.hpp"

namespace qel {

// A crossing by no more than 1e-8 of the range of abscissae is reported as smooth.
double TableInterp1d(DiscontinuityState& state, double t, Abscissae abscissae, std::span<const double> ordinates,
                     int& word, bool extrapolate);
double TableSlope1d(DiscontinuityState& state, double t, Abscissae abscissae, std::span<const double> ordinates,
                    int& word, bool extrapolate);

// The table runs along x fastest.
double TableInterp2d(DiscontinuityState& state, double tx, double ty, Abscissae x, Abscissae y,
                     std::span<const double> table, int& xWord, int& yWord, bool extrapolate);

}  // namespace qel
