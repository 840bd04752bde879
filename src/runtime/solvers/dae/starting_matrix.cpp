// The difference matrix of the equations for starting values.
#include <algorithm>
#include <cmath>

#include "platform/scope_exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/state_status.hpp"
#include "runtime/core/titles.hpp"
#include "runtime/linalg/dense_lu.hpp"
#include "runtime/linalg/solver_switches.hpp"
#include "runtime/linalg/sparse_lu.hpp"
#include "runtime/solvers/analysis/difference_column.hpp"
#include "runtime/solvers/analysis/elimination.hpp"
#include "runtime/solvers/analysis/implicit_linearisation.hpp"
#include "runtime/solvers/dae/starting_system.hpp"
#include "runtime/solvers/step_support.hpp"

namespace qel {
namespace {

// Gives the d whose reciprocal goes on the diagonal for unknown j, with 0 meaning that the unknown
// is pinned. Outside signed mode, and unless their column is zero, algebraic and locked unknowns
// get the unlimited step, so that pseudo-time slows down the free states alone.
double PseudoStepOf(const StartingSystem& start, int j, bool zeroColumn) {
  const UnknownKind kind = start.workspace.kinds[j];
  const double h = start.pseudoStep;
  // A zero column would make the matrix singular; h / 2 puts 2 / h on its diagonal, for example
  // 0.002 for h = 1000.
  if (zeroColumn) return kind == UnknownKind::nonPropagating ? 0 : h / 2;
  if (kind == UnknownKind::freeState) return h;
  if (!start.workspace.signedMode) return unlimitedPseudoStep;
  // The sign follows the entry, so that the added term cannot cancel it: with -3 on the diagonal
  // and h = 0.5 the sum is -3 - 2 = -5, not -1.
  return GetSparseMatrixElement(start.matrix, j, j) < 0 ? -h : h;
}

// Needs all columns in place. The scan for zero columns comes before the diagonal is changed, as
// the added terms would hide them.
void AddPseudoTimeDiagonal(const StartingSystem& start) {
  std::vector<bool> zeroColumn(start.size(), true);
  ForEachEntry(start.matrix, [&](int, int column, double value) {
    if (value != 0) zeroColumn[column] = false;
  });
  // LockIfVerySlow reads this to decide whether locking could help a slow search.
  start.workspace.hasZeroColumn = std::ranges::count(zeroColumn, true) != 0;

  for (int j = 0; j < start.size(); ++j) {
    const double d = start.workspace.pseudoSteps[j] = PseudoStepOf(start, j, zeroColumn[j]);
    // At the unlimited step the matrix stays plain -dF/du, so a zero column leaves it singular.
    // The pseudoSteps entry is still set, because the Newton solve divides by it.
    if (start.pseudoStep >= unlimitedPseudoStep) continue;
    // A pinned unknown influences no other, so that any diagonal will do. An infinite one would ruin the condition.
    SetSparseMatrixElement(start.matrix, j, j, GetSparseMatrixElement(start.matrix, j, j) + (d == 0 ? 1 : 1 / d));
  }
}

// fillColumn(j) puts -dF/du of that unknown, as its kind now is, into the scratch vector.
void BuildMatrix(const StartingSystem& start, auto fillColumn) {
  StartingValuesWorkspace& workspace = start.workspace;
  for (int j = 0; j < start.size(); ++j) {
    UnknownKind& kind = workspace.kinds[j];
    // The decision made for the last matrix is undone first, so that an unknown that has gained
    // influence since then is free again.
    if (kind == UnknownKind::nonPropagating) kind = UnknownKind::freeState;
    fillColumn(j);
    if (workspace.lockMode && kind == UnknownKind::freeState && IsZeroVector(workspace.scratch)) {
      kind = UnknownKind::nonPropagating;
      // The kind decides whether the column is taken by value or by derivative, so it must be
      // filled anew after the change.
      fillColumn(j);
    }
    IncludeExpandedColumnToSparseMatrix(start.matrix, workspace.scratch, j);
  }
  AddPseudoTimeDiagonal(start);
}

// The worse the condition, the less a Newton step is trusted: from 0.75 at 1e-5 down to 0.1 at 1e-7.
void SetNewtonDamping(StartingValuesWorkspace& workspace, double rcond) {
  // An rcond of 1e-6 gives (-6 + 7) * 0.325 + 0.1 = 0.425; the middle formula meets both constant
  // ends without a jump.
  workspace.damping = rcond < 1e-7 ? 0.1 : rcond > 1e-5 ? 0.75 : (std::log10(rcond) + 7) * 0.325 + 0.1;
}

// Replaces the matrix by its factors. If that fails, the matrix is marked stale and the damping
// keeps its former value.
void Factor(StartingSystem& start) {
  SparseMatrix& a = start.matrix;
  const std::span<double> scratch = start.workspace.scratch;
  const auto [rcond, info] =
      a.isSparse() ? SparseConditionEstimate(a, scratch) : LUCondition(a.dense, a.pivots, scratch);
  start.matrixIsStale = info != 0;
  if (info == 0) SetNewtonDamping(start.workspace, rcond);
}

// By central differences. The Jacobians are made once, and serve for every trial of the step and of the kinds.

void AssembleStartingMatrix(const StartingSystem& start, const StartingJacobians& jacobians) {
  BuildMatrix(start, [&](int j) {
    // Chosen at each call, so that when BuildMatrix changes a kind and asks again, the column
    // comes from the other Jacobian.
    const SparseMatrix& source = start.solvesForValue(j) ? *jacobians.byValue : *jacobians.byDerivative;
    for (int i = 0; i < start.size(); ++i) start.workspace.scratch[i] = GetSparseMatrixElement(source, i, j);
  });
}

// Uses up the matrix: SparseRank works in place, so whoever wants to factor it must assemble it
// again.
int JacobianRank(const StartingSystem& start, const StartingJacobians& jacobians) {
  AssembleStartingMatrix(start, jacobians);
  return SparseRank(start.matrix);
}

// How many unknowns had the kind in question, and whether changing one of them raised the rank.
struct KindTrials {
  int tried = 0;
  bool helped = false;
};

// Gives each unknown of one kind the other in turn, and tells where that raises the rank.
KindTrials TryKindChanges(const StartingSystem& start, const StartingJacobians& jacobians, int rank, UnknownKind from,
                          UnknownKind to, const char* verb) {
  KindTrials trials;
  for (int i = 0; i < start.size(); ++i) {
    UnknownKind& kind = start.workspace.kinds[i];
    if (kind != from) continue;
    // The reference reaches into the workspace, so JacobianRank sees the new kind. It is put back
    // before the next trial, which keeps each trial to a single change.
    kind = to;
    const int newRank = JacobianRank(start, jacobians);
    kind = from;
    ++trials.tried;
    if (newRank <= rank) continue;
    trials.helped = true;
    MessageFprintf(stderr, "%s the following state increases the rank of Jacobian: new rank is %d\n", verb, newRank);
    PrintStateTitle(start.system, stderr, i + 1);
    if (newRank == start.size()) {
      MessageFprintf(stderr, "%s the previous state solves the Jacobian ranking problem\n", verb);
    }
  }
  return trials;
}

// The matrix is as SparseRank left it.
void DiagnoseJacobianRank(const StartingSystem& start, const StartingJacobians& jacobians, int rank) {
  MessageFprintf(stderr, "\n\nLinearization indicates that the system with\n");
  MessageFprintf(stderr, "current locked variables and starting values\n");
  MessageFprintf(stderr, "may not be solvable.\n");
  MessageFprintf(stderr, "\nThere are %d states. Rank of Jacobian is %d.\n", start.size(), rank);
  MessageFprintf(stderr, "Cannot solve due to the following state variable(s):\n");
  // The unknowns left over by the elimination stand in the pivots from rank on: with 5 states and
  // rank 3, pivots[4] and pivots[3] are named. This must come before the trials below, which build
  // the matrix again and overwrite the pivots. Titles are counted from 1.
  for (int k = start.size() - 1; k >= rank; --k) PrintStateTitle(start.system, stderr, start.matrix.pivots[k] + 1);

  using enum UnknownKind;
  const KindTrials unlocking = TryKindChanges(start, jacobians, rank, lockedState, freeState, "Unlocking");
  const KindTrials locking = TryKindChanges(start, jacobians, rank, freeState, lockedState, "Locking");
  if (!unlocking.helped && !locking.helped) {
    MessageFprintf(stderr, "   Changing the locked/unlocked status of a single\n");
    MessageFprintf(stderr, "   state does not help.\n");
    // Advice to change two needs at least two unknowns of that kind.
    if (unlocking.tried > 1) MessageFprintf(stderr, "   Try unlocking two or more locked states.\n\n");
    if (locking.tried > 1) MessageFprintf(stderr, "   Try locking two or more unlocked states.\n\n");
  }
  MessageFprintf(stderr, "Will try to do run anyway!\n");
}

// It is given up when a shorter step lowers the rank.
bool FindPseudoStepOfFullRank(StartingSystem& start, const StartingJacobians& jacobians) {
  constexpr int maxPasses = 20;
  // From the unlimited step the passes try 1e30, 1e27, 1e24 and so on, down to 1e-27 in the
  // twentieth. The shortened step stays in start even if no pass succeeds.
  for (int pass = 0, bestRank = 0; pass < maxPasses; ++pass) {
    const int rank = JacobianRank(start, jacobians);
    if (rank == start.size()) return true;
    if (rank < bestRank) break;
    bestRank = rank;
    // True in the first pass at most, as the step is shortened right after it. The trials leave
    // the matrix changed, which does no harm because the next pass assembles it again.
    if (start.pseudoStep == unlimitedPseudoStep && start.workspace.diagnosisMode) {
      DiagnoseJacobianRank(start, jacobians, rank);
    }
    start.pseudoStep /= 1000;
  }
  return false;
}

// By forward differences.

// Into the scratch vector, after unknown j has been moved by the increment.
void GetColumnOfJac(const StartingSystem& start, int j, double increment) {
  const std::span<const double> residuals = start.workspace.residuals;
  const std::span<double> column = start.workspace.scratch;
  // Starting from the residuals makes the difference 0 wherever no evaluation takes place, as for
  // a disabled state.
  std::ranges::copy(residuals, column.begin());
  if (!UsesPartialColumns(start.system, column.size()) || IsStateEnabled(start.system, j)) {
    EvaluateColumnResidual(start.system, start.t, start.y, start.yp, column, j);
  }
  // A derivative follows from the other unknowns and feeds back into none, so its row needs only its own entry.
  for (int i = 0; i < start.size(); ++i) {
    // Old minus new gives -dF/du: a residual that goes from 2.0 to 2.5 for an increment of 0.1
    // yields -5.
    column[i] = i == j || start.solvesForValue(i) ? (residuals[i] - column[i]) * (1 / increment) : 0;
  }
}

// Leaves the column in the scratch vector and moves y and yp only for the time of the call. The
// workspace's residuals must belong to the present point, since they are the base of the
// difference.
void DifferenceStartingColumn(const StartingSystem& start, int j) {
  constexpr int maxTries = 3;
  const platform::ScopeExit restore([&, value = start.y[j], derivative = start.yp[j]] {
    start.y[j] = value;
    start.yp[j] = derivative;
  });
  const double base = start.u(j);
  const double scale = std::max(std::abs(base), std::abs(start.workspace.weights[j]));
  // Read before the derivative is set to 0 below; its sign decides which way the unknown is moved.
  const double direction = start.solvesForValue(j) ? start.yp[j] : start.y[j];
  // Adding the base and taking it off again leaves the increment that u really makes after
  // rounding. A scale of 0 is replaced by 1, so that the increment does not vanish with it.
  double increment = (base + qel_d_sign(std::sqrt(MachEps()) * (scale == 0 ? 1 : scale), direction)) - base;

  if (start.solvesForValue(j)) start.yp[j] = 0;
  // A column that is all zero may only mean too small a move, so it is tried again with 100 and
  // then 10000 times the increment. If it is still zero, it is taken as zero.
  for (int tries = 0; tries < maxTries; ++tries, increment *= 100) {
    start.u(j) = base + increment;
    GetColumnOfJac(start, j, increment);
    if (!IsZeroVector(start.workspace.scratch)) break;
  }
}

}  // namespace

void LinearizeStartingSystem(StartingSystem& start) {
  start.Evaluate(CallFlag::locked, start.workspace.scratch);
  const StartingJacobians jacobians =
      BuildStartingJacobians(start.system, {start.t, start.y, start.yp}, start.matrix.kind);
  start.system.statistics.CountJacobianEvaluation();
  // Set before the search for full rank, so that the early return leaves the matrix marked as
  // unusable.
  start.matrixIsStale = true;
  if (!FindPseudoStepOfFullRank(start, jacobians)) return;
  // The last rank test has used up the matrix, and Factor needs it whole.
  AssembleStartingMatrix(start, jacobians);
  Factor(start);
}

// Works at the present pseudo-time step and does not shorten it: if the matrix is singular, Newton
// fails and the caller chooses a shorter step.
void myjac(StartingSystem& start) {
  start.system.statistics.CountJacobianEvaluation();
  start.system.runFlags.SetJacobianRunning(true);
  const platform::ScopeExit finish([&] { start.system.runFlags.SetJacobianRunning(false); });
  BuildMatrix(start, [&](int j) { DifferenceStartingColumn(start, j); });
  Factor(start);
}

}  // namespace qel
