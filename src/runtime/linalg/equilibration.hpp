// Optional row and column scaling of an iteration matrix, of either kind, before it is factored.
// With the scaled matrix R A C, the solution of A x = b is x = C y, where (R A C) y = R b.
#pragma once

#include <span>

#include "runtime/linalg/solver_switches.hpp"
#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

struct EquilibrationRatios {
  double rowcnd = 1;  // the smallest row factor over the largest
  double colcnd = 1;  // likewise for the columns
  double amax = 0;    // the largest magnitude in the matrix
  int info = 0;       // 0, or the first zero row counted from 1, or nrows plus the first zero column
};

// Fills the matrix's rowScale and columnScale with factors that bring the largest entry of each row and column to 1.
EquilibrationRatios EquilibrationFactors(SparseMatrix& matrix);

// Scales the rows, the columns or both where the ratios say that it is worth it, and records in the matrix which.
void ApplyEquilibration(SparseMatrix& matrix, const EquilibrationRatios& ratios);

// Both of the above, if equilibration is on and the matrix has no zero row or column.
void Equilibrate(const SolverSwitches& switches, SparseMatrix& matrix);

// v[i] *= scale[i], if equilibration is on.
void ScaleVector(const SolverSwitches& switches, std::span<double> v, std::span<const double> scale);

// Overwrites b with the solution of A x = b, given A after Equilibrate and FactorMatrix.
void SolveEquilibrated(const SolverSwitches& switches, const SparseMatrix& matrix, std::span<double> b);

}  // namespace qel
