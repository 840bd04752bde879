/*
 * Brings E x' = A x + B u into explicit form by elimination, and then removes x' from the outputs.
 * E is made triangular while A and the control matrices follow the same row operations. Rows of E
 * that become zero are algebraic equations; they are differentiated and the elimination is
 * repeated, which raises the index and brings in derivatives of the controls. Once E has full
 * rank, back substitution and a reordering of rows leave x' on its own. The outputs may be
 * substituted only after that, since they use the reduced A and B.
 */
#include "runtime/solvers/analysis/state_space_reduction.hpp"

#include <numeric>
#include <vector>

#include "runtime/core/messages.hpp"
#include "runtime/solvers/analysis/elimination.hpp"

namespace qel {
namespace {

// Bounds the rounds of differentiation, so that a system whose E stays singular ends in a failure
// and not in an endless loop.
constexpr int maxIndex = 6;

// Removes the element and gives what it was.
double TakeElement(SparseMatrix& matrix, int row, int column) {
  const double value = GetSparseMatrixElement(matrix, row, column);
  SetSparseMatrixElement(matrix, row, column, 0);
  return value;
}

class Reduction {
 public:
  explicit Reduction(ImplicitLinearSystem& system) : system_(system), e_(*system.e), n_(e_.ncols) {
    // Starts as the identity. As columns of E are interchanged, pivots[k] tells which unknown
    // stands in column k.
    std::iota(e_.pivots.begin(), e_.pivots.end(), 0);
  }

  bool Run() {
    for (int rank = Triangularise(); rank < n_; rank = Triangularise()) {
      const int index = ++system_.index;
      // With outputs present, each order of control derivative needs its own matrix, and there are
      // only controlOrders of them.
      const bool beyondOutputs = index >= ImplicitLinearSystem::controlOrders && system_.d[0];
      if (index > maxIndex || beyondOutputs) return Fail("Was not able to reduce implicit system.\n");
      // The new order must exist before the rows are moved, because raising the orders passes over
      // those without a matrix.
      if (index < ImplicitLinearSystem::controlOrders) MakeControlOrder(index);
      if (!MoveAlgebraicRows(rank)) return Fail("\n\nWas not able to reduce implicit system.\n");
    }
    BackSubstitute();
    RestoreRowOrder();
    return true;
  }

 private:
  static bool Fail(const char* reason) {
    MessageFprintf(stderr, "\n\nUnable to complete linearization.\n");
    MessageFprintf(stderr, "%s", reason);
    return false;
  }

  void ForEachRightSide(auto action) {
    action(*system_.a);
    for (const auto& b : system_.b) {
      if (b) action(*b);
    }
  }

  // With full pivoting. Gives the rank: the rows of E from there on are zero.
  int Triangularise() {
    for (int k = 0; k < n_; ++k) {
      const std::optional<Position> pivot = FindPivot(e_, k, n_ - 1);
      if (!pivot) return k;
      InterchangeRows(e_, k, pivot->row);
      ForEachRightSide([&](SparseMatrix& side) { InterchangeRows(side, k, pivot->row); });
      // Only E has its columns interchanged. A keeps the original order of the unknowns, so later
      // steps have to go through pivots to match the two.
      InterchangeColumns(e_, k, pivot->column);
      EliminateBelow(k);
    }
    return n_;
  }

  // What rounding leaves of a cancelled entry of E or A would pass for a pivot.
  void EliminateBelow(int k) {
    // The multipliers are taken before column k is cleared, as they come from its entries. The
    // column is then set to exact zero, and the subtraction can start at k + 1.
    const SparseColumn multipliers = Multipliers(e_, k, k + 1, n_, GetSparseMatrixElement(e_, k, k));
    for (const int row : multipliers.rows) SetSparseMatrixElement(e_, row, k, 0);
    SubtractRowMultiples(e_, k, multipliers, k + 1, Cancellation::toZero);
    ForEachRightSide([&](SparseMatrix& side) {
      const bool isA = &side == system_.a.get();
      SubtractRowMultiples(side, k, multipliers, 0, isA ? Cancellation::toZero : Cancellation::keepRounding);
    });
  }

  void MakeControlOrder(int order) {
    for (auto* family : {&system_.b, &system_.d}) {
      if (const auto& first = family->front()) {
        (*family)[order] = GetSparseMatrixPtr(first->ncols, first->nrows, first->kind);
      }
    }
  }

  // Differentiates 0 = A x + B u + ... into -A x' = B u' + ... in the rows from that one on. False if they hold no
  // unknown.
  bool MoveAlgebraicRows(int firstRow) {
    bool moved = false;
    for (int row = firstRow; row < n_; ++row) {
      for (int column = 0; column < n_; ++column) {
        // Column numbers in E are permuted and those in A are not, hence the lookup. The row of E
        // is zero here, so values can be stored without adding. For example, 0 = 2 x + 3 u becomes
        // -2 x' = 3 u', with the 2 taken out of A and the 3 moved up one order.
        const double value = TakeElement(*system_.a, row, e_.pivots[column]);
        if (value == 0) continue;
        SetSparseMatrixElement(e_, row, column, -value);
        moved = true;
      }
      RaiseControlOrders(row);
    }
    return moved;
  }

  void RaiseControlOrders(int row) {
    // Goes from the highest order down, so that each matrix receives the row its neighbour had
    // before. In the other direction, the row of order 0 would be carried through all of them.
    for (int order = ImplicitLinearSystem::controlOrders - 1; order > 0; --order) {
      if (!system_.b[order]) continue;
      for (int control = 0; control < system_.b[order]->ncols; ++control) {
        SetSparseMatrixElement(*system_.b[order], row, control, TakeElement(*system_.b[order - 1], row, control));
      }
    }
  }

  // Works on the right sides alone and leaves E as it is. With E rows (2, 1) and (0, 4) and right
  // sides 6 and 8, the last row gives 8 / 4 = 2, and the first then gives (6 - 1 * 2) / 2 = 2.
  void BackSubstitute() {
    for (int k = n_ - 1; k >= 0; --k) {
      const double diagonal = GetSparseMatrixElement(e_, k, k);
      const SparseColumn above = Multipliers(e_, k, 0, k, 1);
      ForEachRightSide([&](SparseMatrix& side) {
        for (int c = 0; c < side.ncols; ++c) {
          const double value = GetSparseMatrixElement(side, k, c);
          if (value != 0) SetSparseMatrixElement(side, k, c, value / diagonal);
        }
        SubtractRowMultiples(side, k, above, 0, Cancellation::keepRounding);
      });
    }
  }

  // Row k now gives the derivative of the unknown that stands in column k of E.
  void RestoreRowOrder() {
    std::vector<int>& unknownInRow = e_.pivots;
    for (int row = 0; row < n_; ++row) {
      // Each interchange brings one row to its final place, so the loop ends. From {2, 0, 1},
      // swapping rows 0 and 2 gives {1, 0, 2}, and swapping rows 0 and 1 gives {0, 1, 2}.
      while (unknownInRow[row] != row) {
        const int home = unknownInRow[row];
        ForEachRightSide([&](SparseMatrix& side) { InterchangeRows(side, row, home); });
        std::swap(unknownInRow[row], unknownInRow[home]);
      }
    }
  }

  ImplicitLinearSystem& system_;
  SparseMatrix& e_;
  int n_;
};

// sum += f x
void AddProduct(const SparseMatrix& f, const SparseMatrix& x, SparseMatrix& sum) {
  // The loop below writes straight into dense columns of the sum, so with a dense x the sum must
  // be dense too, while f may be of either kind.
  if (x.isSparse()) return SparseMatrixMultiplyAdd(f, x, sum);
  ForEachEntry(x, [&](int k, int column, double value) {
    for (int row = 0; row < sum.nrows; ++row) sum.denseColumn(column)[row] += GetSparseMatrixElement(f, row, k) * value;
  });
}

}  // namespace

// Without an E there is nothing to reduce, and that counts as success.
bool ReduceImplicitSystem(ImplicitLinearSystem& system) { return !system.e || Reduction(system).Run(); }

// Puts the explicit x' into y = C x + D u + F x', which adds F A to C and F B to D for each order
// of control derivative. With F = 2, A = -3 and C = 1, C becomes -5. It adds in place, so a second
// call would count F twice.
void SubstituteOutputs(ImplicitLinearSystem& system) {
  if (!system.f) return;
  AddProduct(*system.f, *system.a, *system.c);
  for (int order = 0; order < ImplicitLinearSystem::controlOrders; ++order) {
    if (system.b[order]) AddProduct(*system.f, *system.b[order], *system.d[order]);
  }
}

}  // namespace qel
