// Banded linear systems: LU factorisation with partial pivoting, and the solves. Pivot rows are counted from 1.
#pragma once

#include <cstddef>
#include <span>

namespace qel {

// A square matrix over the caller's storage, which holds the band column by column. Above each column's band there is
// room for `lower` more elements, which the row exchanges of the factorisation fill.
struct BandMatrix {
  std::span<double> elements;
  int order;
  int lower;                                 // the number of diagonals below the main one
  int upper;                                 // and above it
  int columnLength = 2 * lower + upper + 1;  // at least this

  // Rows and columns are counted from 0.
  double& operator()(int row, int column) const { return Rows(row, 1, column)[0]; }
  std::span<double> Rows(int first, int count, int column) const {
    return elements.subspan(static_cast<std::size_t>(column) * columnLength + (lower + upper + first - column), count);
  }
};

// Overwrites the matrix with U and, below the diagonal, the negated multipliers of L.
// Returns 0, or the number (from 1) of the last column whose pivot is zero.
int DGBFA(const BandMatrix& a, std::span<int> pivots);

enum class Transpose { no, yes };

// Overwrites b with the solution of A x = b or of transpose(A) x = b, given the factors of a regular matrix.
void DGBSL(const BandMatrix& a, std::span<const int> pivots, std::span<double> b, Transpose transpose = Transpose::no);

}  // namespace qel
