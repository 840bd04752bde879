/*
 * Corrects a predicted step until the model's derivatives agree with it. Correct evaluates the
 * model at the prediction and hands over to Iterate, which repeats corfunc for Adams, or corchord
 * with a factored matrix otherwise, and judges the size of the changes. If an old matrix leads to
 * divergence, the prediction is evaluated again and jaclu makes a new one, once per call. The
 * parts work on shared vectors: savedDerivatives belongs to the latest evaluation, corrections
 * builds up over the iterations, and scratch is overwritten by nearly every stage.
 */
#include "runtime/solvers/ode/corrector.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/scope_exit.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/core/state_status.hpp"
#include "runtime/linalg/equilibration.hpp"
#include "runtime/linalg/sparse_lu.hpp"
#include "runtime/solvers/ode/error_weights.hpp"
#include "runtime/solvers/step_support.hpp"

namespace qel {
namespace {

constexpr int maxIterations = 3;
constexpr int maxMatrixAge = 20;        // steps
constexpr double maxMatrixDrift = 0.3;  // of h l[0], relative

double MatrixFactor(const LsodaWorkspace& work) { return work.history.step * work.coefficients().l[0]; }

bool MatrixIsStale(const LsodaWorkspace& work) {
  const StepperState& stepper = work.stepper;
  // needsMatrix is tested first, so the old factor is not used while a matrix is asked for. If h
  // l[0] grows from 0.1 to 0.14, the drift is 0.4 and the matrix is renewed.
  return stepper.needsMatrix || std::abs(MatrixFactor(work) / stepper.matrixFactor - 1) > maxMatrixDrift ||
         stepper.acceptedSteps >= stepper.matrixStep + maxMatrixAge;
}

// The derivatives, into the scratch vector, after unknown j has been moved.
void EvaluateColumn(LsodaWorkspace& work, std::span<double> y, int j) {
  GlobalSystem& system = work.system;
  // Under partial evaluation a disabled state leaves this copy untouched, so its column of
  // differences is 0.
  std::ranges::copy(work.savedDerivatives, work.scratch.begin());
  if (!UsesPartialColumns(system, y.size())) {
    CallFlag flag = CallFlag::locked;
    system.equations->ModelCalc(system, work.scratch, y, work.history.time, flag);
  } else if (IsStateEnabled(system, j)) {
    system.equations->ModelPartialCalc(system, work.scratch, y, work.history.time, j);
  }
}

// Fills the matrix with -factor J by forward differences.
void DifferenceJacobian(LsodaWorkspace& work, std::span<double> y, double factor) {
  const std::span<const double> f = work.savedDerivatives;
  const int n = static_cast<int>(y.size());
  // Keeps the rounding in f from swamping the column of an unknown that is near zero.
  double leastIncrement = 1000 * std::abs(work.history.step) * MachEps() * n * vmnorm(f, work.weights);
  // With all derivatives 0 there is no scale, and an unknown at 0 would get an increment of 0 to
  // divide by. A value of 1 moves it by the inverse of its weight instead.
  if (leastIncrement == 0) leastIncrement = 1;

  work.system.runFlags.SetJacobianRunning(true);
  const platform::ScopeExit done([&] { work.system.runFlags.SetJacobianRunning(false); });
  for (int j = 0; j < n; ++j) {
    const double value = y[j];
    const double increment = std::max(std::sqrt(MachEps()) * std::abs(value), leastIncrement / work.weights[j]);
    y[j] += increment;
    EvaluateColumn(work, y, j);
    // Puts back the saved value, as subtracting the increment could leave a rounding error.
    y[j] = value;
    // With a factor of 0.1, an increment of 1e-6 that raises a derivative by 3e-6 gives -0.3. On
    // the diagonal, jaclu makes that 0.7.
    for (int i = 0; i < n; ++i) work.scratch[i] = (work.scratch[i] - f[i]) * (-factor / increment);
    IncludeExpandedColumnToSparseMatrix(*work.matrix, work.scratch, j);
  }
}

// Makes and factors a new iteration matrix at y. False if it is singular.
bool jaclu(LsodaWorkspace& work, std::span<double> y) {
  SparseMatrix& matrix = *work.matrix;
  StepperState& stepper = work.stepper;
  const double factor = MatrixFactor(work);
  work.system.statistics.CountJacobianEvaluation();
  DifferenceJacobian(work, y, factor);

  // Must come before the identity is added and the matrix equilibrated: here it is still -factor
  // J, so the division gives the norm of J itself.
  stepper.jacobianNorm = MatrixNorm(matrix, work.weights, work.scratch) / std::abs(factor);
  stepper.needsMatrix = false;
  stepper.matrixFactor = factor;
  stepper.matrixStep = stepper.acceptedSteps;
  stepper.convergenceRate = StepperState::initialConvergenceRate;

  for (int i = 0; i < matrix.ncols; ++i) SetSparseMatrixElement(matrix, i, i, GetSparseMatrixElement(matrix, i, i) + 1);
  Equilibrate(work.switches, matrix);
  return FactorMatrix(matrix) == 0;
}

// Releases the unknown for good once its derivative is not 0.
bool StaysHeld(LsodaWorkspace& work, std::size_t i) {
  if (work.savedDerivatives[i] != 0) work.holds[i] = 0;
  return work.holds[i] != 0;
}

// Each of the two kernels makes one iteration, and returns the size of its change or nothing if that is not finite.

std::optional<double> corfunc(LsodaWorkspace& work, std::span<double> y) {
  const NordsieckHistory& z = work.history;
  const double l0 = work.coefficients().l[0];
  double change = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    // The correction is computed afresh from the latest derivatives, not added to the last one.
    // With h f = 0.3 and Z[1] = 0.2 it is 0.1, and l[0] = 0.5 moves y by 0.05 from Z[0].
    const double correction = StaysHeld(work, i) ? 0 : z.step * work.savedDerivatives[i] - z[1][i];
    const double difference = correction - work.corrections[i];
    if (IsBadNumber(difference)) return std::nullopt;
    change = std::max(change, std::abs(difference) * work.weights[i]);
    work.corrections[i] = correction;
    y[i] = z[0][i] + l0 * correction;
  }
  return change;
}

std::optional<double> corchord(LsodaWorkspace& work, std::span<double> y) {
  const NordsieckHistory& z = work.history;
  const std::span<double> change = work.scratch;
  for (std::size_t i = 0; i < y.size(); ++i) {
    // What is still missing from h f = Z[1] + e. Solving with the matrix, which approximates I - h
    // l[0] J, turns it into the change of e.
    change[i] = StaysHeld(work, i) ? 0 : z.step * work.savedDerivatives[i] - (z[1][i] + work.corrections[i]);
  }
  SolveEquilibrated(work.switches, *work.matrix, change);
  if (FirstBadNumber(change) != 0) return std::nullopt;

  const double l0 = work.coefficients().l[0];
  for (std::size_t i = 0; i < y.size(); ++i) {
    // The solution couples the unknowns, so a held one can get a change although its right-hand
    // side was 0; it is not applied.
    if (work.holds[i] == 0) work.corrections[i] += change[i];
    y[i] = z[0][i] + l0 * work.corrections[i];
  }
  return vmnorm(change, work.weights);
}

// Starts with the derivatives at the predicted point.
Convergence Iterate(LsodaWorkspace& work, const LsodaCall& call, double roundingLevel) {
  StepperState& stepper = work.stepper;
  const bool adams = stepper.method == Method::adams;
  // At order 2 with an error divisor of 4 this is 0.5. A change of 1.2 then passes at a
  // convergence rate of 0.2, since 1.2 * 0.3 = 0.36.
  const double tolerated = 0.5 * work.coefficients().errorDivisor / (work.history.order + 2);
  std::ranges::fill(work.corrections, 0.0);
  double previous = 0;
  double worstRate = 0;

  for (int iteration = 1;; ++iteration) {
    const std::optional<double> change = adams ? corfunc(work, call.y) : corchord(work, call.y);
    if (!change) return Convergence::notFinite;
    if (*change <= roundingLevel) return Convergence::converged;

    if (iteration > 1) {
      const double rate = std::min(*change / previous, 1024.0);
      worstRate = std::max(worstRate, rate);
      // A single good iteration lowers the remembered rate to no less than a fifth, so one lucky
      // ratio does not make the test too lenient.
      stepper.convergenceRate = std::max(0.2 * stepper.convergenceRate, rate);
    }
    // Adams always iterates twice, since the rate is its only measure of stiffness.
    if ((iteration > 1 || !adams) && *change * std::min(1.0, 1.5 * stepper.convergenceRate) <= tolerated) {
      // The iteration contracts by about h l[0] times the Lipschitz constant, so a rate of 0.2 at
      // h l[0] = 0.05 suggests 4.
      stepper.recentLipschitz = std::max(stepper.recentLipschitz, worstRate / std::abs(MatrixFactor(work)));
      if (stepper.recentLipschitz != 0) stepper.lipschitz = stepper.recentLipschitz;
      return Convergence::converged;
    }
    // A first change has nothing to be compared with. Later, 0.1 followed by 0.25 is given up at
    // once.
    if (iteration == maxIterations || (iteration > 1 && *change > 2 * previous)) return Convergence::diverged;
    previous = *change;
    evalfunc(work, call, work.savedDerivatives, call.y, work.history.time, CallFlag::locked);
  }
}

// The failed iteration has moved both y and the derivatives, so Correct calls this again before
// differencing: the quotients need the two to belong to the same point.
void EvaluateAtPrediction(LsodaWorkspace& work, const LsodaCall& call) {
  std::ranges::copy(work.history[0], call.y.begin());
  SetSolverEvaluating(work.switches);
  const platform::ScopeExit done([&] { ClearSolverEvaluating(work.switches); });
  evalfunc(work, call, work.savedDerivatives, call.y, work.history.time, CallFlag::locked);
}

}  // namespace

Convergence Correct(LsodaWorkspace& work, const LsodaCall& call, double roundingLevel) {
  EvaluateAtPrediction(work, call);
  if (work.stepper.method == Method::adams) return Iterate(work, call, roundingLevel);

  if (!MatrixIsStale(work)) {
    const Convergence outcome = Iterate(work, call, roundingLevel);
    // Only divergence is worth a new matrix; a value that is not finite goes straight back to the
    // caller.
    if (outcome != Convergence::diverged) return outcome;
    // The old matrix may be to blame.
    EvaluateAtPrediction(work, call);
  }
  const bool regular = jaclu(work, call.y);
  work.observers.Notify(&StepObserver::AfterNewMatrix, work.system, work, work.history.time);
  return regular ? Iterate(work, call, roundingLevel) : Convergence::diverged;
}

CallFlag evalfunc(LsodaWorkspace& work, const LsodaCall& call, std::span<double> derivatives, std::span<double> y,
                  double t, CallFlag flag) {
  GlobalSystem& system = work.system;
  // Only a recording evaluation reports the end of the interval, which nothing else would stop the solver at.
  const bool endsInterval = flag == CallFlag::recording && t >= call.intervalEnd;
  if (!call.minimalDisconHandling || endsInterval || flag == CallFlag::free || flag == CallFlag::perturbation) {
    system.equations->ModelCalc(system, derivatives, y, t, flag);
    return flag;
  }
  // The model gets a copy, so a state that it moves does not change the caller's y. The
  // derivatives must therefore not go to the scratch vector here.
  std::ranges::copy(y, work.scratch.begin());
  // Cleared just before the call, so that the flag tells of this evaluation alone.
  system.context.changes.ClearChangedFlag();
  CallFlag free = CallFlag::free;
  system.equations->ModelCalc(system, derivatives, work.scratch, t, free);
  if (flag != CallFlag::recording || !system.context.changes.GetChangedFlag()) return flag;
  system.discontinuity.messages.AddDisconMessage(DisconMessageType::unknownComponent, "none", 0);
  return CallFlag::discontinuity;
}

}  // namespace qel
