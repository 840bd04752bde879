// The equations that the search for starting values solves, and the stages that it is made of.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "runtime/solvers/dae/dassl_kernels.hpp"

namespace qel {

// The first two are solved for their value, the others for their derivative.
enum class UnknownKind {
  freeState,  // its derivative is held at 0
  algebraic,
  lockedState,
  nonPropagating,  // a free state that influences nothing; decided anew with each matrix, and only in lock mode
};

// From this pseudo-time step on, the equations are the plain F(u) = 0.
inline constexpr double unlimitedPseudoStep = 1e30;

// A solution beyond this is not trusted.
inline constexpr double extremeValue = 1e10;

// Kept in a slot of the system, from one search to the next.
struct StartingValuesWorkspace {
  explicit StartingValuesWorkspace(std::size_t n = 0)
      : kinds(n), oldY(n), oldYp(n), residuals(n), weights(n), pseudoSteps(n), scratch(n), masked(n) {}

  bool lockMode = false;
  bool diagnosisMode = false;
  bool signedMode = false;
  bool hasZeroColumn = false;  // some unknown influences no equation
  double damping = 0.75;

  std::vector<UnknownKind> kinds;
  // The last accepted point. Both halves are kept, since an unknown may change its kind before it is needed.
  std::vector<double> oldY;
  std::vector<double> oldYp;
  std::vector<double> residuals;
  std::vector<double> weights;
  std::vector<double> pseudoSteps;  // of each unknown; 0 pins it
  std::vector<double> scratch;
  std::vector<bool> masked;  // its residual has been exactly 0 so far, and it is not moved
};

// One search.
struct StartingSystem {
  GlobalSystem& system;
  StartingValuesWorkspace& workspace;
  SparseMatrix& matrix;  // the factors of 1 / d - dF/du
  double t;
  std::span<double> y;
  std::span<double> yp;
  Tolerances tolerances;

  double pseudoStep = unlimitedPseudoStep;
  bool matrixIsStale = true;

  int size() const { return static_cast<int>(y.size()); }
  bool solvesForValue(std::size_t i) const { return workspace.kinds[i] <= UnknownKind::algebraic; }
  double& u(int i) const { return solvesForValue(i) ? y[i] : yp[i]; }
  double& uOld(int i) const { return solvesForValue(i) ? workspace.oldY[i] : workspace.oldYp[i]; }

  // Gives what the model reports.
  CallFlag Evaluate(CallFlag flag) const { return Evaluate(flag, workspace.residuals); }
  CallFlag Evaluate(CallFlag flag, std::span<double> residuals) const {
    system.implicitEquations->Residual(system, t, y, yp, residuals, flag);
    return flag;
  }

  void UpdateWeights() const {
    for (int i = 0; i < size(); ++i) workspace.weights[i] = tolerances.WeightOf(i, u(i));
  }

  void ZeroFreeDerivatives() const {
    for (int i = 0; i < size(); ++i) {
      if (workspace.kinds[i] == UnknownKind::freeState) yp[i] = 0;
    }
  }
};

// Makes the matrix by refined central differences, and shortens the pseudo-time step until it has full rank. If it
// never has, the matrix is stale afterwards.
void LinearizeStartingSystem(StartingSystem& start);

// Makes the matrix by forward differences from the workspace's residuals. It stays stale if it is singular.
void myjac(StartingSystem& start);

struct NewtonResult {
  enum class Outcome { failed, converged, alreadySolved } outcome;
  int iterations;
};

// Beyond this many iterations, one goes on only while it converges well.
inline int NewtonIterationLimit(const StartingSystem& start) { return std::max(5 * start.size(), 20); }

// One pseudo-time step from the last accepted point. If that may be the solution, it is tested first.
NewtonResult PseudoTransientNewton(StartingSystem& start, bool mayBeSolved);

// u shows that report and the last accepted point does not. Bisects until they are neighbours or the change is smooth.
void LocateDiscontinuity(const StartingSystem& start, CallFlag report);

}  // namespace qel
