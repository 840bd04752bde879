/*
 * Keeps a matrix as sorted columns of entries or as one dense array, and gives both kinds the same
 * element access, products and norm. For the sparse kind it also supplies the row exchange and
 * column additions that elimination is built from. Searches are binary and merges walk two columns
 * in step, so whatever writes a column must leave its rows strictly ascending, with values and
 * rows of equal length. A stored entry may be 0 after an addition, whereas setting an element to 0
 * removes its entry.
 */
#include "runtime/linalg/sparse_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

// Stores a value, which may be 0, in a row that has no entry yet.
void InsertEntry(SparseColumn& column, std::size_t position, int row, double value) {
  // The position must be the one PositionFrom gives for the row, or the rows lose their order.
  column.rows.insert(column.rows.begin() + position, row);
  column.values.insert(column.values.begin() + position, value);
}

void EraseEntry(SparseColumn& column, std::size_t position) {
  column.rows.erase(column.rows.begin() + position);
  column.values.erase(column.values.begin() + position);
}

void MoveEntryToRow(SparseColumn& column, std::size_t position, int row) {
  const double value = column.values[position];
  EraseEntry(column, position);
  // The position is looked up after the erasure, which shifts the entries behind it. Moving row 1
  // of {1, 4} to row 5 leaves {4}, so the entry goes in at 1, not at 2.
  InsertEntry(column, column.PositionFrom(row), row, value);
}

// How many of v's entries from that position on lie in rows that the column does not hold.
std::size_t CountFillIn(const SparseColumn& column, const SparseColumn& v, std::size_t first) {
  std::size_t count = 0;
  // Both columns ascend, so this position never has to go back, and the count takes a single pass.
  std::size_t held = 0;
  for (std::size_t i = first; i < v.size(); ++i) {
    while (held < column.size() && column.rows[held] < v.rows[i]) ++held;
    if (!column.HoldsRowAt(held, v.rows[i])) ++count;
  }
  return count;
}

// Replaces the column's entry by combine(entry, v's entry) in every row from firstRow on that v holds.
// Merging from the back needs no work space.
template <class Combine>
void MergeInto(SparseColumn& column, const SparseColumn& v, int firstRow, Combine combine) {
  const std::size_t first = v.PositionFrom(firstRow);
  std::size_t read = column.size();
  column.Resize(read + CountFillIn(column, v, first));
  // The gap between write and read equals the fill-in still to be placed, so no unread entry is
  // overwritten. Merging rows {2, 4} into {1, 4} grows the column to three: 4 goes to position 2
  // and 2 to position 1. The gap is then closed, and row 1 is already in place.
  std::size_t write = column.size();
  const auto put = [&](int row, double value) {
    column.rows[--write] = row;
    column.values[write] = value;
  };
  for (std::size_t i = v.size(); i-- > first;) {
    const int row = v.rows[i];
    for (; read > 0 && column.rows[read - 1] > row; --read) put(column.rows[read - 1], column.values[read - 1]);
    const double held = read > 0 && column.rows[read - 1] == row ? column.values[--read] : 0;
    put(row, combine(held, v.values[i]));
  }
}

}  // namespace

// Gives size() when every entry lies above the row, so a caller must check with HoldsRowAt before
// reading there.
std::size_t SparseColumn::PositionFrom(int row) const { return std::ranges::lower_bound(rows, row) - rows.begin(); }

std::unique_ptr<SparseMatrix> GetSparseMatrixPtr(int ncols, int nrows, MatrixKind kind) {
  if (ncols < 1 || nrows < 1) return nullptr;
  auto matrix = std::make_unique<SparseMatrix>(SparseMatrix{.kind = kind, .ncols = ncols, .nrows = nrows});
  if (matrix->isSparse()) {
    matrix->columns.resize(ncols);
  } else {
    // The cast comes before the product, which could overflow an int.
    matrix->dense.resize(static_cast<std::size_t>(ncols) * nrows);
  }
  matrix->pivots.resize(ncols);
  matrix->rowScale.resize(nrows);
  matrix->columnScale.resize(ncols);
  return matrix;
}

void ClearSparseMatrix(SparseMatrix& matrix) {
  // Only the elements are reset; pivots, scale factors and the scaling flags stay as they were.
  for (SparseColumn& column : matrix.columns) column.Resize(0);
  std::ranges::fill(matrix.dense, 0.0);
}

double GetSparseMatrixElement(const SparseMatrix& matrix, int row, int column) {
  if (!matrix.isSparse()) return matrix.dense[matrix.denseIndex(row, column)];
  const SparseColumn& entries = matrix.columns[column];
  const std::size_t position = entries.PositionFrom(row);
  return entries.HoldsRowAt(position, row) ? entries.values[position] : 0;
}

void SetSparseMatrixElement(SparseMatrix& matrix, int row, int column, double value) {
  if (!matrix.isSparse()) {
    matrix.dense[matrix.denseIndex(row, column)] = value;
    return;
  }
  SparseColumn& entries = matrix.columns[column];
  const std::size_t position = entries.PositionFrom(row);
  if (!entries.HoldsRowAt(position, row)) {
    if (value != 0) InsertEntry(entries, position, row, value);
  } else if (value != 0) {
    entries.values[position] = value;
  } else {
    EraseEntry(entries, position);
  }
}

void SparseMatrixToArray(const SparseMatrix& matrix, std::span<double> columnMajor) {
  // Index (0, ncols) is one past the last element, so 2 columns of 3 rows clear 6 values. Sparse
  // columns need this, as their absent entries are not visited below.
  std::ranges::fill(columnMajor.first(matrix.denseIndex(0, matrix.ncols)), 0.0);
  ForEachEntry(matrix, [&](int r, int c, double value) { columnMajor[matrix.denseIndex(r, c)] = value; });
}

void IncludeExpandedColumnToSparseMatrix(SparseMatrix& matrix, std::span<const double> values, int column) {
  if (!matrix.isSparse()) {
    std::ranges::copy(values.first(matrix.nrows), matrix.denseColumn(column).begin());
    return;
  }
  SparseColumn& entries = matrix.columns[column];
  entries.Resize(0);
  for (int row = 0; row < matrix.nrows; ++row) {
    // Rows come in ascending order, so appending keeps the column sorted without a search.
    if (values[row] != 0) InsertEntry(entries, entries.size(), row, values[row]);
  }
}

// The weights serve rows and columns alike, and none may be 0. For rows (1, 2) and (0, 3) with
// weights 1 and 2, the sums are 1/1 + 2/2 = 2 and 3/2 = 1.5; times the weights they give 2 and 3,
// so the norm is 3.
double MatrixNorm(const SparseMatrix& matrix, std::span<const double> weights, std::span<double> rowSums) {
  std::ranges::fill(rowSums, 0.0);
  ForEachEntry(matrix, [&](int r, int c, double value) { rowSums[r] += std::abs(value) / weights[c]; });
  double norm = 0;
  for (int r = 0; r < matrix.nrows; ++r) norm = std::max(norm, rowSums[r] * weights[r]);
  return norm;
}

void SparseMatrixVectorProduct(const SparseMatrix& matrix, std::span<const double> x, std::span<double> y) {
  // x and y must not overlap, since y is cleared before x is read.
  std::ranges::fill(y.first(matrix.nrows), 0.0);
  ForEachEntry(matrix, [&](int r, int c, double value) { y[r] += x[c] * value; });
}

double SwapSparseRowsInColumn(SparseMatrix& matrix, int column, int upper, int lower) {
  SparseColumn& entries = matrix.columns[column];
  const std::size_t upperPosition = entries.PositionFrom(upper);
  const std::size_t lowerPosition = entries.PositionFrom(lower);
  const bool holdsUpper = entries.HoldsRowAt(upperPosition, upper);
  if (!entries.HoldsRowAt(lowerPosition, lower)) {
    // The upper row takes over the lower row's absent entry, which is why 0 is returned.
    if (holdsUpper) MoveEntryToRow(entries, upperPosition, lower);
    return 0;
  }
  if (holdsUpper) {
    std::swap(entries.values[upperPosition], entries.values[lowerPosition]);
  } else {
    MoveEntryToRow(entries, lowerPosition, upper);
  }
  // This position also holds after a move: the erased entry lay at or behind it, and the new one
  // goes in exactly there. In rows {2, 5}, bringing 5 up to 3 erases and inserts at position 1.
  return entries.values[upperPosition];
}

void AddSparseColumns(const SparseColumn& v, SparseMatrix& matrix, int column, double factor, int firstRow) {
  MergeInto(matrix.columns[column], v, firstRow, [factor](double held, double added) { return held + factor * added; });
}

void SubtractSparseColumns(const SparseColumn& v, SparseMatrix& matrix, int column, double factor, int firstRow) {
  SparseColumn& entries = matrix.columns[column];
  MergeInto(entries, v, firstRow,
            [factor](double held, double taken) { return DiffBeyondRounding(held, factor * taken); });
  const std::size_t first = entries.PositionFrom(firstRow);
  // Going from the back, an erasure shifts only entries that have been examined. Zeros stored
  // earlier in these rows go too, even where v has no entry.
  for (std::size_t i = entries.size(); i-- > first;) {
    if (entries.values[i] == 0) EraseEntry(entries, i);
  }
}

// Reads b's columns directly, so b must be sparse, while a and c may be of either kind. c must be
// a separate matrix, because its elements are stored while those of a and b are still being read.
void SparseMatrixMultiplyAdd(const SparseMatrix& a, const SparseMatrix& b, SparseMatrix& c) {
  for (int column = 0; column < b.ncols; ++column) {
    const SparseColumn& entries = b.columns[column];
    for (int row = 0; row < a.nrows; ++row) {
      double sum = GetSparseMatrixElement(c, row, column);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        sum += GetSparseMatrixElement(a, row, entries.rows[i]) * entries.values[i];
      }
      SetSparseMatrixElement(c, row, column, sum);
    }
  }
}

void CheckSparseMatrixAgainstArray(const SparseMatrix& matrix, std::span<const double> columnMajor) {
  for (int c = 0; c < matrix.ncols; ++c) {
    for (int r = 0; r < matrix.nrows; ++r) {
      // The comparison is exact, so a difference in rounding alone is reported.
      if (GetSparseMatrixElement(matrix, r, c) != columnMajor[matrix.denseIndex(r, c)]) {
        MessageFprintf(stderr, "diff in the matrix\n");
      }
    }
  }
}

bool SparseRowIndicesAscending(const SparseMatrix& matrix) {
  return std::ranges::all_of(matrix.columns, [](const SparseColumn& column) {
    // Looks for a neighbour that is not larger, so a repeated row fails as well: {1, 3, 3} is
    // rejected. A dense matrix has no columns here and passes.
    return std::ranges::adjacent_find(column.rows, std::greater_equal{}) == column.rows.end();
  });
}

}  // namespace qel
