/*
 * Solves the linear system of each Newton iteration, either by LU factors or by preconditioned
 * GMRES. The callers run SetUp, then Estimate, which overwrites the residual with a change, then
 * Refine. The direct method does its work in the first two. The Krylov method saves the residual
 * in Estimate, and in Refine GMRES calls back DATV, which needs that saved copy for its products.
 * Matrix, weights and counters are shared through the problem, and a failure comes back with the
 * remedy that the step should try.
 */
#include "runtime/solvers/dae/daskr/linear_method.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "runtime/core/numbers.hpp"
#include "runtime/linalg/blas.hpp"
#include "runtime/linalg/dense_lu.hpp"
#include "runtime/solvers/difference_matrix.hpp"

namespace qel {
namespace {

using Remedy = CorrectorFailure::Remedy;

// For its lifetime, the weights are those under which the Euclidean norm is the weighted root mean square.
class EuclideanWeights {
 public:
  // Scales the shared weights in place, so DATV and the preconditioner see the scaled ones too
  // while this lives. Two of these alive at once would scale twice.
  explicit EuclideanWeights(const DaskrProblem& problem) : problem_(problem) {
    blas::Scale(problem_.work.reciprocalRootOfCount, problem_.vectors.weights);
  }
  ~EuclideanWeights() { blas::Scale(problem_.work.rootOfCount, problem_.vectors.weights); }
  // A copy would scale the weights back a second time when destroyed.
  EuclideanWeights(const EuclideanWeights&) = delete;
  EuclideanWeights& operator=(const EuclideanWeights&) = delete;

 private:
  const DaskrProblem& problem_;
};

}  // namespace

double DDWNRM(std::span<const double> v, std::span<const double> weights) {
  // Relative to the largest term, so that no square overflows.
  double largest = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double term = std::abs(v[i] * weights[i]);
    // Returned at once, because std::max would drop a NaN: every ordered comparison with it is
    // false.
    if (IsBadNumber(term)) return term;
    largest = std::max(largest, term);
  }
  // Also the answer for an empty vector. Going on would divide zero by zero.
  if (largest == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double ratio = v[i] * weights[i] / largest;
    sum += ratio * ratio;
  }
  // For terms 3 and 4 the largest is 4 and the sum 0.5625 + 1, so this gives 4 * sqrt(0.78125),
  // about 3.54, which is sqrt(12.5).
  return largest * std::sqrt(sum / static_cast<double>(v.size()));
}

CallFlag EvalRes(GlobalSystem& system, double t, std::span<double> y, std::span<double> yp, std::span<double> residuals,
                 CallFlag flag) {
  system.implicitEquations->Residual(system, t, y, yp, residuals, flag);
  return flag;
}

CorrectorResult DirectMethod::SetUp() {
  DMATD();
  const std::span<int> pivots = problem_.vectors.pivots;
  // A shorter step changes cj and with it the weight of dF/dy' in the matrix, which may then no
  // longer be singular.
  if ((problem_.options.banded ? DGBFA(band(), pivots) : LUFactor(matrix(), pivots)) == 0) return std::nullopt;
  return CorrectorFailure{DaeStatus::singularMatrix, Remedy::shorterStep};
}

CorrectorResult DirectMethod::Estimate(std::span<double> /*y*/, std::span<double> /*yp*/, std::span<double> residuals) {
  // Overwrites the residuals with the solution. The point is not needed, as the factors from SetUp
  // already stand for it.
  DSLVD(residuals);
  return std::nullopt;
}

void DirectMethod::DMATD() const {
  const auto& [state, options, work, vectors, functions, ilu] = problem_;
  if (options.givenJacobian) {
    // Cleared first, so that the caller's function need not write the elements that are zero.
    std::ranges::fill(matrix(), 0.0);
    functions.jacobian(work.time, state.y, state.yp, matrix(), work.cj);
    return;
  }

  const DifferencePoint point{work.time, state.y, state.yp, state.delta, work.cj, work.step};
  const auto incrementSize = [&point, root = std::sqrt(work.roundoff), weights = vectors.weights](int unknown) {
    // At least one tolerance, as the weights are reciprocal. With a root of 1e-8, a scale of 100
    // and a weight of 1e4, the candidates are 1e-6 and 1e-4, and 1e-4 is taken.
    return std::max(root * point.Scale(unknown), 1 / weights[unknown]);
  };
  if (options.banded) {
    // The part of the array behind the matrix itself serves as scratch space.
    DifferenceBandMatrix(point, band(), vectors.matrix.subspan(work.matrixLength), state.correction, incrementSize,
                         [&](std::span<double> residuals) {
                           // Counted here, inside the callback, because the number of evaluations
                           // is decided by the routine that calls it.
                           ++problem_.work.residuals;
                           EvalRes(problem_.state.system, point.t, point.y, point.yp, residuals);
                         });
    return;
  }
  const std::size_t n = state.y.size();
  // One residual for each unknown, against the one already in delta. Columns lie one after
  // another, so with n = 3 column 2 starts at element 6.
  for (int j = 0; j < std::ssize(state.y); ++j) {
    ++work.residuals;
    DifferenceMatrixColumn(state.system, point, j, incrementSize(j), matrix().subspan(j * n, n));
  }
}

void DirectMethod::DSLVD(std::span<double> v) const {
  // Must choose as SetUp did, since the two kinds of factors are stored differently.
  if (problem_.options.banded) {
    DGBSL(band(), problem_.vectors.pivots, v);
  } else {
    LUSolve(matrix(), problem_.vectors.pivots, v);
  }
}

CorrectorResult KrylovMethod::SetUp() {
  const auto& [state, options, work, vectors, functions, ilu] = problem_;
  const DifferencePoint point{work.time, state.y, state.yp, state.delta, work.cj, work.step};
  const IluOutcome outcome = DJACILU(state.system, point, vectors.weights, state.delta, state.correction,
                                     preconditionerReals(), vectors.pivots, ilu);
  // A stop ends the attempt for good, so it is tested before the error, which a shorter step may
  // cure.
  if (outcome.stop) return CorrectorFailure{DaeStatus::unrecoverable, Remedy::none};
  if (outcome.error != 0) return CorrectorFailure{DaeStatus::preconditionerSetUpFailed, Remedy::shorterStep};
  return std::nullopt;
}

CorrectorResult KrylovMethod::Estimate(std::span<double> y, std::span<double> yp, std::span<double> residuals) {
  // Kept before the preconditioner overwrites it: DATV subtracts this plain residual from the one
  // at a moved point.
  std::ranges::copy(residuals, problem_.vectors.residuals.begin());
  const EuclideanWeights scaling(problem_);
  Precondition(y, yp, residuals);
  // Nothing has been iterated yet, so only a failed preconditioner can make this a failure.
  return Verdict(true);
}

CorrectorResult KrylovMethod::DSLVK(double tolerance) {
  const auto& [state, options, work, vectors, functions, ilu] = problem_;
  const EuclideanWeights scaling(problem_);
  // GMRES works on the change times the weights. The division after it turns the result back into
  // the units of the unknowns, and must come while the same scaled weights are in force.
  std::ranges::transform(state.delta, vectors.weights, state.delta.begin(), std::multiplies{});
  Gmres gmres(state.y.size(), work.krylovLimits(), vectors.matrix);
  const KrylovResult result = gmres.Solve(*this, state.delta, tolerance);
  std::ranges::transform(state.delta, vectors.weights, state.delta.begin(), std::divides{});
  work.linearIterations += result.iterations;
  return Verdict(result.converged);
}

// v has length 1, so the point moves by one tolerance.
void KrylovMethod::DATV(std::span<const double> v, std::span<double> product, std::span<double> work) {
  const BdfState& state = problem_.state;
  const std::span<const double> weights = problem_.vectors.weights;
  // The two halves must not overlap, so the work array needs at least twice the length of v.
  const std::span<double> y = work.first(v.size());
  const std::span<double> yp = work.last(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double move = v[i] / weights[i];
    y[i] = state.y[i] + move;
    // y' follows y at the rate cj, so that one difference of residuals gives dF/dy + cj dF/dy'
    // times the move, with no division by an increment.
    yp[i] = state.yp[i] + state.work.cj * move;
  }
  ++state.work.residuals;
  EvalRes(state.system, state.work.time, y, yp, product);
  blas::Axpy(-1, problem_.vectors.residuals, product);
  Precondition(state.y, state.yp, product);
  // Puts the product into the same scaled units as v, undoing the division above.
  std::ranges::transform(product, weights, product.begin(), std::multiplies{});
}

// Works in place. If the solver sets up no preconditioner and the caller gives none, b stays as it
// is, which amounts to the identity.
void KrylovMethod::Precondition(std::span<double> y, std::span<double> yp, std::span<double> b) {
  const auto& [state, options, work, vectors, functions, ilu] = problem_;
  ++work.preconditionerSolves;
  if (options.setsUpPreconditioner) {
    DPSOLILU(vectors.weights, preconditionerReals(), vectors.pivots, b, ilu);
  } else if (functions.precondition && !functions.precondition(work.time, y, yp, work.cj, b)) {
    // DATV returns nothing, so this flag carries the failure past GMRES to Verdict.
    preconditionerFailed_ = true;
    std::ranges::fill(b, 0.0);  // at which GMRES stops
  }
}

CorrectorResult KrylovMethod::Verdict(bool converged) const {
  if (converged && !preconditionerFailed_) return std::nullopt;
  ++problem_.work.linearFailures;
  // Comes before lack of convergence, because the zeros put in for the failed solve make the
  // result of GMRES meaningless. A new matrix would not help here.
  if (preconditionerFailed_) return CorrectorFailure{DaeStatus::preconditionerSolveFailed, Remedy::none};
  return CorrectorFailure{DaeStatus::noLinearConvergence, Remedy::newMatrix};
}

}  // namespace qel
