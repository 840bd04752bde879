/*
 * Supplies the numerical parts of a DASSL step: weights and norms, residual calls, and the
 * iteration matrix. ddajac forms the matrix by differences and factors it, and ddaslv solves with
 * what it left, in the sparse matrix or in the band and pivots of the work arrays, so a solve
 * needs an earlier ddajac with the same matrix type. ddaini uses them for one backward Euler step
 * that turns rough starting values into a consistent point.
 */
#include "runtime/solvers/dae/dassl_kernels.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scope_exit.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/linalg/blas.hpp"
#include "runtime/linalg/solver_switches.hpp"
#include "runtime/linalg/sparse_lu.hpp"
#include "runtime/solvers/analysis/implicit_linearisation.hpp"
#include "runtime/solvers/dae/bdf_corrector.hpp"

namespace qel {
namespace {

double IncrementSize(const DifferencePoint& point, std::span<const double> weights, int unknown) {
  // The weight keeps the increment from vanishing where the scale is 0. With a machine epsilon of
  // 2.2e-16 and a scale of 2 it is about 3e-8.
  return std::sqrt(MachEps()) * std::max(point.Scale(unknown), std::abs(weights[unknown]));
}

bool MakeFullMatrix(GlobalSystem& system, SparseMatrix& a, const DifferencePoint& point,
                    std::span<const double> weights, std::span<double> column) {
  for (int j = 0; j < a.ncols; ++j) {
    DifferenceMatrixColumn(system, point, j, IncrementSize(point, weights, j), column);
    IncludeExpandedColumnToSparseMatrix(a, column, j);
  }
  // An increment may have been lost to rounding; the linearisation tries larger ones.
  return FactorMatrix(a) == 0 || IterationMatrixByColumns(system, a, {point.t, point.y, point.yp}, point.cj) == 0;
}

bool MakeBandMatrix(GlobalSystem& system, const DifferencePoint& point, std::span<const double> weights,
                    std::span<double> scratch, const DasslWork& work) {
  const BandMatrix band = work.BandOver(work.band, point.y.size());
  // The reals behind the matrix's own serve as differencing space, which CheckFirstCall has
  // counted in.
  DifferenceBandMatrix(
      point, band, work.band.subspan(work.matrixLength), scratch,
      [&](int unknown) { return IncrementSize(point, weights, unknown); },
      [&](std::span<double> residuals) {
        CallFlag flag = CallFlag::locked;
        system.implicitEquations->Residual(system, point.t, point.y, point.yp, residuals, flag);
      });
  return DGBFA(band, work.pivots) == 0;
}

// Only singular lets ddaini try again with a shorter step.
enum class EulerOutcome { converged, singular, failed };

// A damped Newton iteration, carried on until rounding stops it. The point's residuals are those in delta.
EulerOutcome SolveBackwardEuler(GlobalSystem& system, SparseMatrix& a, const DifferencePoint& point,
                                std::span<double> weights, std::span<double> delta, const DasslWork& work,
                                const Tolerances& tolerances) {
  constexpr int maxIterations = 100;
  constexpr int iterationsPerMatrix = 5;
  constexpr double damping = 0.75;

  std::vector<double> scratch(delta.size());
  // Too large to be matched, so convergence takes at least two iterations even from an exact
  // start: there the changes are 0 and 0, and the second is no smaller than the first.
  double previousChange = 1e60;
  for (int iteration = 0; iteration < maxIterations; ++iteration) {
    CallFlag flag = CallFlag::locked;
    system.implicitEquations->Residual(system, point.t, point.y, point.yp, delta, flag);
    if (system.discontinuity.TakePanicStepRequest()) return EulerOutcome::failed;
    ddawts(tolerances, point.y, weights);
    // A matrix lasts for 5 iterations, so 100 iterations use up to 20. It differences against the
    // residuals in delta, so it must be made before delta is scaled and solved for.
    if (iteration % iterationsPerMatrix == 0) {
      ++work.matrices;
      if (!ddajac(system, a, point, weights, scratch, work)) return EulerOutcome::singular;
    }
    blas::Scale(damping, delta);
    ddaslv(a, delta, work);
    // Tested before the update, so that y and y' do not take in a bad number.
    if (FirstBadNumber(delta) != 0 || IsBadNumber(point.cj)) return EulerOutcome::failed;
    blas::Axpy(-1, delta, point.y);
    // With cj = 1 / step this keeps y = start + step * y'. For a step of 0.1 a delta of 0.02
    // lowers y by 0.02 and y' by 0.2.
    blas::Axpy(-point.cj, delta, point.yp);

    const double change = ddanrm(delta, weights);
    if (change <= 100 * MachEps() * ddanrm(point.y, weights) && change >= previousChange)
      return EulerOutcome::converged;
    previousChange = change;
  }
  return EulerOutcome::failed;
}

}  // namespace

void ddawts(const Tolerances& tolerances, std::span<const double> y, std::span<double> weights) {
  for (std::size_t i = 0; i < y.size(); ++i) weights[i] = tolerances.WeightOf(i, y[i]);
}

double ddanrm(std::span<const double> v, std::span<const double> weights) { return MaskedNorm(v, weights, {}); }

double MaskedNorm(std::span<const double> v, std::span<const double> weights, std::span<const int> mask) {
  return WeightedNorm(v, weights, [mask](std::size_t i) { return mask.empty() || mask[i] == 0; });
}

CallFlag evalfunc(GlobalSystem& system, double t, std::span<double> y, std::span<double> yp,
                  std::span<double> residuals, CallFlag flag) {
  MinimalDisconHandling& minimal = system.Get<MinimalDisconHandling>();
  if (!minimal.on || flag == CallFlag::free || flag == CallFlag::perturbation) {
    system.implicitEquations->Residual(system, t, y, yp, residuals, flag);
    return flag;
  }
  // The model gets a copy, so whatever it changes there does not reach the caller's y. Clearing
  // the flag first makes it tell of this call alone, and only a recording call turns a change into
  // a discontinuity.
  minimal.unknowns.assign(y.begin(), y.end());
  system.context.changes.ClearChangedFlag();
  CallFlag free = CallFlag::free;
  system.implicitEquations->Residual(system, t, minimal.unknowns, yp, residuals, free);
  return flag == CallFlag::recording && system.context.changes.GetChangedFlag() ? CallFlag::discontinuity : flag;
}

bool ddajac(GlobalSystem& system, SparseMatrix& a, const DifferencePoint& point, std::span<const double> weights,
            std::span<double> scratch, const DasslWork& work) {
  ClearSparseMatrix(a);
  system.statistics.CountJacobianEvaluation();
  system.runFlags.SetJacobianRunning(true);
  const platform::ScopeExit finish([&] { system.runFlags.SetJacobianRunning(false); });
  switch (work.matrixType) {
    case MatrixType::differencedFull:
      return MakeFullMatrix(system, a, point, weights, scratch);
    case MatrixType::differencedBand:
      return MakeBandMatrix(system, point, weights, scratch, work);
    case MatrixType::none:
      // ddaslv does nothing for this type either, so the right-hand side comes back as it went in.
      return true;
    default:
      SystemExit(1);
  }
}

void ddaslv(const SparseMatrix& a, std::span<double> v, const DasslWork& work) {
  // Relies on the order of MatrixType: full kinds below none, band kinds above.
  if (work.matrixType < MatrixType::none) SolveFactored(a, v);
  if (work.matrixType > MatrixType::none) DGBSL(work.BandOver(work.band, v.size()), work.pivots, v);
}

DaeStatus ddaini(GlobalSystem& system, SparseMatrix& a, double t, std::span<const double> y, std::span<const double> yp,
                 std::span<double> yOut, std::span<double> ypOut, double& step, std::span<double> weights,
                 std::span<double> residuals, const DasslWork& work, double minStep, bool nonNegative,
                 const Tolerances& tolerances) {
  constexpr int maxSingularMatrices = 3;
  const auto reset = [&] {
    std::ranges::copy(y, yOut.begin());
    std::ranges::copy(yp, ypOut.begin());
  };
  const auto norm = [&](std::span<const double> v) { return ddanrm(v, weights); };

  reset();
  for (int attempt = 1;; ++attempt) {
    // The prediction y + step * y' already meets the backward Euler relation that each correction
    // keeps.
    blas::Axpy(step, ypOut, yOut);
    const DifferencePoint point{t + step, yOut, ypOut, residuals, 1 / step, step};
    const EulerOutcome outcome = SolveBackwardEuler(system, a, point, weights, residuals, work, tolerances);
    if (outcome == EulerOutcome::converged && (!nonNegative || ProjectToNonNegative(yOut, residuals, {}, norm))) {
      return DaeStatus::stepTaken;
    }
    reset();
    // A failed projection ends here too, with the outcome converged, and is not tried again.
    if (outcome != EulerOutcome::singular) return DaeStatus::noInitialValues;
    // A first step of 0.08 is tried as 0.08, 0.04 and 0.02. A third singular matrix gives up with
    // 0.01 left in step, which is the caller's variable.
    step /= 2;
    if (attempt == maxSingularMatrices || std::abs(step) < minStep) return DaeStatus::noInitialValues;
  }
}

}  // namespace qel
