// Sums, products and scalings of CSR matrices.
#pragma once

#include <span>

#include "runtime/solvers/ilu/csr.hpp"

namespace qel {

// The sums return 0, or the row for which C had no more room.

// C = A + B. The work has an element for each column.
int APLB(ConstCsr a, ConstCsr b, Csr c, std::span<int> work);

// C = A + s B and C = A + B, where the columns of each row ascend, as they then do in C.
int APLSB1(ConstCsr a, double s, ConstCsr b, Csr c);
inline int APLB1(ConstCsr a, ConstCsr b, Csr c) { return APLSB1(a, 1, b, c); }

// A += s I. Its arrays must have room for the missing diagonal entries. Leaves the positions of the diagonal.
void APLSCA(Csr a, double s, std::span<int> diagonalPositions);

// y = A x
void AMUX(std::span<const double> x, std::span<double> y, ConstCsr a);

// In the scalings B may be A itself, or have values only.

void DIAMUA(ConstCsr a, std::span<const double> diagonal, Csr b);  // B = diag A
void AMUDIA(ConstCsr a, std::span<const double> diagonal, Csr b);  // B = A diag

enum class RowNorm { maximum = 0, sum = 1, euclidean = 2 };

void ROWNRM(RowNorm norm, ConstCsr a, std::span<double> norms);

// Scales each row to norm 1 and leaves the factors. Returns 0, or the first row of norm 0, and then scales nothing.
int ROSCAL(RowNorm norm, ConstCsr a, std::span<double> factors, Csr b);

}  // namespace qel
