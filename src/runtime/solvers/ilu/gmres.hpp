// Restarted GMRES: solves A x = b by minimising the residual over the Krylov space of b, with A known only by its
// products. Scaling and preconditioning are the caller's, and are part of that A and b.
#pragma once

#include <cstddef>
#include <span>

namespace qel {

class LinearOperator {
 public:
  // A times v. Work has twice the length of the vectors.
  virtual void DATV(std::span<const double> v, std::span<double> product, std::span<double> work) = 0;

 protected:
  ~LinearOperator() = default;
};

struct KrylovLimits {
  int dimension;     // of the space, before a restart
  int orthogonalTo;  // a new basis vector is made orthogonal to so many of the latest
  int restarts;

  bool incomplete() const { return orthogonalTo < dimension; }
};

struct KrylovResult {
  bool converged = false;
  int iterations = 0;
  double residualNorm = 0;
};

class Gmres {
 public:
  static std::size_t WorkLength(std::size_t n, const KrylovLimits& limits);

  Gmres(std::size_t n, const KrylovLimits& limits, std::span<double> work);

  // Overwrites b with x, for which the Euclidean norm of the residual is to be within the tolerance.
  KrylovResult Solve(LinearOperator& a, std::span<double> b, double tolerance);

  std::span<double> basisVector(int index) const { return basis_.subspan(index * n_, n_); }

 private:
  enum class Cycle { converged, reduced, stalled };

  Cycle DSPIGM(LinearOperator& a, std::span<double> x, double tolerance, KrylovResult& result);
  double DORTH(int column);
  bool DHEQR(int column);
  std::span<const double> DHELS(int columns, double startNorm);
  void Rotate(int row, std::span<double> vector) const;
  void TurnResidual(int column, std::span<double> direction) const;

  std::span<double> hessenbergColumn(int column) const {
    return hessenberg_.subspan(static_cast<std::size_t>(column) * (limits_.dimension + 1), column + 2);
  }

  std::size_t n_;
  KrylovLimits limits_;
  std::span<double> basis_;
  std::span<double> hessenberg_;  // A on the basis; its columns turn into those of R
  std::span<double> cosines_;     // of the rotations that make up Q
  std::span<double> sines_;
  std::span<double> scratch_;
  std::span<double> direction_;  // of the residual, which an incompletely orthogonal basis does not keep at length 1
};

}  // namespace qel
