/*
 * Exercises one matrix type in its dense and sparse kinds, from single-element access up to
 * factorisation, condition estimates and scaling. Matrices are written as rows and turned into
 * either kind by one helper, and results are read back as a flat array by columns, so most tests
 * can run the same expectations on both kinds. Solutions are checked by multiplying a known vector
 * first and solving for it afterwards. Factoring, solving and scaling work in place, so a
 * right-hand side has to be computed before the matrix is changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "runtime/linalg/dense_lu.hpp"
#include "runtime/linalg/equilibration.hpp"
#include "runtime/linalg/sparse_lu.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;
using Vector = std::vector<double>;
using Rows = std::vector<Vector>;

constexpr MatrixKind bothKinds[] = {MatrixKind::dense, MatrixKind::sparse};

// The rows must be non-empty and equally long, since the first one gives the number of columns.
// That number goes first to GetSparseMatrixPtr, whereas element access takes the row first.
SparseMatrix FromRows(const Rows& rows, MatrixKind kind) {
  SparseMatrix matrix = *GetSparseMatrixPtr(rows[0].size(), rows.size(), kind);
  // Backwards, so that sparse entries are inserted in front of others.
  for (int r = matrix.nrows - 1; r >= 0; --r) {
    for (int c = 0; c < matrix.ncols; ++c) SetSparseMatrixElement(matrix, r, c, rows[r][c]);
  }
  return matrix;
}

Vector ToArray(const SparseMatrix& matrix) {
  // The fill of -1 shows up wherever the conversion fails to write a zero.
  Vector array(matrix.ncols * matrix.nrows, -1.0);
  SparseMatrixToArray(matrix, array);
  return array;
}

Vector Product(const SparseMatrix& matrix, const Vector& x) {
  // Starting from -1 instead of 0 exposes a product that adds to y or skips an empty row.
  Vector y(matrix.nrows, -1.0);
  SparseMatrixVectorProduct(matrix, x, y);
  return y;
}

// Mostly zeros, the diagonal too, so that the factorisation must pivot and fill in.
Rows RandomRegularRows(int n, unsigned seed) {
  std::mt19937 random(seed);
  // The generator gives 0 to 2^32 - 1, so the quotient lies in [0, 2) and the result in [-1, 1).
  const auto uniform = [&] { return random() / 2147483648.0 - 1; };
  Rows rows(n, Vector(n));
  for (int r = 0; r < n; ++r) {
    for (int i = 0; i < 3; ++i) rows[r][random() % n] = uniform();
    // This entry lies in [2, 4) and overwrites whatever the random draws put there. The shift by 3
    // gives each row and each column exactly one of them, which keeps the matrix away from
    // singularity.
    rows[r][(r + 3) % n] = 3 + uniform();
  }
  return rows;
}

// Expects a matrix that has not been factored yet. It is taken by value, so a caller can still
// factor its own afterwards, as the equilibration test does.
ConditionEstimate Estimate(SparseMatrix matrix) {
  Vector work(matrix.ncols);
  return matrix.isSparse() ? SparseConditionEstimate(matrix, work) : LUCondition(matrix.dense, matrix.pivots, work);
}

// Works in the 1-norm, the largest column sum of absolute values. Solving for each unit vector in
// turn yields the columns of the inverse, so the rows must form a regular matrix.
double ExactReciprocalCondition(const Rows& rows) {
  SparseMatrix factors = FromRows(rows, MatrixKind::dense);
  FactorMatrix(factors);
  double norm = 0;
  double inverseNorm = 0;
  for (std::size_t c = 0; c < rows.size(); ++c) {
    Vector column(rows.size());
    column[c] = 1;
    SolveFactored(factors, column);
    double sum = 0;
    double inverseSum = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      sum += std::abs(rows[r][c]);
      inverseSum += std::abs(column[r]);
    }
    norm = std::max(norm, sum);
    inverseNorm = std::max(inverseNorm, inverseSum);
  }
  return 1 / (norm * inverseNorm);
}

TEST(SparseMatrix, TakesColumnsFirstAndIsColumnMajor) {
  for (const MatrixKind kind : bothKinds) {
    EXPECT_EQ(GetSparseMatrixPtr(0, 5, kind), nullptr);
    EXPECT_EQ(GetSparseMatrixPtr(5, 0, kind), nullptr);
    SparseMatrix matrix = *GetSparseMatrixPtr(3, 2, kind);
    // Row 1 of column 2 lands at 2 * 2 + 1 = 5 in the array; the 4 in row 0 of column 1 lands at
    // 2.
    SetSparseMatrixElement(matrix, 1, 2, 7);
    IncludeExpandedColumnToSparseMatrix(matrix, Vector{4, 0}, 1);
    EXPECT_THAT(ToArray(matrix), ElementsAre(0, 0, 4, 0, 0, 7));
    ClearSparseMatrix(matrix);
    EXPECT_THAT(ToArray(matrix), testing::Each(0));
  }
}

TEST(SparseMatrix, StoresNoZeros) {
  SparseMatrix matrix = FromRows({{1}, {0}, {2}, {3}}, MatrixKind::sparse);
  // Setting a stored element to zero removes its entry, so row 2 disappears from the index list.
  SetSparseMatrixElement(matrix, 2, 0, 0);
  EXPECT_THAT(matrix.columns[0].rows, ElementsAre(0, 3));
  EXPECT_TRUE(SparseRowIndicesAscending(matrix));
  // Equal neighbours count as out of order: the indices must ascend strictly.
  matrix.columns[0].rows = {3, 3};
  EXPECT_FALSE(SparseRowIndicesAscending(matrix));
}

TEST(SparseMatrix, SwapsRowsWhetherPresentOrNot) {
  for (const double upper : {0, 5}) {
    for (const double lower : {0, 6}) {
      SparseMatrix matrix = FromRows({{1}, {upper}, {2}, {lower}, {3}}, MatrixKind::sparse);
      // The return value is the one that arrives in row 1, and it is 0 if row 3 had no entry.
      EXPECT_EQ(SwapSparseRowsInColumn(matrix, 0, 1, 3), lower);
      EXPECT_THAT(ToArray(matrix), ElementsAre(1, lower, 2, upper, 3));
      EXPECT_TRUE(SparseRowIndicesAscending(matrix));
    }
  }
}

TEST(SparseMatrix, AddsAColumnFromARowOnAndKeepsCancelledEntries) {
  SparseMatrix matrix = FromRows({{1, 9}, {0, 9}, {0, 1}, {-4, 2}, {5, 0}}, MatrixKind::sparse);
  // Row 1 lies before the starting row and stays empty in spite of the 9 beside it. Row 3 gives -4
  // + 2 * 2 = 0 and keeps its entry, unlike a zero that is set directly.
  AddSparseColumns(matrix.columns[1], matrix, 0, 2, 2);
  EXPECT_THAT(matrix.columns[0].rows, ElementsAre(0, 2, 3, 4));
  EXPECT_THAT(matrix.columns[0].values, ElementsAre(1, 2, 0, 5));
}

TEST(SparseMatrix, SubtractsAColumnAndDropsWhatIsOnlyRounding) {
  SparseMatrix matrix = FromRows({{1, 9}, {0.3, 0.1}, {0, 1}, {5, 0}}, MatrixKind::sparse);
  // Takes 3 times column 1 from column 0, beginning at row 1. There 0.3 - 3 * 0.1 leaves about
  // -5.6e-17 in doubles, and the entry is dropped instead of being stored.
  SubtractSparseColumns(matrix.columns[1], matrix, 0, 3, 1);
  EXPECT_THAT(matrix.columns[0].rows, ElementsAre(0, 2, 3));
  PrintedText printed;
  // Only the final 99 differs from the matrix, which has 0 there.
  CheckSparseMatrixAgainstArray(matrix, Vector{1, 0, -3, 5, 9, 0.1, 1, 99});
  EXPECT_EQ(printed.errors, "diff in the matrix\n");
}

TEST(SparseMatrix, MultipliesAndMeasures) {
  for (const MatrixKind kind : bothKinds) {
    const SparseMatrix a = FromRows({{1, -2}, {0, 3}}, kind);
    SparseMatrix c = FromRows({{1, 0, 0}, {0, 0, 1}}, kind);
    // The product is added to what c holds: its first element becomes 1 + (1 * 1 - 2 * 1) = 0.
    SparseMatrixMultiplyAdd(a, FromRows({{1, 0, 2}, {1, 1, 0}}, MatrixKind::sparse), c);
    EXPECT_THAT(ToArray(c), ElementsAre(0, 3, -2, 3, 2, 1));
    Vector work(2);
    // Each row sum is weighted by the row's own weight and divided by those of the columns: 4 * (1
    // / 4 + 2 / 0.5) = 17 for the first row, against 3 for the second.
    EXPECT_EQ(MatrixNorm(a, Vector{4, 0.5}, work), 17);
  }
}

TEST(Factorisation, SparseAndDenseRecoverTheSolution) {
  for (const int n : {1, 2, 7, 60}) {
    Vector x(n);
    for (int i = 0; i < n; ++i) x[i] = std::cos(i);
    for (const MatrixKind kind : bothKinds) {
      SparseMatrix matrix = FromRows(RandomRegularRows(n, n), kind);
      Vector b = Product(matrix, x);
      ASSERT_EQ(FactorMatrix(matrix), 0);
      SolveFactored(matrix, b);
      EXPECT_THAT(b, Pointwise(DoubleNear(5e-13), x)) << n;
    }
  }
}

TEST(Factorisation, CountsDensePivotsFromOneAndSparseOnesFromZero) {
  const Rows rows = {{1, 2, 0}, {-1, 0, 1}, {0, 4, 1}};  // the tie in the first column goes to the diagonal
  SparseMatrix dense = FromRows(rows, MatrixKind::dense);
  SparseMatrix sparse = FromRows(rows, MatrixKind::sparse);
  FactorMatrix(dense);
  FactorMatrix(sparse);
  // Clearing the first column turns the second row into 0, 2, 1, so the 4 in the last row wins the
  // second column.
  EXPECT_THAT(dense.pivots, ElementsAre(1, 3, 3));
  EXPECT_THAT(sparse.pivots, ElementsAre(0, 2, 2));
}

TEST(Factorisation, ReportsTheSingularColumn) {
  const struct {
    Rows rows;
    int denseInfo;   // the last one
    int sparseInfo;  // the first one
  } cases[] = {
      {{{0}}, 1, 1},
      {{{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, 3, 1},
      {{{1, 1, 1}, {1, 1, 2}, {1, 1, 3}}, 2, 2},  // the candidates cancel to stored zeros
  };
  for (const auto& [rows, denseInfo, sparseInfo] : cases) {
    for (const MatrixKind kind : bothKinds) {
      const ConditionEstimate estimate = Estimate(FromRows(rows, kind));
      EXPECT_EQ(estimate.info, kind == MatrixKind::dense ? denseInfo : sparseInfo);
      EXPECT_EQ(estimate.rcond, 0);
    }
  }
}

TEST(Factorisation, EstimatesTheConditionWithinAFactorOfTen) {
  Rows hilbert(7, Vector(7));
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 7; ++c) hilbert[r][c] = 1.0 / (r + c + 1);
  }
  for (const Rows& rows : {Rows{{1, 0}, {0, 1}}, hilbert, RandomRegularRows(9, 1), RandomRegularRows(30, 2)}) {
    for (const MatrixKind kind : bothKinds) {
      const double ratio = Estimate(FromRows(rows, kind)).rcond / ExactReciprocalCondition(rows);
      // An estimate can miss part of the inverse's norm but not exceed it, so the reciprocal comes
      // out too large if anything; 0.999 leaves room for rounding.
      EXPECT_GT(ratio, 0.999);
      EXPECT_LT(ratio, 10);
    }
  }
  // No pivot is zero here, yet info is set: the reciprocal condition of 1e-20 is far below the
  // roundoff of a double.
  EXPECT_EQ(Estimate(FromRows({{1, 0}, {0, 1e-20}}, MatrixKind::dense)).info, 1);
}

TEST(Matsol, SolvesOrGivesZeros) {
  // By columns this is the matrix with rows 0, 4 and 2, 1. Its zero in the corner forces a row
  // exchange.
  Vector regular = {0, 2, 4, 1};
  Vector singular = {1, 2, 2, 4};
  Vector x(2);
  EXPECT_TRUE(matsol(regular, Vector{8, 8}, x));
  EXPECT_THAT(x, ElementsAre(3, 2));
  // x still holds 3 and 2 from the solve above, so the zeros must have been written by the failing
  // call.
  EXPECT_FALSE(matsol(singular, Vector{8, 8}, x));
  EXPECT_THAT(x, ElementsAre(0, 0));
}

TEST(Equilibration, ScalesWhatNeedsItAndKeepsTheSolution) {
  const struct {
    Rows rows;
    bool scalesRows;
    bool scalesColumns;
  } cases[] = {
      {{{2, 1}, {1, 3}}, false, false},
      {{{2, 1e8}, {1e-8, 1e-8}}, true, false},
      {{{2, 1e-3}, {1, 3e-3}}, false, true},
      {{{2e6, 1e3}, {1, 3e-3}}, true, true},
  };
  const SolverSwitches on{.equilibration = true};
  for (const auto& [rows, scalesRows, scalesColumns] : cases) {
    for (const MatrixKind kind : bothKinds) {
      SparseMatrix matrix = FromRows(rows, kind);
      // Computed from the unscaled matrix, so that SolveEquilibrated has to account for both
      // scalings to get back to 1 and 2.
      Vector b = Product(matrix, {1, 2});
      Equilibrate(on, matrix);
      EXPECT_EQ(matrix.rowScalingApplied, scalesRows);
      EXPECT_EQ(matrix.columnScalingApplied, scalesColumns);
      EXPECT_GT(Estimate(matrix).rcond, 0.05);
      FactorMatrix(matrix);
      SolveEquilibrated(on, matrix, b);
      EXPECT_THAT(b, Pointwise(DoubleNear(1e-11), Vector{1, 2}));
    }
  }
}

TEST(Equilibration, LeavesTheMatrixWhenOffOrWhenARowOrColumnIsZero) {
  SolverSwitches switches;
  SetEquilibration(switches, 2);
  SparseMatrix matrix = FromRows({{1e6, 0}, {0, 1}}, MatrixKind::dense);
  Equilibrate(switches, matrix);
  EXPECT_THAT(ToArray(matrix), ElementsAre(1e6, 0, 0, 1));

  SetEquilibration(switches, 1);
  matrix = FromRows({{0, 0}, {1e6, 1}}, MatrixKind::sparse);
  // A zero row is reported by its number from one; a zero column comes after the rows, so column 2
  // of a matrix with two rows gives 2 + 2 = 4.
  EXPECT_EQ(EquilibrationFactors(matrix).info, 1);
  matrix = FromRows({{1, 0}, {1e6, 0}}, MatrixKind::sparse);
  EXPECT_EQ(EquilibrationFactors(matrix).info, 4);
  Equilibrate(switches, matrix);
  EXPECT_THAT(ToArray(matrix), ElementsAre(1, 1e6, 0, 0));
}

}  // namespace
}  // namespace qel
