/*
 * Factors a band matrix in place and solves systems with the factors. DGBFA must run first, as
 * DGBSL needs both the overwritten matrix and the pivots. The plain solve goes through the shared
 * SolveWithFactors, to which BandFactors presents the band storage; the transposed solve is done
 * here.
 */
#include "runtime/linalg/band_lu.hpp"

#include <algorithm>
#include <utility>

#include "runtime/linalg/blas.hpp"
#include "runtime/linalg/lu_algorithms.hpp"

namespace qel {
namespace {

int CountBelowDiagonal(const BandMatrix& a, int k) { return std::min(a.lower, a.order - 1 - k); }

struct BandFactors {
  const BandMatrix& a;
  std::span<const int> pivots;

  // Row exchanges widen U from upper to lower + upper diagonals above the main one, so a column of
  // U can start that far up.
  int firstRow(int k) const { return std::max(0, k - a.lower - a.upper); }
  std::span<const double> above(int k) const { return a.Rows(firstRow(k), k - firstRow(k), k); }
  std::span<const double> below(int k) const { return a.Rows(k + 1, CountBelowDiagonal(a, k), k); }

  int pivotRow(int k) const { return pivots[k] - 1; }
  double diagonal(int k) const { return a(k, k); }
  // Elements above the widened band have no storage and must not be read; they are zero.
  double upper(int row, int k) const { return row < firstRow(k) ? 0 : a(row, k); }

  void AddAboveDiagonal(int k, double factor, std::span<double> z) const {
    blas::Axpy(factor, above(k), z.subspan(firstRow(k)));
  }
  void AddBelowDiagonal(int k, double factor, std::span<double> z) const {
    blas::Axpy(factor, below(k), z.subspan(k + 1));
  }
  double DotBelowDiagonal(int k, std::span<const double> z) const { return blas::Dot(below(k), z.subspan(k + 1)); }
};

// Solves with transpose(U) from the top, then undoes the elimination steps in reverse order. The
// multipliers are stored negated, hence the addition, and each exchange follows its own step
// because DGBFA does not permute earlier multipliers.
void SolveTransposed(const BandFactors& lu, std::span<double> b) {
  for (int k = 0; k < lu.a.order; ++k) {
    b[k] = (b[k] - blas::Dot(lu.above(k), b.subspan(lu.firstRow(k)))) / lu.diagonal(k);
  }
  for (int k = lu.a.order - 2; k >= 0; --k) {
    b[k] += lu.DotBelowDiagonal(k, b);
    std::swap(b[lu.pivotRow(k)], b[k]);
  }
}

}  // namespace

int DGBFA(const BandMatrix& a, std::span<int> pivots) {
  // Clears the room for fill-in, the first `lower` elements of each column's storage. The row
  // number may be negative in the first columns, but the offset within the column is still 0.
  for (int j = 0; j < a.order; ++j) std::ranges::fill(a.Rows(j - a.lower - a.upper, a.lower, j), 0.0);

  int info = 0;
  int lastColumn = 0;  // that any pivot row so far reaches
  for (int k = 0; k < a.order; ++k) {
    const int below = CountBelowDiagonal(a, k);
    const int pivotRow = k + blas::IndexOfLargest(a.Rows(k, below + 1, k));
    pivots[k] = pivotRow + 1;
    if (a(pivotRow, k) == 0) {
      info = k + 1;
      continue;
    }
    std::swap(a(pivotRow, k), a(k, k));
    const std::span<double> multipliers = a.Rows(k + 1, below, k);
    blas::Scale(-1 / a(k, k), multipliers);
    // A row from further down reaches further right. With lower = upper = 1, taking row 1 as pivot
    // for column 0 makes the update run to column 2.
    lastColumn = std::min(std::max(lastColumn, pivotRow + a.upper), a.order - 1);
    for (int j = k + 1; j <= lastColumn; ++j) {
      std::swap(a(pivotRow, j), a(k, j));
      blas::Axpy(a(k, j), multipliers, a.Rows(k + 1, below, j));
    }
  }
  return info;
}

void DGBSL(const BandMatrix& a, std::span<const int> pivots, std::span<double> b, Transpose transpose) {
  const BandFactors lu{a, pivots};
  if (transpose == Transpose::yes) {
    SolveTransposed(lu, b);
  } else {
    SolveWithFactors(lu, b.first(a.order));
  }
}

}  // namespace qel
