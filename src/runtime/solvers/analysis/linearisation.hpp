// The linear model of an explicit system around an operating point, over the free unknowns x, the controls u and the
// observers y of the linear-analysis specification:
//
//   x' = A x + B u
//   y  = C x + D u
#pragma once

#include <memory>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

// A matrix that would have no element is null. All are sparse beyond largestDenseOrder free unknowns.
struct LinearSystem {
  std::unique_ptr<SparseMatrix> a;
  std::unique_ptr<SparseMatrix> b;
  std::unique_ptr<SparseMatrix> c;
  std::unique_ptr<SparseMatrix> d;
};

// Branches stay as the last free evaluation chose them. The unknowns are moved and put back, and a last evaluation
// leaves the model's variables at the operating point.
LinearSystem GetLinearSystemMatrices(GlobalSystem& system, double t, std::span<double> unknowns);

// A alone.
std::unique_ptr<SparseMatrix> LinearizeA(GlobalSystem& system, double t, std::span<double> unknowns);

// Writes the run's next Jacobian file: the three dimensions and t, the matrices by rows, and the free unknowns.
void WriteLinearAnalysisFile(GlobalSystem& system, double t, std::span<double> unknowns);

}  // namespace qel
