// The constant matrix that turns the corner data of a grid cell into the coefficients of its tensor-product cubic.
//
// Row k0 + 4 k1 + 16 k2 + ... is the coefficient of t0^k0 t1^k1 t2^k2 ..., where each t runs from 0 to 1 across the
// cell. Column g 2^n + c is the derivative by t along the g-th set of axes, at corner c.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

inline constexpr std::size_t maxCubicAxes = 5;

// Bit k is set when axis k belongs to the set.
using AxisSet = unsigned;

// The 2^n sets in the order of the columns: by size, and lexicographically within a size.
std::vector<AxisSet> AxisSetsInOrder(std::size_t axisCount);

// For 1 to maxCubicAxes axes. Each matrix is made at its first use and never changes.
const SparseMatrix& NCubicMatrix(std::size_t axisCount);

}  // namespace qel
