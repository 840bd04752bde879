// The eigenvalues of a real matrix, from LAPACK. No unit may call this: LAPACK's drivers need libgfortran.
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

// Nothing if an element is not finite, or if the iteration does not converge.
std::optional<std::vector<std::complex<double>>> Eigenvalues(const SparseMatrix& matrix);

}  // namespace qel
