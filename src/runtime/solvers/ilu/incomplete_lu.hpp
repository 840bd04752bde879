// Incomplete LU factorisation with a drop tolerance and a limit on the fill-in, with or without column pivoting.
#pragma once

#include <span>

#include "runtime/solvers/ilu/csr.hpp"

namespace qel {

// L and U of order n together, in modified sparse row form. The first n values are the reciprocals of U's diagonal, and
// the first n + 1 indices are the row starts. A row holds its part of L and then, from upperStarts[i], its part of U,
// both without the diagonal and with their columns in the indices.
struct IluFactors {
  std::span<double> values;
  std::span<int> indices;
  std::span<int> upperStarts;
};

// A multiplier up to the tolerance is dropped, and so is an entry of U up to the tolerance times the mean magnitude of
// its row in A. Of the rest, a row keeps the largest, up to the fill in L and as many in U.
struct DropRule {
  int fill;
  double tolerance;
};

// A column takes the diagonal's place if its entry times the tolerance is larger, and if both lie in the same block of
// so many columns.
struct PivotRule {
  double tolerance;
  int blockSize;
};

enum class IluStatus {
  done = 0,
  wrongMatrix = -1,
  lowerOverflow = -2,
  upperOverflow = -3,
  illegalFill = -4,
  zeroRow = -5,
};

// The work has n reals and 2 n integers. A zero pivot is replaced by a small one.
IluStatus ILUT(ConstCsr a, DropRule drop, const IluFactors& factors, std::span<double> realWork,
               std::span<int> integerWork);

// The permutation's first n elements receive the old number of each column, its last n the new number. The columns of
// the factors and, on success, of A are in the new numbering.
IluStatus ILUTP(Csr a, DropRule drop, PivotRule pivoting, const IluFactors& factors, std::span<double> realWork,
                std::span<int> integerWork, std::span<int> permutation);

// Solves L U x = y; x may be y.
void LUSOL(std::span<const double> y, std::span<double> x, const IluFactors& factors);

// Brings the count values of largest magnitude to the front, in no order, with their indices.
void QSPLIT(std::span<double> values, std::span<int> indices, int count);

}  // namespace qel
