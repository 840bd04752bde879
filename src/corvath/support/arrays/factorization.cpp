/*
 * Factors a square matrix by LU or, where that fails or is not wanted, by rank-revealing QR, and
 * then solves for right-hand sides in place. Compute copies the matrix into the work array, scales
 * it if that helps and records which factors it holds; Solve reads that record, so it must come
 * after Compute. The scale factors, pivots and reflector scalars from Compute must stay intact
 * between solves, while the marks and one vector are reused as scratch.
 */
#include "corvath/support/arrays/factorization.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "corvath/support/arrays/lapack.hpp"

namespace corvath {
namespace {

// Cuts the front off `rest`, which the caller sees shortened. Successive calls thus hand out
// adjacent, disjoint pieces.
template <class T>
std::span<T> TakeFront(std::span<T>& rest, std::size_t count) {
  const std::span<T> front = rest.first(count);
  rest = rest.subspan(count);
  return front;
}

// The incremental estimate of one extreme singular value of a growing upper triangle.
class SingularValueEstimate {
 public:
  // The values are the job numbers that dlaic1 expects.
  enum Extreme { largest = 1, smallest = 2 };

  SingularValueEstimate(Extreme extreme, std::span<double> vector, double firstDiagonal)
      : extreme_(extreme), vector_(vector), value_(std::abs(firstDiagonal)) {
    vector_[0] = 1;
  }

  // Takes in column `order` of the triangle, and returns the new estimate.
  double Grow(int order, const double* column) {
    double grown, sine, cosine;
    dlaic1_(extreme_, order, vector_.data(), value_, column, column[order], grown, sine, cosine);
    // The longer vector is the old one times the sine, followed by the cosine, so it keeps unit
    // length.
    for (double& component : vector_.first(order)) component *= sine;
    vector_[order] = cosine;
    return value_ = grown;
  }

 private:
  int extreme_;
  std::span<double> vector_;
  double value_;
};

void ScaleBy(std::span<double> x, std::span<const double> scales) {
  std::ranges::transform(x, scales, x.begin(), std::multiplies());
}

}  // namespace

// The members are initialised in the order of their declaration, which fixes the layout: n * n
// elements for the factors, then six vectors of n.
Factorization::Factorization(int order, std::span<double> work, std::span<int> integerWork)
    : n_(order),
      factors_(TakeFront(work, static_cast<std::size_t>(n_) * n_)),
      qScalars_(TakeFront(work, n_)),
      zScalars_(TakeFront(work, n_)),
      smallestVector_(TakeFront(work, n_)),
      largestVector_(TakeFront(work, n_)),
      rowScales_(TakeFront(work, n_)),
      columnScales_(TakeFront(work, n_)),
      pivots_(TakeFront(integerWork, n_)),
      marks_(TakeFront(integerWork, n_)) {}

int Factorization::Compute(const SquareMatrix& a, FactorOptions options, double tolerance,
                           std::optional<int> forcedRank) {
  const std::optional<Equilibration> equilibration = options.equilibrate ? FindScaleFactors(a) : std::nullopt;
  // A zero row or column makes the matrix singular, so LU is skipped and QR works on the unscaled
  // copy.
  const bool zeroRowOrColumn = options.equilibrate && !equilibration;
  if (!options.revealRank && !zeroRowOrColumn) {
    Load(a, equilibration);
    if (TryLu(tolerance)) {
      kind_ = Kind::lu;
      return rank_ = n_;
    }
  }
  // A failed LU attempt has overwritten the copy, so QR must start from the matrix again.
  Load(a, equilibration);
  kind_ = Kind::qr;
  return FactorQr(tolerance, forcedRank);
}

std::optional<Factorization::Equilibration> Factorization::FindScaleFactors(const SquareMatrix& a) {
  Equilibration found;
  int info;
  dgeequ_(n_, n_, a.elements, a.leadingDimension, rowScales_.data(), columnScales_.data(), found.rowRatio,
          found.columnRatio, found.largestElement, info);
  return info == 0 ? std::optional(found) : std::nullopt;
}

void Factorization::Load(const SquareMatrix& a, const std::optional<Equilibration>& equilibration) {
  for (int j = 0; j < n_; ++j) {
    std::copy_n(a.elements + static_cast<std::size_t>(j) * a.leadingDimension, n_, Column(j));
  }
  char scaled = 'N';
  // dlaqge decides by the ratios whether scaling is worthwhile and reports what it did: rows,
  // columns, both or neither. Solve relies on these two flags.
  if (equilibration) {
    dlaqge_(n_, n_, factors_.data(), n_, rowScales_.data(), columnScales_.data(), equilibration->rowRatio,
            equilibration->columnRatio, equilibration->largestElement, scaled, 1);
  }
  rowsScaled_ = scaled == 'R' || scaled == 'B';
  columnsScaled_ = scaled == 'C' || scaled == 'B';
}

bool Factorization::TryLu(double tolerance) {
  // The norm must be taken before dgetrf replaces the matrix by its factors.
  const double norm = dlange_("1", n_, n_, factors_.data(), n_, nullptr, 1);
  int info;
  dgetrf_(n_, n_, factors_.data(), n_, pivots_.data(), info);
  if (info != 0) return false;
  // Some releases of LAPACK end the process for such a norm. NaN is left to show in the solution.
  if (!std::isfinite(norm)) return std::isnan(norm);
  double reciprocalCondition;
  // dgecon needs 4n doubles, which run from the Q scalars through the largest vector and stop
  // short of the row scales.
  dgecon_("1", n_, factors_.data(), n_, norm, reciprocalCondition, qScalars_.data(), marks_.data(), info, 1);
  // Written as a negation so that a NaN estimate keeps the LU factors.
  return !(reciprocalCondition <= tolerance);
}

int Factorization::FactorQr(double tolerance, std::optional<int> forcedRank) {
  int info;
  std::ranges::fill(pivots_, 0);  // every column is free to move
  // The 3n doubles of workspace run over the Z scalars and both estimate vectors, which hold
  // nothing needed yet.
  dgeqpf_(n_, n_, factors_.data(), n_, pivots_.data(), qScalars_.data(), zScalars_.data(), info);
  const int machineRank = forcedRank ? (rank_ = *forcedRank) : DecideRank(tolerance);
  if (rank_ < n_) dtzrqf_(rank_, n_, factors_.data(), n_, zScalars_.data(), info);
  return machineRank;
}

// The rank counts the leading columns whose estimated condition all passed the tolerance.
int Factorization::DecideRank(double tolerance) {
  rank_ = 0;
  // Pivoting puts the column of largest norm first, so a zero here means a zero matrix.
  if (factors_[0] == 0) return 0;
  SingularValueEstimate smallest(SingularValueEstimate::smallest, smallestVector_, factors_[0]);
  SingularValueEstimate largest(SingularValueEstimate::largest, largestVector_, factors_[0]);
  int machineRank = rank_ = 1;
  for (; machineRank < n_; ++machineRank) {
    const double low = smallest.Grow(machineRank, Column(machineRank));
    const double high = largest.Grow(machineRank, Column(machineRank));
    if (!(low >= high * DBL_EPSILON)) break;
    // The rank stops at the first failure while the machine rank goes on. With order 4, tolerance
    // 1e-6 and ratios 0.1, 1e-8 and 1e-9, the rank is 2 and the machine rank 4.
    if (low >= high * tolerance && rank_ == machineRank) ++rank_;
  }
  return machineRank;
}

void Factorization::Solve(std::span<double> x) {
  // Clears the marks of an earlier solve, and what dgecon left there as its integer workspace.
  std::ranges::fill(marks_, 0);
  if (rowsScaled_) ScaleBy(x, rowScales_);
  if (kind_ == Kind::lu) {
    int info;
    dgetrs_("N", n_, 1, factors_.data(), n_, pivots_.data(), x.data(), n_, info, 1);
  } else {
    SolveQr(x);
  }
  // Column scaling changed the unknowns, so the solution is scaled back last.
  if (columnsScaled_) ScaleBy(x, columnScales_);
}

// With A P = Q [T 0] Z, the solution of least norm is P Z' [inverse(T) (Q' b)(1..rank); 0].
void Factorization::SolveQr(std::span<double> x) {
  double work;
  int info;
  dorm2r_("L", "T", n_, 1, n_, factors_.data(), n_, qScalars_.data(), x.data(), n_, &work, info, 1, 1);
  // Zeroing the part beyond the rank before Z' is applied is what selects the least norm.
  std::ranges::fill(x.subspan(rank_), 0);
  dtrsm_("L", "U", "N", "N", rank_, 1, 1, factors_.data(), n_, x.data(), n_, 1, 1, 1, 1);
  if (rank_ < n_) {
    for (int i = 0; i < rank_; ++i) {
      dlatzm_("L", n_ - rank_ + 1, 1, Column(rank_) + i, n_, zScalars_[i], &x[i], &x[rank_], n_, &work, 1);
    }
  }

  const std::span<double> permuted = scratchVector();
  std::ranges::copy(x, permuted.begin());
  for (int k = 0; k < n_; ++k) {
    // Pivots {3, 1, 2} send the first component to x[2]. With rank 2, the last one goes to x[1],
    // and that unknown is marked.
    x[pivots_[k] - 1] = permuted[k];
    marks_[pivots_[k] - 1] = k >= rank_;
  }
}

}  // namespace corvath
