/*
 * Factors a sparse matrix stage by stage and solves with the result; a dense matrix goes to the
 * dense routines instead. Each stage overwrites its column with the factors: U down to the
 * diagonal, and below it the multipliers with their sign reversed. A row exchange reaches only the
 * current column and those to its right, so earlier multipliers stay in the rows where they were
 * computed. A forward solve must therefore alternate exchanges and eliminations in the order of
 * the stages.
 */
#include "runtime/linalg/sparse_lu.hpp"

#include <algorithm>

#include "runtime/linalg/blas.hpp"
#include "runtime/linalg/dense_lu.hpp"
#include "runtime/linalg/lu_algorithms.hpp"

namespace qel {
namespace {

struct SparseFactors {
  const SparseMatrix& matrix;

  int pivotRow(int k) const { return matrix.pivots[k]; }
  // The position recorded at stage k stays valid, since later stages change only columns further
  // right.
  double diagonal(int k) const { return matrix.columns[k].values[matrix.columns[k].diagonal]; }
  double upper(int row, int k) const { return GetSparseMatrixElement(matrix, row, k); }

  void AddAboveDiagonal(int k, double factor, std::span<double> z) const {
    const SparseColumn& column = matrix.columns[k];
    for (std::size_t i = 0; i < column.diagonal; ++i) z[column.rows[i]] += factor * column.values[i];
  }
  void AddBelowDiagonal(int k, double factor, std::span<double> z) const {
    const SparseColumn& column = matrix.columns[k];
    for (std::size_t i = column.diagonal + 1; i < column.size(); ++i) z[column.rows[i]] += factor * column.values[i];
  }
  double DotBelowDiagonal(int k, std::span<const double> z) const {
    const SparseColumn& column = matrix.columns[k];
    double sum = 0;
    for (std::size_t i = column.diagonal + 1; i < column.size(); ++i) sum += column.values[i] * z[column.rows[i]];
    return sum;
  }
};

}  // namespace

bool EliminateSparseColumn(SparseMatrix& matrix, int k) {
  SparseColumn& column = matrix.columns[k];
  column.diagonal = column.PositionFrom(k);
  const std::span<double> candidates = std::span(column.values).subspan(column.diagonal);
  if (candidates.empty()) return false;
  const int largest = blas::IndexOfLargest(candidates);
  if (candidates[largest] == 0) return false;  // entries that cancelled are still stored

  const int pivotRow = column.rows[column.diagonal + largest];
  matrix.pivots[k] = pivotRow;
  const auto bringPivotRowUp = [&](int c) {
    return pivotRow == k ? GetSparseMatrixElement(matrix, k, c) : SwapSparseRowsInColumn(matrix, c, k, pivotRow);
  };
  // The pivot lands at column.diagonal even if row k had no entry, because that is where row k
  // would be inserted.
  const double pivot = bringPivotRowUp(k);
  // With rows (2, 4) the pivot is 4 and the multiplier -2/4 = -0.5. A next column (1, 3) becomes
  // (3, 1), and its second row 1 + 3 * -0.5 = -0.5.
  blas::Scale(-1 / pivot, std::span(column.values).subspan(column.diagonal + 1));
  for (int c = k + 1; c < matrix.ncols; ++c) {
    if (const double value = bringPivotRowUp(c); value != 0) AddSparseColumns(column, matrix, c, value, k + 1);
  }
  return true;
}

int SparseLUFactor(SparseMatrix& matrix) {
  for (int k = 0; k < matrix.ncols; ++k) {
    if (!EliminateSparseColumn(matrix, k)) return k + 1;
  }
  return 0;
}

void SparseLUSolve(const SparseMatrix& matrix, std::span<double> b) {
  SolveWithFactors(SparseFactors{matrix}, b.first(matrix.ncols));
}

ConditionEstimate SparseConditionEstimate(SparseMatrix& matrix, std::span<double> z) {
  double norm = 0;
  // The norm must be taken before the factors overwrite the entries. A zero matrix returns before
  // the division by it.
  for (const SparseColumn& column : matrix.columns) norm = std::max(norm, blas::AbsSum(column.values));
  if (const int info = SparseLUFactor(matrix); info != 0) return {.rcond = 0, .info = info};
  return {.rcond = EstimateReciprocalInverseNorm(SparseFactors{matrix}, z.first(matrix.ncols)) / norm, .info = 0};
}

int FactorMatrix(SparseMatrix& matrix) {
  return matrix.isSparse() ? SparseLUFactor(matrix) : LUFactor(matrix.dense, matrix.pivots);
}

void SolveFactored(const SparseMatrix& matrix, std::span<double> b) {
  if (matrix.isSparse()) {
    SparseLUSolve(matrix, b);
  } else {
    LUSolve(matrix.dense, matrix.pivots, b);
  }
}

}  // namespace qel
