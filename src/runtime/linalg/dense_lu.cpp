/*
 * Factors dense matrices in place, solves with the factors and estimates the condition. LUFactor
 * produces the factors and pivots that LUSolve reads, while LUCondition and matsol run it
 * themselves. DenseFactors lets the shared algorithms work on the column-major storage.
 */
#include "runtime/linalg/dense_lu.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/linalg/blas.hpp"
#include "runtime/linalg/lu_algorithms.hpp"

namespace qel {
namespace {

template <class Element>
std::span<Element> Column(std::span<Element> a, std::size_t order, std::size_t column) {
  return a.subspan(column * order, order);
}

// Only views the factors, so the matrix and pivots must outlive it. The order is taken from the
// number of pivots.
struct DenseFactors {
  std::span<const double> a;
  std::span<const int> pivots;

  std::span<const double> column(int k) const { return Column(a, pivots.size(), k); }
  int pivotRow(int k) const { return pivots[k] - 1; }
  double diagonal(int k) const { return column(k)[k]; }
  double upper(int row, int k) const { return column(k)[row]; }

  void AddAboveDiagonal(int k, double factor, std::span<double> z) const { blas::Axpy(factor, column(k).first(k), z); }
  void AddBelowDiagonal(int k, double factor, std::span<double> z) const {
    blas::Axpy(factor, column(k).subspan(k + 1), z.subspan(k + 1));
  }
  double DotBelowDiagonal(int k, std::span<const double> z) const {
    return blas::Dot(column(k).subspan(k + 1), z.subspan(k + 1));
  }
};

}  // namespace

int LUFactor(std::span<double> a, std::span<int> pivots) {
  const int n = static_cast<int>(pivots.size());
  int info = 0;
  // The last column is included although nothing lies below it, so that its pivot is recorded and
  // tested for zero.
  for (int k = 0; k < n; ++k) {
    const std::span<double> pivotColumn = Column(a, n, k);
    const int pivotRow = k + blas::IndexOfLargest(pivotColumn.subspan(k));
    pivots[k] = pivotRow + 1;
    if (pivotColumn[pivotRow] == 0) {
      info = k + 1;
      continue;
    }
    std::swap(pivotColumn[pivotRow], pivotColumn[k]);
    const std::span<double> multipliers = pivotColumn.subspan(k + 1);
    // For the columns (2, 4) and (1, 3), the exchange puts 4 on the diagonal and the multiplier is
    // -2/4 = -0.5. The second column becomes (3, 1), then (3, 1 - 0.5 * 3) = (3, -0.5).
    blas::Scale(-1 / pivotColumn[k], multipliers);
    for (int j = k + 1; j < n; ++j) {
      const std::span<double> column = Column(a, n, j);
      std::swap(column[pivotRow], column[k]);
      if (column[k] != 0) blas::Axpy(column[k], multipliers, column.subspan(k + 1));
    }
  }
  return info;
}

void LUSolve(std::span<const double> a, std::span<const int> pivots, std::span<double> b) {
  SolveWithFactors(DenseFactors{a, pivots}, b.first(pivots.size()));
}

ConditionEstimate LUCondition(std::span<double> a, std::span<int> pivots, std::span<double> z) {
  const std::size_t n = pivots.size();
  double norm = 0;
  // The norm must be taken before LUFactor overwrites the matrix.
  for (std::size_t j = 0; j < n; ++j) norm = std::max(norm, blas::AbsSum(Column(a, n, j)));
  if (const int info = LUFactor(a, pivots); info != 0) return {.rcond = 0, .info = info};
  const double rcond = EstimateReciprocalInverseNorm(DenseFactors{a, pivots}, z.first(n)) / norm;
  // The sum rounds to 1 once rcond is lost beside it: 1e-17 gives info 1, 1e-10 gives 0.
  return {.rcond = rcond, .info = 1 + rcond == 1 ? 1 : 0};
}

bool matsol(std::span<double> a, std::span<const double> b, std::span<double> x) {
  std::vector<int> pivots(b.size());
  if (LUFactor(a, pivots) != 0) {
    std::ranges::fill(x, 0.0);
    return false;
  }
  // The solve works in place, so b is copied to x first; x needs room for as many elements as b
  // has.
  std::ranges::copy(b, x.begin());
  LUSolve(a, pivots, x);
  return true;
}

}  // namespace qel
