/*
 * Checks the way from an implicit system to a linear model, from the inside outwards. First come
 * the rank and the reduction of E x' = A x + B u on matrices written out by hand, in dense and in
 * sparse storage. Then the Lag, a small system run by DASSL, is linearised by perturbing its
 * residual, reduced, and written to a file that is read back as plain numbers. The expected
 * matrices follow from the equations on paper.
 */
#include "runtime/solvers/analysis/implicit_linearisation.hpp"

#include <filesystem>
#include <iterator>
#include <sstream>

#include "runtime/data/tables/linear_model_files.hpp"
#include "runtime/linalg/sparse_lu.hpp"
#include "runtime/solvers/analysis/elimination.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "tests/runtime/solvers/dae/dassl_run.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::HasSubstr;
using testing::Pointwise;
using Vector = std::vector<double>;
using Rows = std::vector<Vector>;

constexpr MatrixKind bothKinds[] = {MatrixKind::dense, MatrixKind::sparse};

// The first row sets the number of columns, so there must be at least one row and all must be
// equally long.
std::unique_ptr<SparseMatrix> Make(const Rows& rows, MatrixKind kind) {
  auto matrix = GetSparseMatrixPtr(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), kind);
  for (int r = 0; r < matrix->nrows; ++r) {
    for (int c = 0; c < matrix->ncols; ++c) SetSparseMatrixElement(*matrix, r, c, rows[r][c]);
  }
  return matrix;
}

// The shape is asserted before the elements, so that a missing matrix or one of another size fails
// here and is not indexed.
void ExpectRows(const std::unique_ptr<SparseMatrix>& matrix, const Rows& rows) {
  ASSERT_TRUE(matrix && matrix->nrows == std::ssize(rows) && matrix->ncols == std::ssize(rows[0]));
  for (int r = 0; r < matrix->nrows; ++r) {
    for (int c = 0; c < matrix->ncols; ++c) {
      EXPECT_NEAR(GetSparseMatrixElement(*matrix, r, c), rows[r][c], 1e-6) << r << ", " << c;
    }
  }
}

// The first two columns are equal. Once the first row is subtracted, the second column holds
// nothing but cancelled entries, so two pivots are found and the place after them in pivots names
// column 1 as the unknown without one.
TEST(SparseRank, NamesTheUndeterminedUnknownAndTakesNoCancelledEntryForAPivot) {
  for (const MatrixKind kind : bothKinds) {
    const auto matrix = Make({{1, 1, 1}, {1, 1, 2}, {1, 1, 3}}, kind);
    EXPECT_EQ(SparseRank(*matrix), 2);
    EXPECT_EQ(matrix->pivots[2], 1);
    EXPECT_EQ(SparseRank(*Make({{0, 0, 1}, {0, 2, 0}, {3, 0, 0}}, kind)), 3);
    EXPECT_EQ(SparseRank(*Make({{0, 0}, {0, 0}}, kind)), 0);
  }
  const auto stored = Make({{1, 0}, {0, 1}}, MatrixKind::sparse);
  // A stored element of value zero: it is the value that must decide, not the presence of an
  // entry.
  stored->columns[0].values[0] = 0;
  EXPECT_EQ(SparseRank(*stored), 1);
}

TEST(Reduction, InvertsARegularEWhosePivotsLieAllOverIt) {
  for (const MatrixKind kind : bothKinds) {
    // A is E times the expected matrix, and B is E times (1, 2, 3).
    ImplicitLinearSystem model{.e = Make({{1, 9, 0}, {0, 1, 5}, {2, 0, 1}}, kind),
                               .a = Make({{1, 20, 0}, {15, 2, 20}, {5, 4, 4}}, kind),
                               .b = {Make({{19}, {17}, {5}}, kind)},
                               .c = Make({{1, 0, 0}}, kind),
                               .d = {Make({{0.5}}, kind)},
                               .f = Make({{0, 0, 2}}, kind)};
    ASSERT_TRUE(ReduceImplicitSystem(model));
    SubstituteOutputs(model);
    // E is regular, so nothing had to be differentiated, and no matrix is made for the derivative
    // of the input.
    EXPECT_EQ(model.index, 0);
    EXPECT_FALSE(model.b[1]);
    ExpectRows(model.a, {{1, 2, 0}, {0, 2, 0}, {3, 0, 4}});
    ExpectRows(model.b[0], {{1}, {2}, {3}});
    // The output is C x + D u + F x', with x' replaced by the reduced model. C becomes (1, 0, 0) +
    // 2 * (3, 0, 4) = (7, 0, 8), and D becomes 0.5 + 2 * 3 = 6.5.
    ExpectRows(model.c, {{7, 0, 8}});
    ExpectRows(model.d[0], {{6.5}});
  }
}

// x0 = u and x[i] = x[i-1]', which has that index.
ImplicitLinearSystem Differentiators(int index, MatrixKind kind, bool observed) {
  // Row 0 reads 0 = x0 - u, and row i reads x[i-1]' = x[i]. If observed, the output is the last
  // unknown plus its derivative, which needs one derivative of u more than the unknowns
  // themselves.
  Rows e(index, Vector(index)), a = e, b(index, {0}), last(1, Vector(index));
  for (int i = 0; i < index; ++i) {
    a[i][i] = 1;
    if (i > 0) e[i][i - 1] = 1;
  }
  b[0][0] = -1;
  last[0].back() = 1;
  if (!observed) return {.e = Make(e, kind), .a = Make(a, kind), .b = {Make(b, kind)}};
  return {Make(e, kind), Make(a, kind), {Make(b, kind)}, Make(last, kind), {Make({{0}}, kind)}, Make(last, kind)};
}

TEST(Reduction, DifferentiatesAsOftenAsTheIndexNeedsAndAllows) {
  PrintedText printed;
  for (const MatrixKind kind : bothKinds) {
    ImplicitLinearSystem model = Differentiators(3, kind, true);
    ASSERT_TRUE(ReduceImplicitSystem(model));
    SubstituteOutputs(model);
    EXPECT_EQ(model.index, 3);
    // With x = (u, u', u''), the third derivative of u enters x' in the last row alone, and the
    // output u'' + u''' with the factor 1.
    ExpectRows(model.b[3], {{0}, {0}, {1}});
    ExpectRows(model.d[3], {{1}});

    // With an observed derivative the reduction gets as far as index 3 and refuses 4; without one
    // it gets as far as 6 and refuses 7.
    for (const auto& [index, observed, reducible] : {std::tuple{4, true, false}, {6, false, true}, {7, false, false}}) {
      model = Differentiators(index, kind, observed);
      EXPECT_EQ(ReduceImplicitSystem(model), reducible);
      EXPECT_EQ(printed.TakeErrors(),
                reducible ? "" : "\n\nUnable to complete linearization.\nWas not able to reduce implicit system.\n");
    }
  }
}

// The two unknowns take the places 0 and 1 among the variables, so these three start at 2.
enum Variable { input = 2, gain, output };

// x0' = -x0 + x1 and 0 = x1 - gain u, observed through x0 + 2 x0' + u. The gain is a fixed variable.
struct Lag : DasslRun {
  // A factor of 0 turns the algebraic equation into 0 = 0, which leaves x1 undetermined and the
  // system impossible to reduce.
  explicit Lag(double secondRow = 1)
      : DasslRun({.y = {1, 3},
                  .yp = {2, 0},
                  .residual =
                      [=](const ImplicitPoint& p) {
                        const std::span<double> v = p.system.variables;
                        v[input] = 3;
                        // After the assignment of the input, which would wipe out its
                        // perturbation, and before the output and the residuals, which must feel
                        // it.
                        if (p.flag == CallFlag::perturbation) PerturbImplicitVariable(p.system, p.flag);
                        v[output] = p.y[0] + 2 * p.yp[0] + v[input];
                        p.r[0] = -p.y[0] + p.y[1] - p.yp[0];
                        p.r[1] = secondRow * (p.y[1] - v[gain] * v[input]);
                      },
                  .algebraicCount = 1,
                  .furtherVariables = 3}) {
    // The residual never assigns the gain, so it must have its value before the first call; with
    // 1, the given start y = (1, 3) and y' = (2, 0) is consistent.
    system.variables[gain] = 1;
    SetGlobalSystemFixed(system, std::vector<int>{gain});
    SetRunFileNames(system.runFiles, directory.Path("run"));
    specification.controlVariables = {input};
    specification.observerVariables = {output};
  }

  // Drops every word that begins with a letter and keeps the numbers in the order of the file. A
  // value printed as nan would be dropped as well, and show as a missing number.
  Vector NumbersIn(const std::string& name) const {
    std::istringstream words(test::ReadFile(directory.Path(name)));
    Vector numbers;
    for (std::string word; words >> word;) {
      if (!std::isalpha(word[0])) numbers.push_back(std::stod(word));
    }
    return numbers;
  }

  test::ScratchDirectory directory;
  LASpecification& specification = GetLASpecification(system);
};

TEST(ImplicitLinearisation, WritesTheReducedModelAtTheScheduledTimes) {
  Lag lag;
  lag.specification.times = {0.25};
  lag.specification.scheduled = true;
  NextLATime(lag.system, 0);
  ASSERT_EQ(lag.To(1), DaeStatus::targetReached);

  // From x1 = u follows x1' = u', so the input acts on the states through its derivative: B is
  // zero and B1 is (0, 1). The output x0 + 2 (x1 - x0) + u gives C = (-1, 2) and D = 1. The
  // operating point lies on x0 = 3 - 2 exp(-t), which is 1.442 at t = 0.25.
  const Rows blocks = {
      {2, 1, 1, 0.25},               // sizes and time
      {-1, 1, 0, 0},                 // A
      {0, 0},                        // B
      {-1, 2, 1},                    // C and D
      {1},                           // the index
      {0, 1, 0},                     // B1 and D1
      {3 - 2 * std::exp(-0.25), 3},  // the operating point
  };
  Vector expected;
  for (const Vector& block : blocks) expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_THAT(lag.NumbersIn("run.jac0"), Pointwise(DoubleNear(2e-6), expected));
  EXPECT_THAT(test::ReadFile(lag.directory.Path("run.jac0")), HasSubstr("\nIndex of nilpotency is 1\n"));

  // The reader of explicit models gets through the four matrices, and knows the file by its index line.
  EXPECT_FALSE(qelreadjac(lag.system, lag.directory.Path("run.jac0")));
  EXPECT_THAT(lag.printed.errors, HasSubstr("seems to come from a DAE system"));
}

TEST(LinearModelFile, OfAnExplicitSystemIsReadBack) {
  Problem problem(
      {0.5, -2},
      [](const Point& p) {
        p.dy[0] = p.y[1];
        p.dy[1] = -25 * p.y[0] - 6 * p.y[1] + 3 * p.system.variables[2];
      },
      1);
  const test::ScratchDirectory directory;
  SetRunFileNames(problem.system.runFiles, directory.Path("run"));
  // The residual of this problem never assigns variable 2 either; it is declared fixed and serves
  // as the control.
  SetGlobalSystemFixed(problem.system, std::vector{2});
  GetLASpecification(problem.system) = {.controlVariables = {2}, .observerVariables = {1}};
  WriteLinearAnalysisFile(problem.system, 0, problem.system.states);

  const auto model = qelreadjac(problem.system, directory.Path("run.jac0"));
  ASSERT_TRUE(model);
  EXPECT_THAT(model->a, Pointwise(DoubleNear(1e-6), {0, 1, -25, -6}));
  EXPECT_THAT(model->b, Pointwise(DoubleNear(1e-6), {0, 3}));
  // The observed variable 1 is the second state itself.
  EXPECT_THAT(model->c, Pointwise(DoubleNear(1e-6), {0, 1}));
  EXPECT_EQ(model->stateVector, problem.system.states);
}

// With x1 held fixed one state is left, x0' = -x0 + x1, which neither the input nor the gain
// reaches. The output x0 + 2 x0' + u then gives C = 1 - 2 = -1, and D = 1 for the input and 0 for
// the gain.
TEST(ImplicitLinearisation, TakesFixedUnknownsAndFixedControlsAndLeavesNoTrace) {
  Lag lag;
  lag.specification.fixedUnknowns = {1};
  lag.specification.controlVariables = {input, gain};
  const auto model = GetImplicitLinearSystemMatrices(lag.system, {0, lag.y, lag.yp});
  ASSERT_TRUE(model);
  ExpectRows(model->a, {{-1}});
  ExpectRows(model->b, {{0, 0}});
  ExpectRows(model->c, {{-1}});
  ExpectRows(model->d, {{1, 0}});
  EXPECT_EQ(lag.printed.output, "Index of nilpotency is 0\n");
  // The unperturbed values are back, with the output at 1 + 2 * 2 + 3 = 8.
  EXPECT_THAT(lag.system.variables, testing::ElementsAre(1, 3, 3, 1, 8));
}

TEST(ImplicitLinearisation, LeavesNoFileOfASystemThatCannotBeReduced) {
  Lag lag(0);
  WriteImplicitLinearAnalysisFile(lag.system, {2, lag.y, lag.yp});
  EXPECT_FALSE(std::filesystem::exists(lag.directory.Path("run.jac0")));
  EXPECT_THAT(lag.printed.errors, HasSubstr("\n\n\nWas not able to reduce implicit system.\n"
                                            "Linearization at time 2.000000e+00 unsuccessful\n"));
  // The flag of a running linearisation must be cleared on failure too, or the system would still
  // count as being linearised.
  EXPECT_FALSE(lag.system.runFlags.IsLinearizationRunning());
}

TEST(ImplicitLinearisation, FactorsTheIterationMatrix) {
  for (const MatrixKind kind : bothKinds) {
    Lag lag;
    const auto p = GetSparseMatrixPtr(2, 2, kind);
    ASSERT_EQ(IterationMatrixByColumns(lag.system, *p, {0, lag.y, lag.yp}, 4), 0);
    // The matrix is dr/dy + 4 dr/dy', with the rows (-1 - 4, 1) and (0, 1). This right-hand side
    // is its product with (1, 2), so solving must give (1, 2) back.
    Vector v = {-5 * 1 + 2, 2};
    SolveFactored(*p, v);
    EXPECT_THAT(v, Pointwise(DoubleNear(1e-6), {1, 2}));
  }
}

}  // namespace
}  // namespace qel
