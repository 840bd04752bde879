// Gaussian elimination that has to find out which unknowns a matrix does not determine. It works on matrices of either
// kind, element by element: it serves analyses and diagnoses, and no solver's inner loop.
#pragma once

#include <optional>

#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

struct Position {
  int row;
  int column;
};

// The first entry of largest magnitude from row k down, in the columns from k to the last one; nothing if all are 0.
std::optional<Position> FindPivot(const SparseMatrix& matrix, int k, int lastColumn);

void InterchangeRows(SparseMatrix& matrix, int first, int second);
// The matrix's pivots say which unknown stands in each column, and are exchanged too.
void InterchangeColumns(SparseMatrix& matrix, int first, int second);

// The entries of column k in the rows from first to before end, over the divisor.
SparseColumn Multipliers(const SparseMatrix& matrix, int k, int firstRow, int endRow, double divisor);

enum class Cancellation { keepRounding, toZero };

// Subtracts row k times each multiplier from that multiplier's row, in the columns from the given one on.
void SubtractRowMultiples(SparseMatrix& matrix, int k, const SparseColumn& multipliers, int firstColumn,
                          Cancellation cancellation);

// The rank of a square matrix, which is destroyed. Its pivots are left holding the unknowns in the order of their
// elimination, so that those from the rank on are the undetermined ones.
int SparseRank(SparseMatrix& matrix);

}  // namespace qel
