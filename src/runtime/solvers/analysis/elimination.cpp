/*
 * Provides the steps of Gaussian elimination for dense and sparse matrices alike, and a rank
 * computation built from them. A caller finds a pivot, moves it to the diagonal by interchanges,
 * takes the multipliers below it and subtracts multiples of the pivot row. The matrix is changed
 * in place, and its pivots record how the columns were permuted.
 */
#include "runtime/solvers/analysis/elimination.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

// Calls visit(row, value) for the entries of the column that are not 0, from that row down.
void ForEachInColumn(const SparseMatrix& matrix, int column, int firstRow, auto visit) {
  const auto visitUnlessZero = [&](int row, double value) {
    // Stored zeros in a sparse column are passed over too, so both kinds of matrix yield the same
    // entries.
    if (value != 0) visit(row, value);
  };
  if (matrix.isSparse()) {
    const SparseColumn& entries = matrix.columns[column];
    for (auto i = entries.PositionFrom(firstRow); i < entries.size(); ++i) {
      visitUnlessZero(entries.rows[i], entries.values[i]);
    }
  } else {
    for (int r = firstRow; r < matrix.nrows; ++r) visitUnlessZero(r, matrix.dense[matrix.denseIndex(r, column)]);
  }
}

}  // namespace

std::optional<Position> FindPivot(const SparseMatrix& matrix, int k, int lastColumn) {
  std::optional<Position> pivot;
  double largest = 0;
  for (int c = k; c <= lastColumn; ++c) {
    ForEachInColumn(matrix, c, k, [&](int row, double value) {
      // Written this way the test also rejects a NaN, which therefore never becomes the pivot.
      // Equal magnitudes keep the entry found first.
      if (!(std::abs(value) > largest)) return;
      largest = std::abs(value);
      pivot = {row, c};
    });
  }
  return pivot;
}

void InterchangeRows(SparseMatrix& matrix, int first, int second) {
  if (first == second) return;
  for (int c = 0; c < matrix.ncols; ++c) {
    if (matrix.isSparse()) {
      // The sparse exchange is given the smaller row first, whichever order the caller used.
      SwapSparseRowsInColumn(matrix, c, std::min(first, second), std::max(first, second));
    } else {
      std::swap(matrix.denseColumn(c)[first], matrix.denseColumn(c)[second]);
    }
  }
}

void InterchangeColumns(SparseMatrix& matrix, int first, int second) {
  if (first == second) return;
  if (matrix.isSparse()) {
    std::swap(matrix.columns[first], matrix.columns[second]);
  } else {
    std::ranges::swap_ranges(matrix.denseColumn(first), matrix.denseColumn(second));
  }
  std::swap(matrix.pivots[first], matrix.pivots[second]);
}

// The multipliers are a separate copy, so they stay valid while SubtractRowMultiples changes the
// matrix.
SparseColumn Multipliers(const SparseMatrix& matrix, int k, int firstRow, int endRow, double divisor) {
  SparseColumn multipliers;
  ForEachInColumn(matrix, k, firstRow, [&](int row, double value) {
    if (row >= endRow) return;
    multipliers.rows.push_back(row);
    multipliers.values.push_back(value / divisor);
  });
  return multipliers;
}

void SubtractRowMultiples(SparseMatrix& matrix, int k, const SparseColumn& multipliers, int firstColumn,
                          Cancellation cancellation) {
  if (multipliers.size() == 0) return;
  for (int c = firstColumn; c < matrix.ncols; ++c) {
    const double inPivotRow = GetSparseMatrixElement(matrix, k, c);
    // A zero in the pivot row would change nothing in this column, and skipping it avoids needless
    // writes to a sparse matrix.
    if (inPivotRow == 0) continue;
    for (std::size_t i = 0; i < multipliers.size(); ++i) {
      const int row = multipliers.rows[i];
      const double old = GetSparseMatrixElement(matrix, row, c);
      // With a multiplier of 0.5, 4 in the pivot row and an old element of 3, the new element is 3
      // - 2 = 1.
      const double part = multipliers.values[i] * inPivotRow;
      SetSparseMatrixElement(matrix, row, c,
                             cancellation == Cancellation::toZero ? DiffBeyondRounding(old, part) : old - part);
    }
  }
}

int SparseRank(SparseMatrix& matrix) {
  const int n = matrix.ncols;
  std::iota(matrix.pivots.begin(), matrix.pivots.end(), 0);
  for (int k = 0; k < n; ++k) {
    std::optional<Position> pivot = FindPivot(matrix, k, k);
    // Column k is tried alone first, so unknowns keep their order unless that column has nothing
    // left. For rows (0, 1) and (0, 2) the search moves on to the 2, both interchanges follow, and
    // the next pass finds no pivot. The rank is 1 and the last pivot names unknown 0 as
    // undetermined.
    if (!pivot) pivot = FindPivot(matrix, k, n - 1);
    if (!pivot) return k;
    InterchangeRows(matrix, k, pivot->row);
    InterchangeColumns(matrix, k, pivot->column);
    const SparseColumn multipliers = Multipliers(matrix, k, k + 1, n, GetSparseMatrixElement(matrix, k, k));
    // Column k is not cleared below the diagonal, since later searches begin at column k + 1.
    SubtractRowMultiples(matrix, k, multipliers, k + 1, Cancellation::keepRounding);
  }
  return n;
}

}  // namespace qel
