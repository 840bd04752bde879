// The one matrix object of the numerical code. It is stored by columns, either compressed or dense, so that the same
// code serves small and large systems. Rows and columns are counted from 0.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace qel {

enum class MatrixKind { dense, sparse };

// Up to this many unknowns a dense matrix is the cheaper one.
inline constexpr int largestDenseOrder = 50;

constexpr MatrixKind KindForOrder(int order) {
  return order > largestDenseOrder ? MatrixKind::sparse : MatrixKind::dense;
}

// The stored entries of one column, in strictly ascending rows. An absent entry is 0.
struct SparseColumn {
  std::vector<double> values;
  std::vector<int> rows;
  std::size_t diagonal = 0;  // position of the diagonal entry, once factored

  std::size_t size() const { return rows.size(); }
  void Resize(std::size_t count) {
    values.resize(count);
    rows.resize(count);
  }
  // The position of the first entry in that row or below it.
  std::size_t PositionFrom(int row) const;
  bool HoldsRowAt(std::size_t position, int row) const { return position < size() && rows[position] == row; }
};

struct SparseMatrix {
  MatrixKind kind;
  int ncols;
  int nrows;
  std::vector<SparseColumn> columns;  // the sparse kind
  std::vector<double> dense;          // the dense kind: element (r, c) is at c * nrows + r
  std::vector<int> pivots;            // per column: from 0 after SparseLUFactor, from 1 after LUFactor

  // Left by the equilibration.
  std::vector<double> rowScale;
  std::vector<double> columnScale;
  bool rowScalingApplied = false;
  bool columnScalingApplied = false;

  bool isSparse() const { return kind == MatrixKind::sparse; }
  std::size_t denseIndex(int row, int column) const { return static_cast<std::size_t>(column) * nrows + row; }
  std::span<double> denseColumn(int column) { return std::span(dense).subspan(denseIndex(0, column), nrows); }
};

// A matrix of zeros, or null if it would have no element. The number of COLUMNS comes first.
std::unique_ptr<SparseMatrix> GetSparseMatrixPtr(int ncols, int nrows, MatrixKind kind);

// These take a matrix of either kind.

void ClearSparseMatrix(SparseMatrix& matrix);  // keeps the storage
double GetSparseMatrixElement(const SparseMatrix& matrix, int row, int column);
void SetSparseMatrixElement(SparseMatrix& matrix, int row, int column, double value);  // 0 removes a sparse entry
void SparseMatrixToArray(const SparseMatrix& matrix, std::span<double> columnMajor);

// Replaces a column by the vector, of which the sparse kind keeps the entries that are not 0.
void IncludeExpandedColumnToSparseMatrix(SparseMatrix& matrix, std::span<const double> values, int column);

// The norm that belongs to the maximum norm with these weights: the largest over r of w[r] * sum of |M(r, c)| / w[c].
// rowSums is work space.
double MatrixNorm(const SparseMatrix& matrix, std::span<const double> weights, std::span<double> rowSums);

// y = M x
void SparseMatrixVectorProduct(const SparseMatrix& matrix, std::span<const double> x, std::span<double> y);

// Calls visit(row, column, value) for every stored entry, column by column.
template <class Matrix, class Visitor>
void ForEachEntry(Matrix& matrix, Visitor visit) {
  for (int c = 0; c < matrix.ncols; ++c) {
    if (matrix.isSparse()) {
      auto& column = matrix.columns[c];
      for (std::size_t i = 0; i < column.size(); ++i) visit(column.rows[i], c, column.values[i]);
    } else {
      for (int r = 0; r < matrix.nrows; ++r) visit(r, c, matrix.dense[matrix.denseIndex(r, c)]);
    }
  }
}

// These take a sparse matrix.

// Exchanges two rows, upper < lower, within one column and returns what the upper row holds afterwards.
double SwapSparseRowsInColumn(SparseMatrix& matrix, int column, int upper, int lower);

// column += factor * v, in the rows from firstRow on. Entries that cancel stay, as zeros.
void AddSparseColumns(const SparseColumn& v, SparseMatrix& matrix, int column, double factor, int firstRow);

// column -= factor * v, in the rows from firstRow on. Entries that cancel to within rounding are dropped.
void SubtractSparseColumns(const SparseColumn& v, SparseMatrix& matrix, int column, double factor, int firstRow);

// C += A B, where only B need be sparse.
void SparseMatrixMultiplyAdd(const SparseMatrix& a, const SparseMatrix& b, SparseMatrix& c);

// Diagnostics. The first prints a line for each element that differs.
void CheckSparseMatrixAgainstArray(const SparseMatrix& matrix, std::span<const double> columnMajor);
bool SparseRowIndicesAscending(const SparseMatrix& matrix);

}  // namespace qel
