// Newton's iteration for starting values, and locating a discontinuity on its way.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "runtime/linalg/solver_switches.hpp"
#include "runtime/linalg/sparse_lu.hpp"
#include "runtime/solvers/dae/bdf_corrector.hpp"
#include "runtime/solvers/dae/starting_system.hpp"

namespace qel {
namespace {

using Outcome = NewtonResult::Outcome;

// Above this rate a new matrix is asked for, and the iteration gets no extra turns beyond its
// limit.
constexpr double poorRate = 0.9;

// Solves (u - uOld) / d - F(u) = 0 for one pseudo-time step. f_ is the workspace's residual vector
// and serves twice in each iteration: it holds F after EvaluateResidual and the change of u after
// SolveForChange, so the order of the calls matters.
class Newton {
 public:
  explicit Newton(StartingSystem& start) : start_(start), workspace_(start.workspace), f_(workspace_.residuals) {}

  NewtonResult Run(bool mayBeSolved) {
    start_.UpdateWeights();
    uNorm_ = NormOf(&StartingSystem::uOld);
    const int limit = NewtonIterationLimit(start_);
    int iteration = 1;
    // With 10 unknowns the limit is 50; a rate below 0.9 lets the iteration go on to at most 1250.
    for (; iteration <= limit || (rate_ < poorRate && iteration < 25 * limit); ++iteration) {
      EvaluateResidual(iteration == 1);
      if (start_.system.discontinuity.TakePanicStepRequest()) break;
      // Asked before the first change, while f_ still holds the plain residuals of the last
      // accepted point.
      if (mayBeSolved && iteration == 1 && IsSolved()) return {Outcome::alreadySolved, iteration};
      if (const std::optional<Outcome> outcome = Iterate()) return {*outcome, iteration};
    }
    return {Outcome::failed, iteration};
  }

 private:
  // Takes a pointer to member, so that one loop serves both u and uOld. It overwrites the scratch
  // vector.
  double NormOf(double& (StartingSystem::*point)(int) const) {
    for (int i = 0; i < start_.size(); ++i) workspace_.scratch[i] = (start_.*point)(i);
    return ddanrm(workspace_.scratch, workspace_.weights);
  }

  double ValueUnknownsNorm(std::span<const double> v) const {
    return WeightedNorm(v, workspace_.weights, [this](std::size_t i) { return start_.solvesForValue(i); });
  }

  bool IsSolved() const { return ValueUnknownsNorm(f_) <= 1e5 * MachEps() * uNorm_ && !DriftsUnnoticed(); }

  // The residuals are measured against the size of the states, so that one that runs away at a steady rate seems to
  // come to rest. It must go on until its value is extreme, which is warned of.
  bool DriftsUnnoticed() const {
    constexpr double restingRate = 1e-9;
    bool drifts = false;
    for (int i = 0; i < start_.size(); ++i) {
      if (std::abs(start_.y[i]) > extremeValue) return false;
      drifts |= workspace_.kinds[i] == UnknownKind::freeState && std::abs(f_[i]) > restingRate;
    }
    return drifts;
  }

  double RoundingLevel() const { return 100 * MachEps() * uNorm_; }

  void EvaluateResidual(bool first) {
    SolverSwitches& switches = start_.system.context.Get<SolverSwitches>();
    start_.ZeroFreeDerivatives();
    if (first) SetSolverEvaluating(switches);
    evalfunc(start_.system, start_.t, start_.y, start_.yp, f_, CallFlag::locked);
    ClearSolverEvaluating(switches);
  }

  std::optional<Outcome> Iterate() {
    for (int i = 0; i < start_.size(); ++i) {
      // Once a residual differs from 0 the unknown may move, and it stays free until the masks are
      // set anew.
      if (f_[i] != 0) workspace_.masked[i] = false;
    }
    ++sinceMatrix_;
    if (start_.matrixIsStale) {
      // Must come before SolveForChange, since the differences start from the residuals in f_.
      myjac(start_);
      if (start_.matrixIsStale) return Outcome::failed;
      sinceMatrix_ = 1;
      ++matrices_;
    }
    if (!SolveForChange()) return Outcome::failed;
    for (int i = 0; i < start_.size(); ++i) {
      // The matrix is the derivative of (u - uOld) / d - F, so the solved change is subtracted.
      if (!workspace_.masked[i]) start_.u(i) -= workspace_.damping * f_[i];
    }
    // Dividing by the damping makes a cautious iteration look further from its goal: a norm of
    // 0.02 at damping 0.1 counts as 0.2.
    return Judge(ddanrm(f_, workspace_.weights) / workspace_.damping);
  }

  // It replaces the residuals.
  bool SolveForChange() {
    const std::span<const double> d = workspace_.pseudoSteps;
    // A pinned unknown gets 0 here and again after the solve, so it stays where it is.
    for (int i = 0; i < start_.size(); ++i) f_[i] = d[i] == 0 ? 0 : (start_.u(i) - start_.uOld(i)) / d[i] - f_[i];
    SolveFactored(start_.matrix, f_);
    for (int i = 0; i < start_.size(); ++i) {
      if (d[i] == 0) f_[i] = 0;
    }
    return FirstBadNumber(f_) == 0;
  }

  // Ends the iteration or lets it go on, from the mean rate at which the change has shrunk since
  // the last matrix.
  std::optional<Outcome> Judge(double change) {
    if (change <= RoundingLevel()) return Outcome::converged;
    if (sinceMatrix_ == 1) {
      reference_ = 1.5 * change;
      return std::nullopt;
    }
    // A first change of 2 makes the reference 3; if the third change is 0.12, the rate is (0.12 /
    // 3) to the power 1/2, or 0.2.
    rate_ = qel_pow_dd(change / reference_, 1.0 / (sinceMatrix_ - 1));
    if (matrices_ > 5 && rate_ > 0.99) return Outcome::failed;
    if (rate_ > poorRate || NewMatrixPays()) start_.matrixIsStale = true;
    uNorm_ = NormOf(&StartingSystem::u);
    // The changes still to come add up to about change * rate / (1 - rate), which must be within
    // the tolerance; at a rate of 0.5 that is the change itself.
    if (rate_ < 1 && rate_ * change <= correctorTolerance * (1 - rate_)) return Outcome::converged;
    return std::nullopt;
  }

  // A matrix costs an evaluation for each unknown; the present rate may cost more.
  bool NewMatrixPays() const {
    if (sinceMatrix_ <= 5 || rate_ <= 0.8) return false;
    // The quotient of logarithms is the number of iterations from the reference down to rounding
    // level. For a ratio of 1e-12 and a rate of 0.85 it is about 170, so 136 is the bound, and 100
    // unknowns after 6 iterations justify a matrix.
    return start_.size() + sinceMatrix_ < 0.8 * std::log(RoundingLevel() / reference_) / std::log(rate_);
  }

  StartingSystem& start_;
  StartingValuesWorkspace& workspace_;
  std::span<double> f_;
  double uNorm_ = 0;
  double reference_ = 0;  // that the rate is measured from
  double rate_ = 0;
  int sinceMatrix_ = 0;  // iterations
  int matrices_ = 0;
};

}  // namespace

NewtonResult PseudoTransientNewton(StartingSystem& start, bool mayBeSolved) { return Newton(start).Run(mayBeSolved); }

void LocateDiscontinuity(const StartingSystem& start, CallFlag report) {
  std::vector<double> y(start.y.begin(), start.y.end());
  std::vector<double> yp(start.yp.begin(), start.yp.end());
  // The copy shares the workspace but needs its own y and yp; otherwise each midpoint would move
  // the end of the bracket that start.u holds.
  StartingSystem trial = start;
  trial.y = y;
  trial.yp = yp;

  // Minimal handling has let the branches run free.
  if (start.system.Get<MinimalDisconHandling>().on) {
    for (int i = 0; i < start.size(); ++i) trial.u(i) = start.uOld(i);
    trial.Evaluate(CallFlag::free);
  }

  while (report != CallFlag::smoothDiscontinuity) {
    bool between = false;
    for (int i = 0; i < start.size(); ++i) {
      trial.u(i) = (start.uOld(i) + start.u(i)) / 2;
      // Stays false once every midpoint has rounded to one of its ends, which means that the two
      // points are neighbours.
      between |= std::min(start.uOld(i), start.u(i)) < trial.u(i) && trial.u(i) < std::max(start.uOld(i), start.u(i));
    }
    report = trial.Evaluate(CallFlag::recording);
    if (!between || report == CallFlag::smoothDiscontinuity) return;
    // A plain recording report moves the accepted end up, any other moves u down. Between 0 and 8
    // the midpoint is 4; without a discontinuity there, the next one is 6. This also shifts the
    // last accepted point in the workspace.
    for (int i = 0; i < start.size(); ++i) (report == CallFlag::recording ? start.uOld(i) : start.u(i)) = trial.u(i);
  }
}

}  // namespace qel
