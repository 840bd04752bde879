#include "runtime/solvers/dae/daskr/initial_values.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/linalg/blas.hpp"

namespace qel {
namespace {

constexpr double stepCut = 0.1;              // from one try to the next
constexpr double maxRate = 0.8;              // that counts as converging
constexpr double maxRelativeChange = 0.4;    // in one Newton step, of an unknown that must not reach zero
constexpr double sufficientDecrease = 1e-4;  // of what the slope promises

enum class Progress { converged, slow, failed, hopeless };

Progress ProgressAfter(CorrectorFailure failure) {
  return failure.remedy == CorrectorFailure::Remedy::none ? Progress::hopeless : Progress::failed;
}

bool HasAllowedSign(double value, int code) {
  if (value == 0) return std::abs(code) != 2;
  return code == 0 || (value > 0) == (code > 0);
}

struct Violation {
  int unknown;  // from 1
  double cut;   // that the step is to be multiplied by
};

std::optional<Violation> DCNSTR(std::span<const double> y, std::span<const double> trial, std::span<const int> signs) {
  if (const int unknown = DCNST0(trial, signs); unknown != 0) return Violation{unknown, 0.6};
  double largest = 0;
  int unknown = 0;
  for (int i = 0; i < std::ssize(signs); ++i) {
    if (std::abs(signs[i]) != 2) continue;
    if (const double change = std::abs((trial[i] - y[i]) / y[i]); change > largest) {
      largest = change;
      unknown = i + 1;
    }
  }
  if (largest < maxRelativeChange) return std::nullopt;
  return Violation{unknown, 0.9 * maxRelativeChange / largest};
}

// Progress is measured by the norm of the estimated Newton change, not by that of the residual, whose scale is the
// model's own.
//
// The same stages serve both linear methods. With the Krylov method, DDASID, DNSID, DLINSD and DFNRMD are the stages
// DDASIK, DNSIK, DLINSK and DFNRMK.
class Newton {
 public:
  Newton(const DaskrProblem& problem, LinearMethod& method, double timeScale)
      : options_(problem.options),
        work_(problem.work),
        vectors_(problem.vectors),
        state_(problem.state),
        method_(method),
        timeScale_(timeScale) {
    WorkArray spare(options_.krylov ? vectors_.matrix : vectors_.phi.subspan(2 * state_.y.size()));
    trialY_ = spare.Take(state_.y.size());
    trialYp_ = spare.Take(state_.y.size());
  }

  // Into delta.
  void EvaluateResidual(CallFlag flag = CallFlag::locked) {
    ++work_.residuals;
    EvalRes(state_.system, work_.time, state_.y, state_.yp, state_.delta, flag);
  }

  // One try from the residual in delta, with the work's cj, and a new matrix for as long as it is merely slow.
  Progress DDASID(bool keepPreconditioner) {
    const bool setsUp = !options_.krylov || options_.setsUpPreconditioner;
    for (int matrices = 0;; EvaluateResidual()) {
      if (setsUp && !std::exchange(keepPreconditioner, false)) {
        ++matrices;
        ++work_.matrices;
        if (const CorrectorResult failure = method_.SetUp()) return ProgressAfter(*failure);
      }
      const Progress progress = DNSID();
      if (progress != Progress::slow || !setsUp || matrices >= work_.initialMatrices) return progress;
    }
  }

 private:
  // The iteration with one matrix, from the residual in delta.
  Progress DNSID() {
    const double tolerance = work_.initialTolerance * work_.newtonTolerance;
    if (const CorrectorResult failure = DFNRMD(state_.y, state_.yp, state_.delta)) return ProgressAfter(*failure);
    const double firstNorm = norm_;
    double rate = 1;
    for (int iteration = 0; !(norm_ <= tolerance); ++iteration) {
      if (iteration == work_.initialIterations) {
        return rate <= maxRate || (options_.krylov && norm_ <= 0.1 * firstNorm) ? Progress::slow : Progress::failed;
      }
      ++work_.newtonIterations;
      if (const CorrectorResult failure = method_.Refine(tolerance)) {
        const Progress progress = ProgressAfter(*failure);
        return progress == Progress::failed && iteration >= 2 && rate < 1 ? Progress::slow : progress;
      }
      const double length = DDWNRM(state_.delta, vectors_.weights);
      if (length == 0) break;
      const double normBefore = norm_;
      if (const std::optional<Progress> end = DLINSD(length)) return *end;
      rate = norm_ / normBefore;
    }
    return Progress::converged;
  }

  // Turns the residual at that point into the estimated change, and takes its norm.
  CorrectorResult DFNRMD(std::span<double> y, std::span<double> yp, std::span<double> residuals) {
    const CorrectorResult failure = method_.Estimate(y, yp, residuals);
    // With no algebraic unknown, what counts is how far the error in y' would carry y over the whole integration.
    const double scale = timeScale_ * std::abs(work_.cj);
    norm_ = DDWNRM(residuals, vectors_.weights) * (scale > 0 ? scale : 1);
    return failure;
  }

  // Moves along the change in delta, halving it until the norm falls enough. Nothing when it has moved.
  std::optional<Progress> DLINSD(double length) {
    if (IsBadNumber(length)) return Progress::failed;
    Trace("PNRM= %g.\n\n", length);
    const double allowed = CutToConstraints(length);
    if (allowed == 0) return Progress::failed;

    const double merit = norm_ * norm_ / 2;
    const double slope = -2 * merit * (allowed / length);
    const double leastFraction = work_.leastInitialStep / allowed;
    if (!work_.lineSearchOff) Trace("Min. Lambda= %g.\n\n", leastFraction);
    for (double fraction = 1;; fraction /= 2) {
      DYYPNW(fraction);
      ++work_.residuals;
      EvalRes(state_.system, work_.time, trialY_, trialYp_, state_.correction);
      if (const CorrectorResult failure = DFNRMD(trialY_, trialYp_, state_.correction)) return ProgressAfter(*failure);
      if (work_.lineSearchOff) break;
      const double trialMerit = norm_ * norm_ / 2;
      Trace("Lambda= %g.\n\n", fraction);
      Trace("||F1||= %g,\t ||F1new||=%g.\n\n", merit, trialMerit);
      if (trialMerit <= merit + sufficientDecrease * slope * fraction) break;
      if (fraction < leastFraction) return Progress::failed;
    }
    AcceptTrial();
    return std::nullopt;
  }

  // Shortens the change until the constraints allow it. Gives its new length, or 0 if too little is left.
  double CutToConstraints(double length) {
    for (;;) {
      DYYPNW(1);
      const std::optional<Violation> violation = DCNSTR(state_.y, trialY_, vectors_.signs);
      if (!violation) return length;
      blas::Scale(violation->cut, state_.delta);
      length *= violation->cut;
      if (work_.printLevel >= 2) {
        MessageFprintf(stderr, "\n\nConstraint violation In Linesearch algorithm for IC calculation\n\n");
        MessageFprintf(stderr, "PNRM= %g, Index=%d.\n\n", length, violation->unknown);
      }
      if (length <= work_.leastInitialStep) return 0;
    }
  }

  // The trial point at that fraction of the change.
  void DYYPNW(double fraction) {
    const bool byRole = options_.initialValues == InitialValues::fromDifferentialUnknowns;
    for (std::size_t i = 0; i < trialY_.size(); ++i) {
      const double change = fraction * state_.delta[i];
      const bool differential = byRole && vectors_.roles[i] == UnknownRole::differential;
      trialY_[i] = differential ? state_.y[i] : state_.y[i] - change;
      trialYp_[i] = differential ? state_.yp[i] - work_.cj * change : state_.yp[i];
    }
  }

  void AcceptTrial() {
    std::ranges::copy(trialY_, state_.y.begin());
    std::ranges::copy(trialYp_, state_.yp.begin());
    std::ranges::copy(state_.correction, state_.delta.begin());
    if (work_.printLevel < 1) return;
    MessageFprintf(stderr, "\n\nLeaving Linesearch algorithm \n\n");
    MessageFprintf(stderr, "with FNRM=%g.\n\n", norm_);
  }

  void Trace(const char* format, auto... values) const {
    if (work_.printLevel < 2) return;
    MessageFprintf(stderr, "\n\nIn Linesearch algorithm for IC calculation\n\n");
    MessageFprintf(stderr, format, values...);
  }

  const DaskrOptions& options_;
  const DaskrWork& work_;
  const DaskrVectors& vectors_;
  BdfState& state_;
  LinearMethod& method_;
  double timeScale_;
  std::span<double> trialY_;
  std::span<double> trialYp_;
  double norm_ = 0;  // at the last point evaluated
};

}  // namespace

int DCNST0(std::span<const double> y, std::span<const int> signs) {
  for (int i = 0; i < std::ssize(signs); ++i) {
    if (!HasAllowedSign(y[i], signs[i])) return i + 1;
  }
  return 0;
}

bool DDASIC(const DaskrProblem& problem, LinearMethod& method, double timeScale, InitialPass pass) {
  const auto& [state, options, work, vectors, functions, ilu] = problem;
  Newton newton(problem, method, timeScale);
  // The components choose their branches once, at the caller's point, and may move it. Every try is from there.
  newton.EvaluateResidual(pass == InitialPass::first ? CallFlag::free : CallFlag::locked);
  std::ranges::copy(state.y, state.history[0].begin());
  std::ranges::copy(state.yp, state.history[1].begin());

  const bool stepMatters = options.initialValues == InitialValues::fromDifferentialUnknowns;
  for (int tries = 1;; ++tries) {
    work.cj = stepMatters ? 1 / work.step : 0;
    const Progress progress = newton.DDASID(tries == 1 && pass == InitialPass::second && options.krylov);
    if (progress == Progress::converged) return true;
    ++work.correctorFailures;
    if (progress == Progress::hopeless || !stepMatters || tries == work.initialTries) return false;
    work.step *= stepCut;
    if (progress != Progress::slow) {
      std::ranges::copy(state.history[0], state.y.begin());
      std::ranges::copy(state.history[1], state.yp.begin());
    }
    newton.EvaluateResidual();
  }
}

}  // namespace qel
