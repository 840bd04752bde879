// The tridiagonal systems of cubic splines. They are diagonally dominant, so nothing is pivoted.
#pragma once

#include <vector>

namespace qel {

struct TridiagonalRow {
  double sub;
  double diagonal;
  double super;
  double rhs;
};

// Each solver leaves the solution in the right sides and spoils the rest.
using TridiagonalSystem = std::vector<TridiagonalRow>;

// The first row's sub and the last row's super are not read.
void SolveTridiagonal(TridiagonalSystem& rows);

// A symmetric cyclic system of at least two rows: the first row's sub, which equals the last row's super, couples the
// first and the last unknown.
void SolveSymCyclicTridiagonal(TridiagonalSystem& rows);

// The periodic spline's system, whose first and last rows stand for the same point, by a fixed number of sweeps. The
// first row's sub and the last row's super hold first estimates of the terms that close the cycle.
void modthomas(TridiagonalSystem& rows);

}  // namespace qel
