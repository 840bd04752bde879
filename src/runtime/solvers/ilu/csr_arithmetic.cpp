/*
 * Adds, scales and multiplies CSR matrices row by row, in arrays that the caller supplies. The
 * sums append to C at a running position and stop at the row that no longer fits, with the later
 * row starts unset. Both diagonal scalings run through one template, and ROSCAL turns row norms
 * into factors for DIAMUA. APLSCA asks DIAPOS for the diagonal twice, before and after it makes
 * room.
 */
#include "runtime/solvers/ilu/csr_arithmetic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/linalg/blas.hpp"
#include "runtime/solvers/ilu/csr_formats.hpp"

namespace qel {
namespace {

template <class FactorOf>
void ScaleEntries(ConstCsr a, Csr b, FactorOf factorOf) {
  // Without row starts, or with A's own, B has its structure already, and only values are written,
  // at A's positions.
  if (!b.rowStarts.empty() && b.rowStarts.data() != a.rowStarts.data()) CSRCOPY(a, b);
  for (int i = 0; i < a.rows(); ++i) {
    for (const int k : a.positions(i)) b.values[k] = a.values[k] * factorOf(i, a.columns[k]);
  }
}

double NormOf(std::span<const double> row, RowNorm norm) {
  if (row.empty()) return 0;
  if (norm == RowNorm::maximum) return std::abs(row[blas::IndexOfLargest(row)]);
  return norm == RowNorm::sum ? blas::AbsSum(row) : blas::Norm(row);
}

}  // namespace

int APLB(ConstCsr a, ConstCsr b, Csr c, std::span<int> work) {
  // work[j] is the latest position in C of column j; one before the row's start belongs to an earlier row.
  std::ranges::fill(work, absent);
  int next = c.rowStarts[0] = 0;
  for (int i = 0; i < a.rows(); ++i) {
    for (const ConstCsr& term : {a, b}) {
      for (const int k : term.positions(i)) {
        const int column = term.columns[k];
        // With the row starting at 3, a 2 here stems from an earlier row and opens a new entry,
        // while a 4 is an entry to add to. So the work needs no clearing between rows.
        if (work[column] < c.rowStarts[i]) {
          if (next == std::ssize(c.columns)) return i + 1;
          work[column] = next++;
          c.Put(work[column], column, term.ValueAt(k));
        } else {
          c.Put(work[column], column, c.ValueAt(work[column]) + term.ValueAt(k));
        }
      }
    }
    c.rowStarts[i + 1] = next;
  }
  return 0;
}

int APLSB1(ConstCsr a, double s, ConstCsr b, Csr c) {
  constexpr int exhausted = std::numeric_limits<int>::max();
  int next = c.rowStarts[0] = 0;
  for (int i = 0; i < a.rows(); ++i) {
    const auto columnAt = [i](ConstCsr m, int k) { return k < m.rowStarts[i + 1] ? m.columns[k] : exhausted; };
    for (int ka = a.rowStarts[i], kb = b.rowStarts[i];;) {
      // A finished row reports the largest int, so the other wins. Columns 0, 2 and 2, 3 give 0
      // from A, 2 from both and 3 from B.
      const int column = std::min(columnAt(a, ka), columnAt(b, kb));
      if (column == exhausted) break;
      if (next == std::ssize(c.columns)) return i + 1;
      const double fromA = columnAt(a, ka) == column ? a.ValueAt(ka++) : 0;
      const double fromB = columnAt(b, kb) == column ? s * b.ValueAt(kb++) : 0;
      c.Put(next++, column, fromA + fromB);
    }
    c.rowStarts[i + 1] = next;
  }
  return 0;
}

void APLSCA(Csr a, double s, std::span<int> diagonalPositions) {
  DIAPOS(a, diagonalPositions);
  const auto missing = static_cast<int>(std::ranges::count(diagonalPositions.first(a.rows()), absent));

  // Backwards, so that each entry moves once. A new one goes behind the row's last entry left of the diagonal.
  int next = a.nonzeros() + missing;
  for (int i = a.rows() - 1; i >= 0; --i) {
    // rowStarts[i] is still the old start, as only the next pass replaces it. Two rows with one
    // off-diagonal entry each go from starts 0, 1, 2 to 0, 2, 4.
    int k = std::exchange(a.rowStarts[i + 1], next);
    const auto moveOne = [&] {
      --k;
      a.Put(--next, a.columns[k], a.values[k]);
    };
    if (diagonalPositions[i] == absent) {
      while (k > a.rowStarts[i] && a.columns[k - 1] > i) moveOne();
      a.Put(--next, i, 0);
    }
    while (k > a.rowStarts[i]) moveOne();
  }

  // The entries have moved, so the positions are found anew; now no row lacks its diagonal, and
  // none is absent.
  DIAPOS(a, diagonalPositions);
  for (const int k : diagonalPositions.first(a.rows())) a.values[k] += s;
}

void AMUX(std::span<const double> x, std::span<double> y, ConstCsr a) {
  for (int i = 0; i < a.rows(); ++i) {
    // y must not overlap x, which later rows still read.
    y[i] = 0;
    for (const int k : a.positions(i)) y[i] += a.values[k] * x[a.columns[k]];
  }
}

void DIAMUA(ConstCsr a, std::span<const double> diagonal, Csr b) {
  ScaleEntries(a, b, [diagonal](int row, int /*column*/) { return diagonal[row]; });
}

void AMUDIA(ConstCsr a, std::span<const double> diagonal, Csr b) {
  ScaleEntries(a, b, [diagonal](int /*row*/, int column) { return diagonal[column]; });
}

void ROWNRM(RowNorm norm, ConstCsr a, std::span<double> norms) {
  for (int i = 0; i < a.rows(); ++i) norms[i] = NormOf(a.values.subspan(a.rowStarts[i], a.positions(i).size()), norm);
}

int ROSCAL(RowNorm norm, ConstCsr a, std::span<double> factors, Csr b) {
  ROWNRM(norm, a, factors);
  for (int i = 0; i < a.rows(); ++i) {
    // Norms 4, 0, 2 return 2 and leave 0.25, 0, 2 in the factors.
    if (factors[i] == 0) return i + 1;
    factors[i] = 1 / factors[i];
  }
  DIAMUA(a, factors, b);
  return 0;
}

}  // namespace qel
