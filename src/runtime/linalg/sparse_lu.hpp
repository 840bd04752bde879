// LU factorisation of a square SparseMatrix in place, with partial pivoting on rows.
#pragma once

#include <span>

#include "runtime/linalg/condition_estimate.hpp"
#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

// These take a sparse matrix.

// Returns 0, or the number (from 1) of the first column without a pivot, and then leaves the matrix partly factored.
int SparseLUFactor(SparseMatrix& matrix);

// One stage of that: picks the pivot of column k and eliminates below it. False, with the entries unchanged, when the
// column is zero from the diagonal down.
bool EliminateSparseColumn(SparseMatrix& matrix, int k);

// Overwrites b with the solution of M x = b, given the factors of a regular matrix.
void SparseLUSolve(const SparseMatrix& matrix, std::span<double> b);

// SparseLUFactor with an estimate of the condition; z is work space.
ConditionEstimate SparseConditionEstimate(SparseMatrix& matrix, std::span<double> z);

// These take a matrix of either kind and use the routine that suits it.

int FactorMatrix(SparseMatrix& matrix);
void SolveFactored(const SparseMatrix& matrix, std::span<double> b);

}  // namespace qel
