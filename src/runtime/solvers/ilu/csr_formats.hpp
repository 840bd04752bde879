// Conversions between CSR and the other storage forms, and queries of a matrix's structure.
#pragma once

#include <optional>
#include <span>

#include "runtime/solvers/ilu/csr.hpp"

namespace qel {

// The first count entries, which keep their order within a row.
void COOCSR(int count, const Coordinates& entries, Csr result);

// The same in place, and entries.rows becomes the row starts. The work has one element more than the matrix has rows,
// and entries.rows at least as many.
Csr COICSR(int count, const Coordinates& entries, std::span<int> work);

// Returns 1, and writes nothing, if result.rows is too short; else 0.
int CSRCOO(ConstCsr a, const Coordinates& result);

// The transpose, which has as many rows as A has columns, stored from the first position on.
void CSRCSC2(int firstPosition, ConstCsr a, Csr result);
inline void CSRCSC(int firstPosition, ConstCsr square, Csr result) { CSRCSC2(firstPosition, square, result); }

void CSRCOPY(ConstCsr a, Csr result);

// To a column-major array. Returns 0, or the first row with an entry beyond the columns.
int CSRDNS(int columnCount, ConstCsr a, std::span<double> dense, int leadingDimension);

// Element i of diagonal d, A(i, i + offsets[d]), is values[d * leadingDimension + i].
struct Diagonals {
  std::span<double> values;
  int leadingDimension;
  std::span<int> offsets;
};
enum class DiagonalChoice { given, fullest };

// Extracts diagonals and returns their number, which is below that of the offsets if the fullest are to be chosen and
// A has fewer. All other entries go to the remainder. The work has 2 n - 1 elements.
int CSRDIA(DiagonalChoice choice, ConstCsr a, const Diagonals& result, Csr remainder, std::span<int> work);

struct Bandwidths {
  int lower = 0;
  int upper = 0;
};

// To band storage with the lowest diagonal in the given row, counted from 1; 0 asks for the first that leaves room.
// Without bandwidths it finds A's own. Returns -1 if the array has no such row, -2 if the band does not fit above it.
int CSRBND(ConstCsr a, std::span<double> band, int leadingDimension, int lowestRow, std::optional<Bandwidths>& widths);

Bandwidths GETBWD(ConstCsr a);

inline constexpr int absent = -1;

// For each row, the position of its diagonal entry, or absent.
void DIAPOS(ConstCsr a, std::span<int> positions);

// Counts entry (i, j) in counts[n - 1 + j - i], and returns the number of diagonals that are not empty.
int INFDIA(ConstCsr a, std::span<int> counts);

}  // namespace qel
