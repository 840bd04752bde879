/*
 * Checks the dense linear solver on regular, singular, inconsistent and non-finite systems, along
 * with its reports and the matrix inverse. Load stores a matrix and creates new factors for it;
 * Solve copies the right-hand side into x, where the solution then appears. Factors are kept
 * between calls to Solve, so a test that needs a new factorization must call Load or Forget first.
 */
#include "corvath/support/arrays/linear_system.hpp"

#include <cmath>

#include "corvath/support/runtime/message_output.hpp"
#include "tests/corvath/support/array_values.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"

namespace corvath {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;
using Vector = std::vector<double>;

// The tolerance is absolute, and Pointwise also fails when the lengths differ.
auto Near(const Vector& expected, double tolerance) {
  return testing::Pointwise(testing::DoubleNear(tolerance), expected);
}

class LinearSystems : public InEvaluation {
 protected:
  // Takes the matrix by columns.
  void Load(int order, List<double> columns, FactorOptions options = {}) {
    // The 7 is the system number that the expected messages print.
    system = {7, {VectorFromScalars(columns).data.data(), order, order}, options};
    factors.emplace(order, RealAlloc(Factorization::WorkSize(order)),
                    IntegerAlloc(Factorization::IntegerWorkSize(order)));
  }

  LinearResult Solve(const Vector& rightHandSide) {
    return solveLinearSystemCore(system, x = rightHandSide, 1e-9, *factors);
  }

  LinearSystem system;
  std::optional<Factorization> factors;
  Vector x;
};

TEST_F(LinearSystems, EveryPathSolvesABadlyScaledSystemAndReusesItsFactors) {
  for (const FactorOptions options : {FactorOptions{false, false}, {true, false}, {false, true}, {true, true}}) {
    // The rows are (2000 1000 0), (1 3 0.001) and (0 1 0.004); with x = (1, 2, 3000) they give
    // 4000, 10 and 14.
    Load(3, {2e3, 1, 0, 1e3, 3, 1, 0, 1e-3, 4e-3}, options);
    EXPECT_EQ(Solve({4e3, 10, 14}), LinearResult::solved);
    EXPECT_THAT(x, Near({1, 2, 3000}, 1e-9));
    EXPECT_EQ(factors->rankRevealing(), options.revealRank);
    // Without matrix elements, the next solve can succeed only from the stored factors. Its
    // right-hand side is the first column, hence the solution (1, 0, 0).
    system.a.elements = nullptr;
    EXPECT_EQ(Solve({2e3, 1, 0}), LinearResult::solved);
    EXPECT_THAT(x, Near({1, 0, 0}, 1e-9));
  }
}

TEST_F(LinearSystems, ASingularSystemGivesThePseudoInversesSolution) {
  // The null space of (1 2 3; 4 5 6; 7 8 9) is spanned by (1, -2, 1), to which (1, 1, 1) is orthogonal.
  Load(3, {1, 4, 7, 2, 5, 8, 3, 6, 9});
  EXPECT_EQ(Solve({6, 15, 24}), LinearResult::minimumNorm);
  EXPECT_THAT(x, Near({1, 1, 1}, 1e-12));
  EXPECT_EQ(Solve({1, 4, 7}), LinearResult::minimumNorm);
  // The right-hand side is the first column, so (1, 0, 0) is one solution; removing its part along
  // (1, -2, 1), which is 1/6 of that vector, leaves the shortest one.
  EXPECT_THAT(x, Near({5.0 / 6, 1.0 / 3, -1.0 / 6}, 1e-12));

  // With a reference, the solution nearest to it is chosen. From (1, 1, 1), the offset (5, -1, -1)
  // has a component of 6/6 = 1 along (1, -2, 1), which gives (2, -1, 2).
  const Vector reference = {6, 0, 0};
  system.reference = reference;
  EXPECT_EQ(Solve({6, 15, 24}), LinearResult::minimumNorm);
  EXPECT_THAT(x, Near({2, -1, 2}, 1e-12));
  EXPECT_TRUE(lines.empty());
}

TEST_F(LinearSystems, AnInconsistentSystemIsRejectedEvenAtRankZero) {
  Load(2, {0, 0, 0, 0});
  EXPECT_EQ(Solve({0, 0}), LinearResult::minimumNorm);
  // No x makes a zero row equal -3, so the whole -3 remains as the residual; the zero right-hand
  // side above leaves none.
  EXPECT_EQ(Solve({0, -3}), LinearResult::rejected);
  EXPECT_THAT(lines, ElementsAre("Residual component 2 of system 7 is -3.000000e+000"));
  system.neverReject = true;
  EXPECT_EQ(Solve({0, -3}), LinearResult::minimumNorm);
}

TEST_F(LinearSystems, ColumnsBelowTheToleranceComeBackWhenTheResidualNeedsThem) {
  Load(2, {1, 0, 0, 1e-12});
  // The pivot 1e-12 lies below the 1e-9 that Solve passes, and this right-hand side is met without
  // the second column.
  EXPECT_EQ(Solve({1, 0}), LinearResult::minimumNorm);
  EXPECT_EQ(Solve({1, 1}), LinearResult::rejected);  // stored factors are never retried
  factors->Forget();
  EXPECT_EQ(Solve({1, 1}), LinearResult::solved);
  // The second unknown is 1 / 1e-12. Doubles near 1e12 lie about 1e-4 apart, which explains the
  // wide tolerance.
  EXPECT_THAT(x, Near({1, 1e12}, 1e-3));
}

TEST_F(LinearSystems, ValuesThatAreNotFiniteAreRejected) {
  Load(1, {2});
  EXPECT_EQ(Solve({INFINITY}), LinearResult::rejected);
  EXPECT_THAT(lines, ElementsAre("Rhs component 1 of system 7 is 1.#INF00e+000",
                                 "Solution component 1 of system 7 is 1.#INF00e+000"));
  EXPECT_FALSE(factors->Marked(0));
  // One character over the limit: the report keeps 140 characters of the name and adds three dots.
  const std::string longName(141, 'n');
  const char* const names[] = {longName.c_str()};
  system.names = names;
  Solve({-INFINITY});
  EXPECT_EQ(lines.back(), "In system 7 " + std::string(140, 'n') + "... = -1.#INF00e+000");
  Load(2, {1, NAN, 2, 3});
  EXPECT_EQ(Solve({1, 1}), LinearResult::rejected);
}

TEST_F(LinearSystems, SizesThatDisagreeNeverReachLapack) {
  Load(2, {1, 0, 0, 1});
  EXPECT_THROW(Solve({1}), RuntimeError);
  // Now the matrix and the right-hand side agree on order 1, but the factors were made for order
  // 2.
  system.a.order = 1;
  EXPECT_THROW(Solve({1}), RuntimeError);
}

TEST_F(LinearSystems, TheReportNamesTheUnknownsThatAreLeftOpen) {
  // Being static, the string can be used in the hook's lambda without a capture. It outlives the
  // test, so it is cleared first.
  static std::string log;
  log.clear();
  runtimeGlobals.messageHook = [](MessageLevel, std::string_view text) { log += text; };
  Load(3, {1, 0, 0, 0, 0, 0, 0, 0, 2});
  const char* const names[] = {"a", "b", "c"};
  system.names = names;
  EXPECT_TRUE(solveLinearSystem(system, x = {1, 0, 2}, {0.5, 1, 79}, *factors));
  // Only the last number differs from the call above, and the two calls together log a single
  // report.
  EXPECT_TRUE(solveLinearSystem(system, x = {1, 0, 2}, {0.5, 1, 80}, *factors));
  EXPECT_EQ(log,
            "... System of equations is singular at Time = 0.5\n...    Linear system of equations number = 7\n"
            "... Variables which cannot be uniquely computed:\nb = 0\n"
            "... Simulation continues with minimum norm solution.\n");
  EXPECT_FALSE(solveLinearSystemBasic(7, {}, system.a, x = {1, 1, 2}, {}, *factors));
  // The hook is global and would go on collecting messages from later tests if it stayed set.
  runtimeGlobals = {};
  EXPECT_THAT(log, EndsWith("... NOT ACCEPTING SINCE TOO LARGE RESDIUAL\n"));
  EXPECT_THAT(lines, ElementsAre(StartsWith("Residual component 2"), "... 2"));
}

TEST_F(LinearSystems, Inverse) {
  EXPECT_THAT(Listed(RealInverse(Reals({2, 2}, {4, 7, 2, 6})).data), Near({0.6, -0.7, -0.2, 0.4}, 1e-14));
  // Eight is the four reals of the argument plus the four of the result, so no work storage is
  // still taken.
  EXPECT_EQ(markStoragePlace().Realbuffer, 8);
  // A 1 x 1 zero gives 0 without an error, unlike the 2 x 2 zero matrix below.
  EXPECT_TRUE(Holds(RealInverse(Reals({1, 1}, {0})), {1, 1}, {0}));
  EXPECT_TRUE(Holds(RealInverse(Reals({0, 0}, {})), {0, 0}, {}));
  for (const Vector& singular : {Vector{1, 2, 2, 4}, Vector{0, 0, 0, 0}}) {
    EXPECT_THAT(ErrorOf([&] { RealInverse(Reals({2, 2}, singular)); }), EndsWith("Inverse failed"));
  }
}

}  // namespace
}  // namespace corvath
