// Dense linear systems: LU factorisation with partial pivoting, the solve, and a condition estimate.
//
// A matrix of order n is n * n doubles in column-major order; n is the length of the vectors that come with it.
// Pivot rows are counted from 1.
#pragma once

#include <span>

#include "runtime/linalg/condition_estimate.hpp"

namespace qel {

// Overwrites the matrix with U and, below the diagonal, the negated multipliers of L.
// Returns 0, or the number (from 1) of the last column whose pivot is zero.
int LUFactor(std::span<double> a, std::span<int> pivots);

// Overwrites b with the solution of A x = b, given the factors of a regular matrix.
void LUSolve(std::span<const double> a, std::span<const int> pivots, std::span<double> b);

// LUFactor with an estimate of the condition; z is work space. A matrix that is singular to working precision
// gives info 1 even though no pivot is zero.
ConditionEstimate LUCondition(std::span<double> a, std::span<int> pivots, std::span<double> z);

// Solves A x = b and leaves the factors in a. A singular matrix gives false and x = 0.
bool matsol(std::span<double> a, std::span<const double> b, std::span<double> x);

}  // namespace qel
