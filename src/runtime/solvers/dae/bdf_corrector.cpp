/*
 * Predicts y and y' from the history, then corrects them by repeated linear solves with an
 * iteration matrix that is reused for as long as it serves. Correct decides on the matrix, Attempt
 * makes one prediction and iterates from it, and Iterate judges convergence by the measured rate.
 * The matrix status, its cj and the convergence factor live in the work, so they carry over from
 * step to step.
 */
#include "runtime/solvers/dae/bdf_corrector.hpp"

#include <algorithm>

#include "runtime/core/numbers.hpp"
#include "runtime/linalg/blas.hpp"

namespace qel {
namespace {

constexpr int maxIterations = 4;
constexpr double maxRate = 0.9;

// Until a rate has been measured, only a very small change counts as convergence.
constexpr double unknownConvergenceFactor = 100;

// A matrix made with another cj slows the iteration down to this rate at worst.
constexpr double driftRate = 0.25;
// This is 0.75 / 1.25 = 0.6, so a matrix is kept while cj is between 0.6 and about 1.67 times the
// one it was made with.
constexpr double leastCjRatio = (1 - driftRate) / (1 + driftRate);

using Remedy = CorrectorFailure::Remedy;

}  // namespace

CorrectorResult BdfCorrector::Correct(double previousCj) {
  if (rules_.keepsMatrix) {
    const double ratio = work.cj / work.matrixCj;
    if (ratio < leastCjRatio || ratio > 1 / leastCjRatio) work.matrixStatus = MatrixStatus::stale;
    if (work.cj != previousCj) work.convergenceFactor = unknownConvergenceFactor;
  } else {
    if (work.matrixStatus == MatrixStatus::stale) work.convergenceFactor = unknownConvergenceFactor;
    // Not stale, so Attempt makes no matrix, and not old, so a failure is not retried below.
    work.matrixStatus = MatrixStatus::fresh;
  }

  CorrectorResult failure = Attempt();
  // A matrix made in this very attempt would come out the same again, so only an old one is
  // replaced. The second Attempt predicts afresh, as the first may have changed y and y'.
  if (failure && failure->remedy == Remedy::newMatrix && work.matrixStatus == MatrixStatus::old) {
    work.matrixStatus = MatrixStatus::stale;
    failure = Attempt();
  }
  work.matrixStatus = MatrixStatus::old;

  if (!failure) failure = Confirm();
  if (failure || !rules_.nonNegative) return failure;
  const auto norm = [this](std::span<const double> v) { return Norm(v); };
  if (ProjectToNonNegative(state.y, state.delta, state.correction, norm)) return std::nullopt;
  return CorrectorFailure{.remedy = Remedy::shorterStep};
}

bool BdfCorrector::ChangeIsBad() const { return FirstBadNumber(state.delta) != 0 || IsBadNumber(work.cj); }

CorrectorResult BdfCorrector::Attempt() {
  state.history.Predict(state.y, state.yp);
  const double negligible = NegligibleChange();
  ++work.residuals;
  EvaluateResidual(true);
  if (work.matrixStatus == MatrixStatus::stale) {
    ++work.matrices;
    work.matrixStatus = MatrixStatus::fresh;
    work.matrixCj = work.cj;
    work.convergenceFactor = unknownConvergenceFactor;
    if (const CorrectorResult failure = MakeMatrix()) return failure;
  }
  return Iterate(negligible);
}

CorrectorResult BdfCorrector::Iterate(double negligible) {
  std::ranges::fill(state.correction, 0.0);
  double firstChange = 0;
  for (int iteration = 0;;) {
    if (const CorrectorResult failure = Solve()) return failure;
    blas::Axpy(-1, state.delta, state.y);
    blas::Axpy(-1, state.delta, state.correction);
    blas::Axpy(-work.cj, state.delta, state.yp);

    const double change = Norm(state.delta);
    if (change <= negligible && (iteration == 0 || rules_.negligibleInAnyIteration)) return std::nullopt;
    if (iteration == 0) {
      firstChange = change;
    } else {
      // The mean rate per iteration since the first change. If changes fall from 0.1 to 0.001 in
      // two iterations, it is 0.01^(1/2) = 0.1, and the factor 0.1 / 0.9 sums the changes still to
      // come as a geometric series.
      const double rate = qel_pow_dd(change / firstChange, 1.0 / iteration);
      if (rate > maxRate) return CorrectorFailure{};
      work.convergenceFactor = rate / (1 - rate);
    }
    if (work.convergenceFactor * change <= correctorTolerance) return std::nullopt;
    if (++iteration == maxIterations) return CorrectorFailure{};
    ++work.residuals;
    EvaluateResidual(false);
  }
}

}  // namespace qel
