/*
 * Runs the sparse matrix kernels on small matrices and compares the results with the same
 * operation done on dense ones. The fixture holds one sample in CSR form, a roomier matrix for
 * results and an integer work array; Tabulate turns a formula for element (i, j) into the dense
 * matrix to expect. Later tests search and partition graphs of square grids, and check incomplete
 * factors by their packed layout or by solving with them. Where a kernel answers with the row it
 * failed at, rows count from one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "runtime/solvers/ilu/csr_arithmetic.hpp"
#include "runtime/solvers/ilu/csr_formats.hpp"
#include "runtime/solvers/ilu/incomplete_lu.hpp"
#include "runtime/solvers/ilu/reordering.hpp"
#include "tests/runtime/solvers/ilu/test_matrix.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::Each;
using testing::ElementsAre;
using testing::Pointwise;
using testing::UnorderedElementsAre;
using Indices = std::vector<int>;

const Dense sample = {{1, 0, 2, 0}, {3, 0, 0, -4}, {0, 0, 5, 0}, {6, 7, 8, 0}};

template <class Element>
Dense Tabulate(Element element) {
  Dense a = sample;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) a[i][j] = element(i, j);
  }
  return a;
}

class Kernels : public testing::Test {
 protected:
  OwnedCsr a{sample};
  OwnedCsr result{4, 16};
  Indices work = Indices(7);
};

TEST_F(Kernels, CoordinatesMakeTheRoundTrip) {
  Vector values(8);
  Indices rows(8), columns(8);
  const Coordinates entries{values, rows, columns};
  EXPECT_EQ(CSRCOO(a.view(), {.rows = std::span(rows).first(7)}), 1);
  ASSERT_EQ(CSRCOO(a.view(), entries), 0);
  // Entry k moves to place shuffle[k], so the first value, 1, lands in place 5. The same shuffle
  // serves three arrays, which keeps value, row and column together.
  Indices shuffle = {5, 2, 7, 0, 3, 6, 1, 4};
  DVPERM(values, shuffle);
  IVPERM(rows, shuffle);
  IVPERM(columns, shuffle);
  EXPECT_THAT(values, ElementsAre(-4, 7, 2, 5, 8, 1, 6, 3));

  COOCSR(8, entries, result.view());
  EXPECT_EQ(result.dense(4), sample);
  OwnedCsr inPlace(4, 8);
  CSRCOPY(COICSR(8, entries, std::span(work).first(5)), inPlace.view());
  EXPECT_EQ(inPlace.dense(4), sample);
}

TEST_F(Kernels, Transposes) {
  CSRCSC(3, a.view(), result.view());
  EXPECT_EQ(result.rowStarts[0], 3);
  EXPECT_EQ(result.dense(4), Tabulate([](int i, int j) { return sample[j][i]; }));

  OwnedCsr wide(Dense{{0, 1, 2}, {3, 0, 4}}), tall(3, 4);
  CSRCSC2(0, wide.view(), {{}, tall.columns, tall.rowStarts});
  EXPECT_THAT(tall.columns, ElementsAre(1, 0, 0, 1));
  EXPECT_THAT(tall.rowStarts, ElementsAre(0, 1, 2, 4));
}

TEST_F(Kernels, ConvertToDenseDiagonalAndBandForm) {
  Vector array(20, 9);
  // Three columns are too few for the -4 in column 3 of the second row, hence 2. The array starts
  // full of nines so that a zero left unwritten shows.
  EXPECT_EQ(CSRDNS(3, a.view(), array, 5), 2);
  ASSERT_EQ(CSRDNS(4, a.view(), array, 5), 0);
  EXPECT_EQ(Tabulate([&](int i, int j) { return array[5 * j + i]; }), sample);

  Vector diagonals(32, 9);
  Indices offsets(3);
  // Diagonals -1, 0 and 2 hold two entries each, -3 and -2 one each, so the first three are taken,
  // and the 6 and 7 left over go to the result. Asking for eight below gives 5 for the same
  // reason.
  EXPECT_EQ(CSRDIA(DiagonalChoice::fullest, a.view(), {diagonals, 4, offsets}, result.view(), work), 3);
  EXPECT_THAT(offsets, ElementsAre(-1, 0, 2));
  EXPECT_THAT(std::span(diagonals).first(12), ElementsAre(0, 3, 0, 8, 1, 0, 5, 0, 2, -4, 0, 0));
  EXPECT_EQ(result.dense(4), Tabulate([](int i, int j) { return i - j >= 2 ? sample[i][j] : 0; }));
  offsets = {-3};
  EXPECT_EQ(CSRDIA(DiagonalChoice::given, a.view(), {diagonals, 4, offsets}, {}, work), 1);
  EXPECT_THAT(std::span(diagonals).first(4), ElementsAre(0, 0, 0, 6));
  offsets.resize(8);
  EXPECT_EQ(CSRDIA(DiagonalChoice::fullest, a.view(), {diagonals, 4, offsets}, {}, work), 5);

  Vector band(28, 9);
  std::optional<Bandwidths> widths;
  EXPECT_EQ(CSRBND(a.view(), band, 7, 8, widths), -1);
  EXPECT_EQ(CSRBND(a.view(), band, 7, 5, widths), -2);
  // Column j keeps its diagonal entry in place 3, so element (3, 0) sits in place 6, the last of
  // 7. Widths 3 and 2 need 3 + 2 + 1 = 6 places, which is why 5 is refused.
  ASSERT_EQ(CSRBND(a.view(), band, 7, 7, widths), 0);
  EXPECT_EQ(widths->lower, 3);
  EXPECT_EQ(widths->upper, 2);
  EXPECT_EQ(Tabulate([&](int i, int j) { return j - i <= 2 ? band[7 * j + 3 + i - j] : 0; }), sample);
}

TEST_F(Kernels, Sums) {
  const Dense other = {{0, 1, 1, 0}, {0, 0, 0, 0}, {2, 0, 2, 2}, {0, 0, 0, 3}};
  OwnedCsr b(other), tight(4, 7);
  const auto sum = [&](double s) { return Tabulate([&](int i, int j) { return sample[i][j] + s * other[i][j]; }); };
  ASSERT_EQ(APLB(a.view(), b.view(), result.view(), work), 0);
  EXPECT_EQ(result.dense(4), sum(1));
  EXPECT_EQ(result.view().nonzeros(), 12);
  ASSERT_EQ(APLSB1(a.view(), -2, b.view(), result.view()), 0);
  EXPECT_EQ(result.dense(4), sum(-2));
  EXPECT_EQ(APLB(a.view(), b.view(), tight.view(), work), 3);
  EXPECT_EQ(APLB1(a.view(), b.view(), tight.view()), 3);

  CSRCOPY(a.view(), result.view());
  APLSCA(result.view(), 10, work);
  EXPECT_EQ(result.dense(4), Tabulate([](int i, int j) { return sample[i][j] + (i == j ? 10 : 0); }));
  // Positions of the diagonal after two missing entries were inserted, which moves later ones: row
  // 3 now begins at 6 and its new entry comes last, at 9.
  EXPECT_THAT(std::span(work).first(4), ElementsAre(0, 3, 5, 9));
}

TEST_F(Kernels, ProductsAndScalings) {
  const Vector d = {2, -1, 3, 5};
  Vector y(4, 9);
  AMUX(d, y, a.view());
  EXPECT_EQ(y, Times(sample, d));
  DIAMUA(a.view(), d, result.view());
  EXPECT_EQ(result.dense(4), Tabulate([&](int i, int j) { return d[i] * sample[i][j]; }));
  AMUDIA(a.view(), d, result.view());
  EXPECT_EQ(result.dense(4), Tabulate([&](int i, int j) { return sample[i][j] * d[j]; }));

  for (const auto& [norm, ofSecondRow] : {std::pair{RowNorm::maximum, 4}, {RowNorm::sum, 7}, {RowNorm::euclidean, 5}}) {
    ASSERT_EQ(ROSCAL(norm, a.view(), y, result.view()), 0);
    EXPECT_DOUBLE_EQ(1 / y[1], ofSecondRow);
    ROWNRM(norm, result.view(), y);
    EXPECT_THAT(y, Each(DoubleNear(1, 1e-15)));
  }
  OwnedCsr gap(Dense{{2}, {3}, {0}, {4}});
  // The empty third row is reported and the matrix, though also the destination, keeps its values.
  EXPECT_EQ(ROSCAL(RowNorm::sum, gap.view(), y, gap.view()), 3);
  EXPECT_THAT(gap.values, ElementsAre(2, 3, 4));
}

TEST_F(Kernels, PermuteRowsAndColumns) {
  const Indices p = {2, 0, 3, 1}, q = {1, 2, 0, 3};
  // Row i moves to p[i] and, without a second permutation, column j to p[j]: the -4 at (1, 3) goes
  // to (0, 1).
  DPERM(a.view(), result.view(), p);
  EXPECT_EQ(Tabulate([&](int i, int j) { return result.dense(4)[p[i]][p[j]]; }), sample);
  DPERM(a.view(), result.view(), p, q);
  EXPECT_EQ(Tabulate([&](int i, int j) { return result.dense(4)[p[i]][q[j]]; }), sample);
}

TEST(LevelSets, FollowDistancesOnAGrid) {
  OwnedCsr grid(GridMatrix(3));
  Indices mask(9, 1), order(9), starts(10);
  const Subgraph graph{grid.view(), mask};
  // Started at the centre, the search must work its way to a corner, from which the levels hold 1,
  // 2, 3, 2 and 1 nodes.
  ASSERT_EQ(PERPHN(graph, 4, {order, starts}), 5);
  EXPECT_THAT(order[0], testing::AnyOf(0, 2, 6, 8));
  EXPECT_THAT(std::span(starts).first(6), ElementsAre(0, 1, 3, 6, 8, 9));

  // Without its middle column the grid falls into two paths.
  mask = {1, 7, 1, 1, 7, 1, 1, 7, 1};
  EXPECT_EQ(MASKDEG(graph, 3), 3);  // the diagonal counts
  order[0] = 3;
  // order[0] is the seed. When its path is used up, the search begins again at node 2, the lowest
  // left, or, given a list, at 8, the first unvisited one there.
  EXPECT_EQ(BFS(graph, 1, {}, {order, starts}), 5);
  EXPECT_THAT(std::span(order).first(6), ElementsAre(3, 0, 6, 2, 5, 8));
  EXPECT_EQ(BFS(graph, 1, Indices{8, 7, 6, 5, 4, 3, 2, 1, 0}, {order, starts}), 5);
  EXPECT_THAT(std::span(order).first(6), ElementsAre(3, 0, 6, 8, 5, 2));
  EXPECT_THAT(mask, ElementsAre(1, 7, 1, 1, 7, 1, 1, 7, 1));
}

TEST(LevelSets, PartitionAGridEvenly) {
  OwnedCsr grid(GridMatrix(12));
  Indices nodes(144), domainStarts(7), mask(144), order(144), starts(145), outerStarts(4), all(144);
  ASSERT_EQ(DBLSTR(grid.view(), 3, 2, 0, {nodes, domainStarts}, mask, {order, starts}, outerStarts), 6);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_TRUE(std::ranges::is_permutation(nodes, all));
  EXPECT_EQ(domainStarts.back(), 144);
  for (int d = 0; d < 6; ++d) EXPECT_NEAR(domainStarts[d + 1] - domainStarts[d], 24, 8);
}

TEST(QuickSplit, BringsTheLargestToTheFront) {
  const Vector original = {1, -9, 3, 3, 8, -2, 0, -7};
  Vector values = original;
  Indices indices = {0, 1, 2, 3, 4, 5, 6, 7};
  // Size means magnitude here, and indices must undergo the same swaps as values.
  QSPLIT(values, indices, 3);
  EXPECT_THAT(std::span(values).first(3), UnorderedElementsAre(-9, 8, -7));
  for (int k = 0; k < 8; ++k) EXPECT_EQ(values[k], original[indices[k]]);
}

struct Factored {
  Factored(const Dense& a, DropRule drop, int capacity = 200)
      : values(capacity), indices(capacity), upperStarts(a.size()) {
    Vector realWork(a.size());
    Indices integerWork(2 * a.size());
    status = ILUT(OwnedCsr(a).view(), drop, {values, indices, upperStarts}, realWork, integerWork);
  }
  Vector values;
  Indices indices;
  Indices upperStarts;
  IluStatus status;
};

TEST(IncompleteLu, DropsByToleranceAndByFill) {
  // The first row's mean magnitude is 4.025; the last row's multipliers are 0.05, 0.5 and 2.
  const Dense a = {{10, 0.1, 1, 5}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0.5, 1, 2, 4}};
  Factored byTolerance(a, {.fill = 4, .tolerance = 0.06});
  // The threshold is 0.06 * 4.025 = 0.2415, which drops 0.1, and the multiplier 0.05 is below
  // 0.06. The first four values are inverse pivots, the fifth is unused, and the entries off the
  // diagonal follow.
  EXPECT_THAT(std::span(byTolerance.values).first(9), ElementsAre(0.1, 0.5, 1, 0.25, testing::_, 1, 5, 0.5, 2));
  Factored byFill(a, {.fill = 1, .tolerance = 0});
  EXPECT_THAT(std::span(byFill.indices).first(7), ElementsAre(5, 6, 6, 6, 7, 3, 2));
  // Here 0.05 still acts on the pivot before the limit of one entry discards it, giving 3.75
  // instead of 4.
  EXPECT_DOUBLE_EQ(1 / byFill.values[3], 4 - 0.05 * 5);
}

TEST(IncompleteLu, ReportsWhatStopsIt) {
  const Dense full = {{1, 2}, {3, 4}};
  EXPECT_EQ(Factored(full, {-1, 0}).status, IluStatus::illegalFill);
  EXPECT_EQ(Factored(full, {2, 0}, 3).status, IluStatus::upperOverflow);
  EXPECT_EQ(Factored(full, {2, 0}, 4).status, IluStatus::lowerOverflow);
  EXPECT_EQ(Factored(full, {2, 0}, 5).status, IluStatus::done);
  EXPECT_EQ(Factored({{1, 2}, {0, 0}}, {2, 0}).status, IluStatus::zeroRow);
  EXPECT_EQ(Factored({{1, 0, 1}, {0, 1}}, {2, 0}).status, IluStatus::wrongMatrix);
  // The zero pivot becomes 0.0101 times 2, the mean magnitude of the stored entries of its row.
  EXPECT_DOUBLE_EQ(1 / Factored({{0, 2}, {3, 4}}, {2, 0.01}).values[0], 0.0101 * 2);
}

TEST(IncompleteLu, PivotsWithinBlocksAndRenumbersTheMatrix) {
  const Dense dense = {{1, 3, 9, 0}, {4, 1, 0, 0}, {0, 0, 1, 1.5}, {1, 0, 2, 1}};
  OwnedCsr a(dense);
  Vector values(30), realWork(4), x = {1, 2, 3, 4}, b(4);
  Indices indices(30), upperStarts(4), integerWork(8), permutation(8);
  const IluFactors factors{values, indices, upperStarts};
  // With 0.5 the first row's 3 beats its 1, since 1.5 > 1, but the 9 lies outside the block of
  // two. In the third row 1.5 * 0.5 = 0.75 does not beat 1.
  ASSERT_EQ(ILUTP(a.view(), {4, 0}, {0.5, 2}, factors, realWork, integerWork, permutation), IluStatus::done);
  EXPECT_THAT(permutation, ElementsAre(1, 0, 2, 3, 1, 0, 2, 3));
  // The factoring has renumbered the columns of a, so product and solution share the new numbering
  // and need no permutation.
  AMUX(x, b, a.view());
  LUSOL(b, b, factors);
  EXPECT_THAT(b, Pointwise(DoubleNear(1e-14), x));
}

}  // namespace
}  // namespace qel
