// The modified Newton iteration that solves F(t, y, y'predicted + cj (y - ypredicted)) = 0 in a BDF step. A solver
// supplies the residual, the norm and the linear algebra.
#pragma once

#include <optional>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/solvers/dae/bdf_history.hpp"

namespace qel {

// The iteration has converged when its remaining error is this many tolerances.
inline constexpr double correctorTolerance = 0.33;

// What a step works on. All of it is the storage of the solver or of its caller.
struct BdfState {
  GlobalSystem& system;
  const BdfWork& work;
  BdfHistory history;
  std::span<double> y;
  std::span<double> yp;
  std::span<double> delta;             // the residual, then the Newton change made of it; scratch after the corrector
  std::span<double> correction;        // y less its prediction; scratch while a matrix is made
  CallFlag report = CallFlag::locked;  // of the last evaluation
};

struct CorrectorFailure {
  enum class Remedy { newMatrix, shorterStep, none };  // the mildest that may help

  DaeStatus cause = DaeStatus::noConvergence;
  Remedy remedy = Remedy::newMatrix;
};

// Empty when all is well.
using CorrectorResult = std::optional<CorrectorFailure>;

// Moves y and the correction up to where y is not negative, if the norm of that move is within the corrector's
// tolerance. The scratch vector is overwritten.
bool ProjectToNonNegative(std::span<double> y, std::span<double> scratch, std::span<double> correction, auto norm) {
  for (std::size_t i = 0; i < y.size(); ++i) scratch[i] = y[i] < 0 ? y[i] : 0;
  if (norm(scratch) > correctorTolerance) return false;
  for (std::size_t i = 0; i < y.size(); ++i) {
    y[i] -= scratch[i];
    if (!correction.empty()) correction[i] -= scratch[i];
  }
  return true;
}

class BdfCorrector {
 public:
  struct Rules {
    bool nonNegative = false;
    bool keepsMatrix = true;                // false if there is nothing to set up
    bool negligibleInAnyIteration = false;  // else only the first change can end the iteration by being negligible
  };

  // Predicts and corrects, with a new matrix if the old one is too far off or does not converge. cj was previousCj in
  // the attempt before this one.
  CorrectorResult Correct(double previousCj);

 protected:
  BdfCorrector(BdfState& state, const Rules& rules) : state(state), work(state.work), rules_(rules) {}
  ~BdfCorrector() = default;

  // Applied to the residual, it makes up for the matrix having been made with another cj.
  double DriftFactor() const { return 2 / (1 + work.cj / work.matrixCj); }
  // Whether the change in delta is of no use.
  bool ChangeIsBad() const;

  BdfState& state;
  const BdfWork& work;

 private:
  // Into delta, at the work's time, with locked branches.
  virtual void EvaluateResidual(bool atPrediction) = 0;
  virtual double Norm(std::span<const double> v) const = 0;
  // At the prediction, whose residual is in delta.
  virtual CorrectorResult MakeMatrix() = 0;
  // Turns the residual in delta into the change that is to be subtracted from y.
  virtual CorrectorResult Solve() = 0;
  // The norm of a change that is not worth another iteration; y is the prediction.
  virtual double NegligibleChange() const { return 100 * work.roundoff * Norm(state.y); }
  // May refuse the solution that the iteration has converged to.
  virtual CorrectorResult Confirm() { return std::nullopt; }

  CorrectorResult Attempt();
  CorrectorResult Iterate(double negligible);

  Rules rules_;
};

}  // namespace qel
