/*
 * Factors a sparse matrix into approximate L and U and solves with them. ILUT and ILUTP both run
 * one Elimination, in which an empty permutation turns pivoting off. For each row it spreads A's
 * entries over slots, subtracts multiples of earlier rows of U, drops small entries, may swap a
 * column into the diagonal, and appends the rest to the factors, which later rows read in turn.
 * The first failure ends the run with the factors incomplete, so LUSOL needs those of a run that
 * returned done.
 */
#include "runtime/solvers/ilu/incomplete_lu.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "runtime/solvers/ilu/csr_formats.hpp"
#include "runtime/solvers/ilu/reordering.hpp"

namespace qel {
namespace {

// Gaussian elimination, one row at a time.
//
// Row i is worked on in packed form: its part of L in the slots from 0 up to lowerEnd_, its diagonal in slot i, and its
// part of U behind that, up to upperEnd_. Finished rows are stored with the old numbers of their columns, as later
// pivots may change the new ones.
class Elimination {
 public:
  Elimination(ConstCsr a, DropRule drop, PivotRule pivoting, const IluFactors& factors, std::span<double> realWork,
              std::span<int> integerWork, std::span<int> permutation)
      : a_(a),
        n_(a.rows()),
        drop_(drop),
        pivoting_(pivoting),
        factors_(factors),
        values_(realWork),
        columns_(integerWork.first(n_)),
        slots_(integerWork.subspan(n_, n_)),
        oldNumbers_(permutation.first(permutation.size() / 2)),
        newNumbers_(permutation.subspan(permutation.size() / 2)) {}

  IluStatus Run() {
    if (drop_.fill < 0) return IluStatus::illegalFill;
    // The n + 1 row starts come before the entries, which for n = 3 begin at position 4.
    if (capacity() <= n_) return IluStatus::lowerOverflow;
    std::ranges::fill(slots_, absent);
    std::iota(oldNumbers_.begin(), oldNumbers_.end(), 0);
    std::iota(newNumbers_.begin(), newNumbers_.end(), 0);
    factors_.indices[0] = next_ = n_ + 1;
    for (row_ = 0; row_ < n_; ++row_) {
      if (const IluStatus status = FactorRow(); status != IluStatus::done) return status;
    }
    for (int k = n_ + 1; k < next_; ++k) factors_.indices[k] = NewNumber(factors_.indices[k]);
    return IluStatus::done;
  }

 private:
  int capacity() const { return static_cast<int>(std::min(factors_.values.size(), factors_.indices.size())); }
  bool pivots() const { return !oldNumbers_.empty(); }
  int OldNumber(int column) const { return pivots() ? oldNumbers_[column] : column; }
  int NewNumber(int column) const { return pivots() ? newNumbers_[column] : column; }

  IluStatus FactorRow() {
    lowerEnd_ = 0;
    upperEnd_ = row_ + 1;
    // The diagonal gets its slot even if A has no such entry, and upperEnd_ starts behind it.
    Open(row_, row_);
    double magnitude = 0;
    for (const int k : a_.positions(row_)) {
      if (a_.columns[k] < 0 || a_.columns[k] >= n_) return IluStatus::wrongMatrix;
      Add(NewNumber(a_.columns[k]), a_.values[k]);
      magnitude += std::abs(a_.values[k]);
    }
    if (magnitude == 0) return IluStatus::zeroRow;
    magnitude /= static_cast<double>(a_.positions(row_).size());

    EliminateLower();
    // EliminateLower has released the columns of L. Those of U must go before KeepLargest discards
    // some of them, or the next row would find stale slots.
    for (int slot = row_; slot < upperEnd_; ++slot) slots_[columns_[slot]] = absent;

    if (!Store(0, KeepLargest(0, lowerEnd_, drop_.tolerance))) return IluStatus::lowerOverflow;
    upperEnd_ = KeepLargest(row_ + 1, upperEnd_, drop_.tolerance * magnitude);
    if (pivots()) Pivot();
    factors_.upperStarts[row_] = next_;
    if (!Store(row_ + 1, upperEnd_)) return IluStatus::upperOverflow;
    factors_.indices[row_ + 1] = next_;

    constexpr double smallPivot = 1e-4;
    // Reciprocals turn later divisions into products. With a tolerance of 0.01 and a mean
    // magnitude of 2, a zero pivot becomes 0.0202.
    factors_.values[row_] = 1 / (values_[row_] != 0 ? values_[row_] : (smallPivot + drop_.tolerance) * magnitude);
    return IluStatus::done;
  }

  void Open(int column, int slot) {
    slots_[column] = slot;
    columns_[slot] = column;
    values_[slot] = 0;
  }

  void Add(int column, double value) {
    // At most row_ columns lie left of the diagonal, so the slots of L cannot run into the
    // diagonal's.
    if (slots_[column] == absent) Open(column, column < row_ ? lowerEnd_++ : upperEnd_++);
    values_[slots_[column]] += value;
  }

  // From left to right, which includes the fill-in that appears on the way. Leaves the multipliers.
  void EliminateLower() {
    for (int slot = 0; slot < lowerEnd_; ++slot) {
      // Fill-in is opened at the end, out of order: columns 0, 2 may become 0, 2, 1, and the
      // search then fetches 1 before 2.
      const auto leftmost = std::min_element(columns_.begin() + slot, columns_.begin() + lowerEnd_) - columns_.begin();
      std::swap(values_[slot], values_[leftmost]);
      std::swap(columns_[slot], columns_[leftmost]);
      slots_[columns_[leftmost]] = static_cast<int>(leftmost);
      const int pivotRow = columns_[slot];
      // It is not opened again in this row: row pivotRow of U has only columns to the right of it,
      // and later pivots keep them there.
      slots_[pivotRow] = absent;

      const double multiplier = values_[slot] *= factors_.values[pivotRow];
      // KeepLargest later drops the same multipliers, by the same threshold.
      if (std::abs(multiplier) <= drop_.tolerance) continue;
      for (int k = factors_.upperStarts[pivotRow]; k < factors_.indices[pivotRow + 1]; ++k) {
        Add(NewNumber(factors_.indices[k]), -multiplier * factors_.values[k]);
      }
    }
  }

  // Returns the new end of those slots.
  int KeepLargest(int begin, int end, double threshold) {
    int count = 0;
    for (int slot = begin; slot < end; ++slot) {
      // Kept entries close up towards begin. With fill 2 and threshold 0.1, the values 0.5, -3,
      // 0.01, 1 shrink to three, of which QSPLIT brings -3 and 1 to the front.
      if (std::abs(values_[slot]) <= threshold) continue;
      values_[begin + count] = values_[slot];
      columns_[begin + count++] = columns_[slot];
    }
    QSPLIT(values_.subspan(begin, count), columns_.subspan(begin, count), drop_.fill);
    return begin + std::min(count, drop_.fill);
  }

  void Pivot() {
    int best = row_;
    for (int slot = row_ + 1; slot < upperEnd_; ++slot) {
      const double size = std::abs(values_[slot]);
      const bool inBlock = columns_[slot] / pivoting_.blockSize == row_ / pivoting_.blockSize;
      // With tolerance 0.1 and a diagonal of 1, an entry must exceed 10; with tolerance 0 none is
      // swapped.
      if (inBlock && size > std::abs(values_[best]) && size * pivoting_.tolerance > std::abs(values_[row_])) {
        best = slot;
      }
    }
    const int column = columns_[best];
    // columns_ stays as it is: after the swaps below, this column number stands for the former
    // diagonal column, whose value now sits in that slot. If best is row_, nothing changes.
    std::swap(values_[row_], values_[best]);
    std::swap(oldNumbers_[row_], oldNumbers_[column]);
    newNumbers_[oldNumbers_[row_]] = row_;
    newNumbers_[oldNumbers_[column]] = column;
  }

  bool Store(int begin, int end) {
    // Checked for the whole stretch, so that no part of it is written if it does not fit.
    if (end - begin > capacity() - next_) return false;
    for (int slot = begin; slot < end; ++slot, ++next_) {
      factors_.values[next_] = values_[slot];
      factors_.indices[next_] = OldNumber(columns_[slot]);
    }
    return true;
  }

  const ConstCsr a_;
  const int n_;
  const DropRule drop_;
  const PivotRule pivoting_;
  const IluFactors factors_;
  const std::span<double> values_;  // by slot
  const std::span<int> columns_;    // by slot
  const std::span<int> slots_;      // by column
  const std::span<int> oldNumbers_;
  const std::span<int> newNumbers_;
  int row_ = 0;
  int lowerEnd_ = 0;
  int upperEnd_ = 0;
  int next_ = 0;  // the first free position of the factors
};

}  // namespace

IluStatus ILUT(ConstCsr a, DropRule drop, const IluFactors& factors, std::span<double> realWork,
               std::span<int> integerWork) {
  return Elimination(a, drop, {}, factors, realWork, integerWork, {}).Run();
}

IluStatus ILUTP(Csr a, DropRule drop, PivotRule pivoting, const IluFactors& factors, std::span<double> realWork,
                std::span<int> integerWork, std::span<int> permutation) {
  const std::size_t n = a.rows();
  const IluStatus status =
      Elimination(a, drop, pivoting, factors, realWork, integerWork, permutation.first(2 * n)).Run();
  if (status == IluStatus::done) CPERM(a, a, permutation.subspan(n));
  return status;
}

void LUSOL(std::span<const double> y, std::span<double> x, const IluFactors& factors) {
  const auto remainder = [&](double sum, int begin, int end) {
    for (int k = begin; k < end; ++k) sum -= factors.values[k] * x[factors.indices[k]];
    return sum;
  };
  const int n = static_cast<int>(y.size());
  // L has a unit diagonal, so nothing is divided here. After ILUTP, x[i] belongs to the column
  // whose old number is permutation[i].
  for (int i = 0; i < n; ++i) x[i] = remainder(y[i], factors.indices[i], factors.upperStarts[i]);
  for (int i = n - 1; i >= 0; --i) {
    x[i] = factors.values[i] * remainder(x[i], factors.upperStarts[i], factors.indices[i + 1]);
  }
}

void QSPLIT(std::span<double> values, std::span<int> indices, int count) {
  const auto exchange = [&](int i, int j) {
    std::swap(values[i], values[j]);
    std::swap(indices[i], indices[j]);
  };
  // Quickselect: only the side of a partition that holds the cut is partitioned again.
  for (int begin = 0, end = static_cast<int>(values.size()); begin < count && count < end;) {
    // The first element splits the rest: larger ones gather up to middle, where it then goes
    // itself. Magnitudes 1, 5, 3 with count 1 become 3, 5, 1 and then 5, 3, 1.
    int middle = begin;
    for (int i = begin + 1; i < end; ++i) {
      if (std::abs(values[i]) > std::abs(values[begin])) exchange(++middle, i);
    }
    exchange(begin, middle);
    if (middle < count) {
      begin = middle + 1;
    } else {
      end = middle;
    }
  }
}

}  // namespace qel
