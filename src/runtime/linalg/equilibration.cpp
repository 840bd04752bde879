/*
 * Computes row and column scale factors for a sparse matrix, applies them where they help, and
 * solves with the scaled factors. Equilibrate must come before the factorisation, and
 * SolveEquilibrated after it. The scale factors and the two flags that say which were applied
 * travel in the matrix itself.
 */
#include "runtime/linalg/equilibration.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "runtime/linalg/sparse_lu.hpp"

// The second argument is the length of the first, as Fortran passes it.
extern "C" double dlamch_(const char* parameter, std::size_t length);

namespace qel {
namespace {

// Factors whose ratio is at least this are not worth applying.
constexpr double wellScaled = 0.1;

// The smallest number whose reciprocal does not overflow.
double SafeMinimum() { return dlamch_("S", 1); }
double Precision() { return dlamch_("P", 1); }

// The number, from 1, of the first zero; 0 if there is none.
int FirstZero(std::span<const double> maxima) {
  const auto zero = std::ranges::find(maxima, 0.0);
  return zero == maxima.end() ? 0 : static_cast<int>(zero - maxima.begin()) + 1;
}

// Turns the maxima into scale factors and returns the ratio of the smallest to the largest.
double InvertMaxima(std::span<double> maxima) {
  const double small = SafeMinimum();
  const double big = 1 / small;
  // These are copies, taken before the loop overwrites the maxima.
  const auto [lowest, highest] = std::ranges::minmax(maxima);
  for (double& maximum : maxima) maximum = 1 / std::clamp(maximum, small, big);
  // The largest maximum gives the smallest factor, so this is the ratio of the factors too: maxima
  // 2 and 8 give 0.5 and 0.125, and 2/8 = 0.125/0.5 = 0.25.
  return std::max(lowest, small) / std::min(highest, big);
}

}  // namespace

// Both scale vectors hold maxima first and are inverted in place. If a zero row or column is
// found, the vector concerned still holds maxima, so the factors are usable only when info is 0.
// The matrix needs at least one row and one column.
EquilibrationRatios EquilibrationFactors(SparseMatrix& matrix) {
  std::vector<double>& rows = matrix.rowScale;
  std::vector<double>& columns = matrix.columnScale;
  EquilibrationRatios ratios;

  std::ranges::fill(rows, 0.0);
  ForEachEntry(matrix, [&](int r, int, double value) { rows[r] = std::max(rows[r], std::abs(value)); });
  ratios.amax = std::ranges::max(rows);
  ratios.info = FirstZero(rows);
  if (ratios.info != 0) return ratios;
  ratios.rowcnd = InvertMaxima(rows);

  std::ranges::fill(columns, 0.0);
  // The column maxima are those of the matrix after row scaling, so the row factors must be
  // complete by now.
  ForEachEntry(matrix,
               [&](int r, int c, double value) { columns[c] = std::max(columns[c], std::abs(value) * rows[r]); });
  if (const int zeroColumn = FirstZero(columns); zeroColumn != 0) {
    ratios.info = matrix.nrows + zeroColumn;
  } else {
    ratios.colcnd = InvertMaxima(columns);
  }
  return ratios;
}

void ApplyEquilibration(SparseMatrix& matrix, const EquilibrationRatios& ratios) {
  const double small = SafeMinimum() / Precision();
  // Rows are also scaled when they are well balanced but the entries as a whole are very small or
  // very large.
  matrix.rowScalingApplied = ratios.rowcnd < wellScaled || ratios.amax < small || ratios.amax > 1 / small;
  matrix.columnScalingApplied = ratios.colcnd < wellScaled;
  ForEachEntry(matrix, [&](int r, int c, double& value) {
    value *=
        (matrix.rowScalingApplied ? matrix.rowScale[r] : 1) * (matrix.columnScalingApplied ? matrix.columnScale[c] : 1);
  });
}

void Equilibrate(const SolverSwitches& switches, SparseMatrix& matrix) {
  if (!IsEquilibrationOn(switches)) return;
  if (const EquilibrationRatios ratios = EquilibrationFactors(matrix); ratios.info == 0) {
    ApplyEquilibration(matrix, ratios);
  }
}

void ScaleVector(const SolverSwitches& switches, std::span<double> v, std::span<const double> scale) {
  if (!IsEquilibrationOn(switches)) return;
  for (std::size_t i = 0; i < v.size(); ++i) v[i] *= scale[i];
}

// Scales b by the row factors before the solve and by the column factors after it, each only if
// the matrix was scaled that way.
void SolveEquilibrated(const SolverSwitches& switches, const SparseMatrix& matrix, std::span<double> b) {
  if (matrix.rowScalingApplied) ScaleVector(switches, b, matrix.rowScale);
  SolveFactored(matrix, b);
  if (matrix.columnScalingApplied) ScaleVector(switches, b, matrix.columnScale);
}

}  // namespace qel
