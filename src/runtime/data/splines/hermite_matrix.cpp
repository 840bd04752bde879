/*
 * Builds the matrix as a product of one-dimensional Hermite matrices, one factor per axis.
 * NCubicMatrix picks the MatrixOf for the axis count, whose first call runs MakeMatrix; that fills
 * the columns from Entry in the order of AxisSetsInOrder. Whoever supplies the corner data must
 * use the same order of sets.
 */
#include "runtime/data/splines/hermite_matrix.hpp"

#include <algorithm>
#include <bit>
#include <memory>
#include <numeric>

namespace qel {
namespace {

// From (lower value, upper value, lower slope, upper slope) to the coefficients of 1, t, t², t³.
constexpr int hermite[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {-3, 3, -2, -1}, {2, -2, 1, 1}};

// Base-4 digit k of the row is the power of t along axis k; the set and corner bits choose slope
// or value, and side. For two axes, row 6 (t0² t1), set 2 and corner 1 give 3 * 1 = 3.
int Entry(std::size_t axisCount, unsigned row, AxisSet set, unsigned corner) {
  int product = 1;
  for (std::size_t k = 0; k < axisCount; ++k) {
    product *= hermite[(row >> 2 * k) % 4][2 * ((set >> k) & 1) + ((corner >> k) & 1)];
  }
  return product;
}

std::unique_ptr<SparseMatrix> MakeMatrix(std::size_t axisCount) {
  const int corners = 1 << axisCount;
  const int order = corners * corners;
  const std::vector<AxisSet> sets = AxisSetsInOrder(axisCount);
  auto matrix = GetSparseMatrixPtr(order, order, MatrixKind::sparse);
  // One dense column, overwritten in full for the next one.
  std::vector<double> entries(order);
  for (int column = 0; column < order; ++column) {
    for (int row = 0; row < order; ++row) {
      entries[row] = Entry(axisCount, row, sets[column / corners], column % corners);
    }
    IncludeExpandedColumnToSparseMatrix(*matrix, entries, column);
  }
  return matrix;
}

template <std::size_t axisCount>
const SparseMatrix& MatrixOf() {
  // A local static is initialised once, even when threads race to it, and each axis count has its
  // own.
  static const std::unique_ptr<const SparseMatrix> matrix = MakeMatrix(axisCount);
  return *matrix;
}

}  // namespace

std::vector<AxisSet> AxisSetsInOrder(std::size_t axisCount) {
  std::vector<AxisSet> sets(std::size_t{1} << axisCount);
  std::iota(sets.begin(), sets.end(), 0);
  std::ranges::sort(sets, [](AxisSet a, AxisSet b) {
    if (std::popcount(a) != std::popcount(b)) return std::popcount(a) < std::popcount(b);
    // The set that owns the lowest differing bit comes first. Three axes give 0, 1, 2, 4, 3, 5, 6,
    // 7.
    return std::countr_zero(a & ~b) < std::countr_zero(b & ~a);
  });
  return sets;
}

const SparseMatrix& NCubicMatrix(std::size_t axisCount) {
  constexpr const SparseMatrix& (*matrices[maxCubicAxes])() = {MatrixOf<1>, MatrixOf<2>, MatrixOf<3>, MatrixOf<4>,
                                                               MatrixOf<5>};
  // The table starts at one axis, so an axisCount of 0 or above maxCubicAxes would read outside
  // it.
  return matrices[axisCount - 1]();
}

}  // namespace qel
