/*
 * Factors the iteration matrix of a linear implicit problem, solves with the factors, and then
 * exercises the GMRES solver on a plain operator. LinearProblem is both runtime and equations:
 * DJACILU calls back into its residuals to difference the matrix and leaves the factors in wp and
 * iwp, where DPSOLILU reads them. A solve therefore needs a Factor call first, with the same
 * parameters.
 */
#include "runtime/solvers/ilu/preconditioner.hpp"

#include <cmath>
#include <functional>

#include "runtime/linalg/blas.hpp"
#include "runtime/solvers/ilu/gmres.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/runtime/solvers/ilu/test_matrix.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::HasSubstr;
using testing::Pointwise;

Vector Wave(std::size_t n) {
  Vector x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = std::sin(1.0 + static_cast<double>(i * i));
  return x;
}

// F = A y + y'. Its partial residual sees only the one unknown change, as a model's does.
struct LinearProblem : TestRuntime, ImplicitEquations {
  // The system keeps the address of this object, so a problem must stay where it was built.
  explicit LinearProblem(Dense matrix) : a(std::move(matrix)), n(a.size()) { system.implicitEquations = this; }

  void Residual(GlobalSystem&, double, std::span<double> y, std::span<double> yp, std::span<double> f,
                CallFlag&) override {
    std::ranges::transform(Times(a, y), yp, f.begin(), std::plus{});
  }
  void PartialResidual(GlobalSystem&, double, std::span<double> y, std::span<double> yp, std::span<double> f,
                       int j) override {
    ++partialCalls;
    for (std::size_t i = 0; i < n; ++i) {
      // The other unknowns are zero in Factor, so one product is the entire sum. Rows that do not
      // depend on unknown j keep what f held.
      if (a[i][j] != 0) f[i] = a[i][j] * y[j];
    }
    f[j] = a[j][j] * y[j] + yp[j];
  }

  // At the origin, where the quotients are exact to rounding, and in work arrays of the least length.
  IluOutcome Factor(IluParameters& parameters, double cj) {
    const WorkLengths lengths = NeededIluWork(n, parameters);
    wp = Vector(lengths.real);
    iwp = std::vector<int>(lengths.integer);
    Vector y(n), yp(n), f(n), work(n);
    for (std::size_t i = 0; i < n; ++i) weights[i] = 1.0 + static_cast<double>(i % 5) * 30;
    const IluOutcome outcome = DJACILU(system, {0, y, yp, f, cj, 0.1}, weights, f, work, wp, iwp, parameters);
    EXPECT_THAT(y, testing::Each(0));
    // DJACILU gets the plain weights and DPSOLILU the ones divided by sqrt(n), so the scaling has
    // to wait until here; for n = 16 it is a factor of 1/4.
    blas::Scale(1 / std::sqrt(static_cast<double>(n)), weights);
    return outcome;
  }

  void ExpectExactSolve(IluParameters parameters, double cj) {
    ASSERT_EQ(Factor(parameters, cj).error, 0);
    const Vector x = Wave(n);
    Vector b = Times(a, x);
    // The matrix factored is A + cj I, as y' adds cj to the diagonal.
    blas::Axpy(cj, x, b);
    DPSOLILU(weights, wp, iwp, b, parameters);
    EXPECT_THAT(b, Pointwise(DoubleNear(1e-10), x));
  }

  Dense a;
  std::size_t n;
  Vector weights = Vector(n);
  Vector wp;
  std::vector<int> iwp;
  int partialCalls = 0;
};

// The band spans the whole matrix, fill is allowed up to n and the tolerances are zero, so the
// incomplete factors are the complete ones.
IluParameters WithoutDropping(int n, IluMethod method = IluMethod::ILUT) {
  return {{n - 1, n - 1}, 5, n, method, n, 0, 0, RowNorm::sum, 0, 0, 0, 0, 1};
}

TEST(Preconditioner, SolvesExactlyWithoutDropping) {
  // Bits of options switch pivoting, reordering, row scaling and column scaling, lowest first: 5
  // is pivoting with row scaling.
  for (int options = 0; options < 16; ++options) {
    SCOPED_TRACE(options);
    const bool pivoting = (options & 1) != 0;
    IluParameters parameters = WithoutDropping(16, pivoting ? IluMethod::ILUTP : IluMethod::ILUT);
    parameters.reordering = options >> 1 & 1;
    parameters.rowScaling = options >> 2 & 1;
    parameters.columnScaling = options >> 3 & 1;
    // Turned rows leave zeros on the diagonal, so that only pivoting can succeed.
    Dense a = GridMatrix(4);
    if (pivoting) std::ranges::rotate(a, a.begin() + 6);
    LinearProblem problem(a);
    // A cj other than zero would fill the zeros on the turned diagonal, so the pivoting runs use
    // 0.
    problem.ExpectExactSolve(parameters, pivoting ? 0 : 3);
    EXPECT_EQ(problem.partialCalls, 16);
    EXPECT_EQ(problem.system.statistics.jacobianEvaluations, 1);
  }
}

TEST(Preconditioner, DifferencesABandInGroups) {
  LinearProblem problem(GridMatrix(4));
  IluParameters parameters = WithoutDropping(16);
  parameters.band = {4, 4};
  problem.ExpectExactSolve(parameters, 3);
  // ExpectExactSolve counted in its own copy of the parameters, hence the second factoring.
  // Columns 4 + 4 + 1 = 9 apart, such as 0 and 9, share no row, so 9 evaluations do for 16
  // columns.
  problem.Factor(parameters, 3);
  EXPECT_EQ(parameters.residualEvaluations, 9);
}

TEST(Preconditioner, ReordersAPathInTheLeastStorage) {
  Dense path(6, Vector(6));
  for (int i = 0; i < 5; ++i) path[i][i + 1] = 1;
  IluParameters parameters = WithoutDropping(6);
  // Five links and the six diagonal entries from cj make 11, which fit in two places a row, 12.
  parameters.LENPFAC = parameters.LENPLUFAC = 2;
  parameters.reordering = 1;
  LinearProblem(path).ExpectExactSolve(parameters, 2);
}

struct Case {
  std::function<void(IluParameters&)> change;
  int error;
  bool stop = false;
  const char* message = "";
};

TEST(Preconditioner, SaysWhyItFails) {
  // In the first case there are 2 * 36 = 72 places. The first 16 columns of the grid take 69, and
  // the fourth entry of column 17, in row 18, is the 73rd.
  const Case cases[] = {
      {[](auto& p) { p.LENPFAC = 2; }, 1, true, "Increase LENPFAC\n\nStorage exceeded at (i,j)=(18,17)\n"},
      {[](auto& p) { p.LENPLUFAC = 2; }, -2, true, "from ILUT:ierr=-2\n\nierr=-2 --> Matrix L overflows.\nIncrease"},
      {[](auto& p) { p.LFILILUT = -1, p.method = IluMethod::ILUTP; }, -4, false, "from ILUTP:ierr=-4\n\nierr=-4 -->"},
      {[](auto& p) { p.jacobianOutput = 1; }, 1, true},
  };
  for (const Case& c : cases) {
    LinearProblem problem(GridMatrix(6));
    IluParameters parameters = WithoutDropping(36);
    c.change(parameters);
    const IluOutcome outcome = problem.Factor(parameters, 1);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.stop, c.stop);
    EXPECT_THAT(problem.printed.errors, HasSubstr(c.message));
  }
  LinearProblem gap({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}});
  IluParameters parameters = WithoutDropping(3);
  // With cj = 0 the middle row stays empty. ILUT reports it as -5; row scaling meets it earlier
  // and reports its number, 2.
  EXPECT_EQ(gap.Factor(parameters, 0).error, -5);
  EXPECT_THAT(gap.printed.errors, HasSubstr("ierr=-5 --> Zero row encountered.\n"));
  parameters.rowScaling = 1;
  EXPECT_EQ(gap.Factor(parameters, 0).error, 2);
}

TEST(Preconditioner, ChecksItsParametersInOrder) {
  // The first case breaks two rules and gets the code of the one checked earlier. A negative
  // permutationTolerance passes under ILUT but not under ILUTP, and the last two cases need more
  // storage than the lengths given.
  const Case cases[] = {
      {[](auto& p) { p.band.upper = 0, p.LENPFAC = 1; }, 2},
      {[](auto& p) { p.LENPFAC = 1; }, 3},
      {[](auto& p) { p.method = IluMethod::ILU0; }, 5},
      {[](auto& p) { p.rowNorm = RowNorm{3}; }, 9},
      {[](auto& p) { p.jacobianOutput = 1; }, 12},
      {[](auto& p) { p.dropTolerance = -0.001; }, 21},
      {[](auto& p) { p.permutationTolerance = -1; }, 0},
      {[](auto& p) { p.permutationTolerance = -1, p.method = IluMethod::ILUTP; }, 22},
      {[](auto& p) { p.rowScaling = 1; }, 30},
      {[](auto& p) { p.reordering = 1; }, 31},
  };
  for (const Case& c : cases) {
    IluParameters parameters = WithoutDropping(10);
    c.change(parameters);
    EXPECT_EQ(DSPSETUP(10, {210, 381}, parameters).error, c.error);
  }
}

struct DenseOperator : LinearOperator {
  explicit DenseOperator(Dense matrix) : a(std::move(matrix)) {}
  void DATV(std::span<const double> v, std::span<double> product, std::span<double> work) override {
    // A solver that counted on work surviving the product would end up with NaN.
    std::ranges::fill(work, NAN);
    std::ranges::copy(Times(a, v), product.begin());
  }
  Dense a;
};

TEST(Gmres, KnowsItsTrueResidual) {
  const std::pair<KrylovLimits, bool> cases[] = {
      {{25, 25, 0}, true}, {{4, 4, 20}, true}, {{6, 2, 20}, true}, {{5, 5, 0}, false}, {{5, 2, 1}, false}};
  for (const auto& [limits, converges] : cases) {
    DenseOperator grid(GridMatrix(5));
    Vector work(Gmres::WorkLength(25, limits)), x = Wave(25), residual = x;
    const KrylovResult result = Gmres(25, limits, work).Solve(grid, x, 1e-8);
    // x went in as the right side and came back as the solution, so this leaves b - A x in
    // residual.
    blas::Axpy(-1, Times(grid.a, x), residual);
    EXPECT_EQ(result.converged, converges);
    EXPECT_EQ(blas::Norm(residual) <= 1e-8, converges);
    EXPECT_NEAR(result.residualNorm, blas::Norm(residual), 1e-13);
  }
}

TEST(Gmres, BuildsAnOrthonormalBasis) {
  const KrylovLimits limits{25, 25, 0};
  DenseOperator grid(GridMatrix(5));
  Vector work(Gmres::WorkLength(25, limits)), x = Wave(25);
  Gmres gmres(25, limits, work);
  const int iterations = gmres.Solve(grid, x, 1e-4).iterations;
  ASSERT_GT(iterations, 5);
  for (int i = 0; i <= iterations; ++i) {
    for (int j = 0; j <= i; ++j) EXPECT_NEAR(blas::Dot(gmres.basisVector(i), gmres.basisVector(j)), i == j, 1e-10);
  }
}

TEST(Gmres, GivesUpWhereItCannotProgress) {
  const KrylovLimits limits{1, 1, 5};
  Vector work(Gmres::WorkLength(2, limits));
  // The swap turns (1, 0) into (0, 1), at right angles to the residual, and the second matrix
  // turns it into zero. One basis vector cannot lessen the residual in either case, so another
  // round is pointless and x stays zero.
  for (DenseOperator a : {DenseOperator({{0, 1}, {1, 0}}), DenseOperator({{0, 0}, {0, 1}})}) {
    Vector x = {1, 0};
    const KrylovResult result = Gmres(2, limits, work).Solve(a, x, 1e-8);
    EXPECT_FALSE(result.converged);
    EXPECT_EQ(result.iterations, 1);
    EXPECT_THAT(x, testing::Each(0));
  }
}

}  // namespace
}  // namespace qel
