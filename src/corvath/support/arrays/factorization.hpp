// The factors of a dense square matrix, kept for any number of right-hand sides.
//
// LU with partial pivoting serves while the estimated reciprocal condition number exceeds a tolerance. Otherwise QR
// with column pivoting reveals the rank, and below full rank a complete orthogonal factorisation gives the solution of
// least norm.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace corvath {

// Stored by columns.
struct SquareMatrix {
  const double* elements;
  int leadingDimension;
  int order;
};

struct FactorOptions {
  bool revealRank = false;  // do not try LU
  bool equilibrate = false;
};

class Factorization {
 public:
  static constexpr std::size_t WorkSize(std::size_t order) { return order * (order + 6); }
  static constexpr std::size_t IntegerWorkSize(std::size_t order) { return 2 * order; }

  // Allocates nothing: the factors live in the caller's two arrays, which must have the sizes above.
  Factorization(int order, std::span<double> work, std::span<int> integerWork);

  // Returns the rank to machine precision, which is at least the one that the tolerance gives. With a forced rank
  // there is no rank decision.
  int Compute(const SquareMatrix& a, FactorOptions options, double tolerance, std::optional<int> forcedRank = {});

  // For a matrix that has changed.
  void Forget() { kind_ = Kind::none; }

  int order() const { return n_; }
  bool stored() const { return kind_ != Kind::none; }
  bool rankRevealing() const { return kind_ == Kind::qr; }
  int rank() const { return rank_; }

  // Replaces the right-hand side by the solution.
  void Solve(std::span<double> x);

  // Whether the last solve found that the unknown, counted from 0, cannot be uniquely computed.
  bool Marked(int unknown) const { return marks_[unknown] == 1; }

  // Vectors for the caller. A solve overwrites the second, and a factorisation both.
  std::span<double> keptVector() const { return largestVector_; }
  std::span<double> scratchVector() const { return smallestVector_; }

 private:
  enum class Kind { none, lu, qr };

  struct Equilibration {
    double rowRatio, columnRatio, largestElement;
  };

  std::optional<Equilibration> FindScaleFactors(const SquareMatrix& a);
  void Load(const SquareMatrix& a, const std::optional<Equilibration>& equilibration);
  bool TryLu(double tolerance);
  int FactorQr(double tolerance, std::optional<int> forcedRank);
  int DecideRank(double tolerance);
  void SolveQr(std::span<double> x);
  double* Column(int j) const { return factors_.data() + static_cast<std::size_t>(j) * n_; }

  int n_;
  Kind kind_ = Kind::none;
  int rank_ = 0;
  bool rowsScaled_ = false;
  bool columnsScaled_ = false;

  // In this order in the work array, so that LAPACK's workspaces can run over several of them.
  std::span<double> factors_;
  std::span<double> qScalars_;        // of the reflectors that form Q
  std::span<double> zScalars_;        // of those that make the leading rows of R triangular
  std::span<double> smallestVector_;  // estimates of the extreme singular vectors
  std::span<double> largestVector_;
  std::span<double> rowScales_;
  std::span<double> columnScales_;

  std::span<int> pivots_;  // from 1, as LAPACK counts
  std::span<int> marks_;
};

}  // namespace corvath
