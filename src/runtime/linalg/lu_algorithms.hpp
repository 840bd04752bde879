// What is done with the LU factors of a regular matrix, however they are stored: the solve and the estimate of the
// inverse's norm. The order is the length of the vector passed in.
#pragma once

#include <cmath>
#include <concepts>
#include <span>
#include <utility>

#include "runtime/linalg/blas.hpp"

namespace qel {

// Column k holds U above and on the diagonal and the negated multipliers of L below it.
template <class Factors>
concept LUFactors = requires(const Factors& lu, int k, double factor, std::span<double> z) {
  { lu.pivotRow(k) } -> std::same_as<int>;  // counted from 0
  { lu.diagonal(k) } -> std::same_as<double>;
  { lu.upper(k, k) } -> std::same_as<double>;  // (row, column)
  lu.AddAboveDiagonal(k, factor, z);           // z += factor * that part of column k
  lu.AddBelowDiagonal(k, factor, z);
  { lu.DotBelowDiagonal(k, z) } -> std::same_as<double>;
};

void SolveWithFactors(const LUFactors auto& lu, std::span<double> b) {
  const int n = static_cast<int>(b.size());
  for (int k = 0; k < n - 1; ++k) {
    std::swap(b[lu.pivotRow(k)], b[k]);
    lu.AddBelowDiagonal(k, b[k], b);
  }
  for (int k = n - 1; k >= 0; --k) {
    b[k] /= lu.diagonal(k);
    lu.AddAboveDiagonal(k, -b[k], b);
  }
}

namespace condition {

// Both scale z and return the factor that they applied.
inline double Normalise(std::span<double> z) {
  const double factor = 1 / blas::AbsSum(z);
  blas::Scale(factor, z);
  return factor;
}

inline double ShrinkUntilWithin(double value, double bound, std::span<double> z) {
  if (std::abs(value) <= std::abs(bound)) return 1;
  const double factor = std::abs(bound) / std::abs(value);
  blas::Scale(factor, z);
  return factor;
}

// Solves transpose(U) z = e, choosing each sign in e = (+-1, ..., +-1) so that z grows most.
void SolveForGrowth(const LUFactors auto& lu, std::span<double> z) {
  const int n = static_cast<int>(z.size());
  for (double& element : z) element = 0;
  double e = 1;
  for (int k = 0; k < n; ++k) {
    if (z[k] != 0) e = std::copysign(e, -z[k]);
    e *= ShrinkUntilWithin(e - z[k], lu.diagonal(k), z);
    const double withPlus = (e - z[k]) / lu.diagonal(k);
    const double withMinus = (-e - z[k]) / lu.diagonal(k);
    double growthPlus = std::abs(e - z[k]);
    double growthMinus = std::abs(-e - z[k]);
    for (int j = k + 1; j < n; ++j) {
      const double u = lu.upper(k, j);
      growthPlus += std::abs(z[j] + withPlus * u);
      growthMinus += std::abs(z[j] + withMinus * u);
    }
    z[k] = growthPlus < growthMinus ? withMinus : withPlus;
    for (int j = k + 1; j < n; ++j) z[j] += z[k] * lu.upper(k, j);
  }
}

}  // namespace condition

// An upper bound on 1 / |inverse(A)| in the 1-norm that is nearly always within a small factor: |y| / |z|, where
// A z = y and transpose(A) y = e. Every stage rescales as it goes, so that nothing overflows.
double EstimateReciprocalInverseNorm(const LUFactors auto& lu, std::span<double> z) {
  using condition::Normalise;
  using condition::ShrinkUntilWithin;
  const int n = static_cast<int>(z.size());

  condition::SolveForGrowth(lu, z);
  Normalise(z);
  for (int k = n - 1; k >= 0; --k) {
    z[k] += lu.DotBelowDiagonal(k, z);
    ShrinkUntilWithin(z[k], 1, z);
    std::swap(z[lu.pivotRow(k)], z[k]);
  }
  Normalise(z);

  double yNorm = 1;
  for (int k = 0; k < n; ++k) {
    std::swap(z[lu.pivotRow(k)], z[k]);
    lu.AddBelowDiagonal(k, z[k], z);
    yNorm *= ShrinkUntilWithin(z[k], 1, z);
  }
  yNorm *= Normalise(z);
  for (int k = n - 1; k >= 0; --k) {
    yNorm *= ShrinkUntilWithin(z[k], lu.diagonal(k), z);
    z[k] /= lu.diagonal(k);
    lu.AddAboveDiagonal(k, -z[k], z);
  }
  return yNorm * Normalise(z);
}

}  // namespace qel
