#include "runtime/solvers/ilu/gmres.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/linalg/blas.hpp"
#include "runtime/solvers/work_array.hpp"

namespace qel {

std::size_t Gmres::WorkLength(std::size_t n, const KrylovLimits& limits) {
  const std::size_t m = limits.dimension;
  return (m + 3 + (limits.incomplete() ? 1 : 0)) * n + (m + 3) * m + 1;
}

Gmres::Gmres(std::size_t n, const KrylovLimits& limits, std::span<double> work) : n_(n), limits_(limits) {
  const std::size_t m = limits.dimension;
  WorkArray array(work);
  basis_ = array.Take((m + 1) * n);
  hessenberg_ = array.Take((m + 1) * m);
  cosines_ = array.Take(m);
  sines_ = array.Take(m);
  scratch_ = array.Take(2 * n);
  direction_ = array.Take(limits.incomplete() ? n : 0);
}

KrylovResult Gmres::Solve(LinearOperator& a, std::span<double> b, double tolerance) {
  std::ranges::copy(b, basis_.begin());
  std::ranges::fill(b, 0.0);
  KrylovResult result;
  Cycle cycle = Cycle::reduced;
  for (int restart = 0; restart <= limits_.restarts && cycle == Cycle::reduced; ++restart) {
    cycle = DSPIGM(a, b, tolerance, result);
  }
  result.converged = cycle == Cycle::converged;
  return result;
}

// One cycle. It finds the residual of x in the first basis vector, and leaves the new one there if that is only
// reduced.
Gmres::Cycle Gmres::DSPIGM(LinearOperator& a, std::span<double> x, double tolerance, KrylovResult& result) {
  const std::span<double> first = basisVector(0);
  const double startNorm = result.residualNorm = blas::Norm(first);
  if (startNorm <= tolerance) return Cycle::converged;
  blas::Scale(1 / startNorm, first);
  if (limits_.incomplete()) std::ranges::copy(first, direction_.begin());

  int columns = 0;
  double residual = startNorm;  // its signed length along its direction
  double norm = startNorm;
  for (; columns < limits_.dimension && norm > tolerance; ++columns) {
    const std::span<double> next = basisVector(columns + 1);
    a.DATV(basisVector(columns), next, scratch_);
    ++result.iterations;
    if (const double length = DORTH(columns); length > 0) blas::Scale(1 / length, next);
    if (!DHEQR(columns)) return Cycle::stalled;
    residual *= -sines_[columns];
    norm = std::abs(residual);
    if (limits_.incomplete()) {
      TurnResidual(columns, direction_);
      norm *= blas::Norm(direction_);
    }
  }
  if (!(norm < startNorm)) return Cycle::stalled;

  result.residualNorm = norm;
  const std::span<const double> coefficients = DHELS(columns, startNorm);
  for (int j = 0; j < columns; ++j) blas::Axpy(coefficients[j], basisVector(j), x);
  if (norm <= tolerance) return Cycle::converged;

  for (int j = 0; j < columns; ++j) TurnResidual(j, first);
  blas::Scale(residual, first);
  return Cycle::reduced;
}

// Modified Gram-Schmidt on the newest vector. Fills that column of the Hessenberg matrix and returns the length left.
double Gmres::DORTH(int column) {
  const std::span<double> next = basisVector(column + 1);
  const std::span<double> h = hessenbergColumn(column);
  const auto project = [&] {
    for (int i = std::max(0, column + 1 - limits_.orthogonalTo); i <= column; ++i) {
      const double component = blas::Dot(basisVector(i), next);
      blas::Axpy(-component, basisVector(i), next);
      h[i] += component;
    }
    h.back() = blas::Norm(next);
  };
  const double lengthBefore = blas::Norm(next);
  std::ranges::fill(h, 0.0);
  project();
  // When nearly all has cancelled, what is left is rounding, and no more orthogonal than any other vector.
  if (lengthBefore + 0.001 * h.back() == lengthBefore) project();
  return h.back();
}

// Extends the QR factorisation by a column. False if R has become singular.
bool Gmres::DHEQR(int column) {
  const std::span<double> h = hessenbergColumn(column);
  for (int i = 0; i < column; ++i) Rotate(i, h);
  const double length = std::hypot(h[column], h[column + 1]);
  if (length == 0) return false;
  cosines_[column] = h[column] / length;
  sines_[column] = h[column + 1] / length;
  h[column] = length;
  return true;
}

// The least-squares solution of H c = startNorm e1.
std::span<const double> Gmres::DHELS(int columns, double startNorm) {
  const std::span<double> c = scratch_.first(columns + 1);
  std::ranges::fill(c, 0.0);
  c[0] = startNorm;
  for (int i = 0; i < columns; ++i) Rotate(i, c);
  for (int j = columns - 1; j >= 0; --j) {
    c[j] /= hessenbergColumn(j)[j];
    blas::Axpy(-c[j], hessenbergColumn(j).first(j), c);
  }
  return c;
}

// Acts on that row and the next.
void Gmres::Rotate(int row, std::span<double> vector) const {
  const double upper = vector[row];
  const double lower = vector[row + 1];
  vector[row] = cosines_[row] * upper + sines_[row] * lower;
  vector[row + 1] = cosines_[row] * lower - sines_[row] * upper;
}

// The residual lies along the basis times the last column of Q, which each rotation turns towards the newest vector.
void Gmres::TurnResidual(int column, std::span<double> direction) const {
  blas::Scale(-sines_[column], direction);
  blas::Axpy(cosines_[column], basisVector(column + 1), direction);
}

}  // namespace qel
