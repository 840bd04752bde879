/*
 * Checks a bracketing root finder on smooth, linear, steep and discontinuous functions, for the
 * root, the number of evaluations it spends, its use of a starting estimate and the message for
 * each kind of failure.
 */
#include "runtime/linalg/scalar_roots.hpp"

#include <cmath>

#include "tests/runtime/core/runtime_fixture.hpp"

namespace qel {
namespace {

double CosineFixedPoint(double x) { return std::cos(x) - x; }

TEST(ScalarRoots, FindsTheRootWithFewEvaluations) {
  const struct {
    ScalarFunction f;
    double xl, xr, root;
    int evaluations;
  } cases[] = {
      {CosineFixedPoint, 0, 1, 0.7390851332151607, 12},
      {CosineFixedPoint, 1, 0, 0.7390851332151607, 12},
      {[](double x) { return x * x * x - 2 * x - 5; }, 2, 3, 2.0945514815423265, 60},
      {[](double x) { return 4 * x - 1; }, 0, 1, 0.25, 4},
      {[](double x) { return x - 2; }, 2, 2, 2, 1},
      {[](double x) { return std::exp(x) - 2; }, -1, 40, std::log(2), 70},
      {[](double x) { return x < 0.3 ? -1 : 1; }, 0, 1, 0.3, 70},
  };
  for (const auto& c : cases) {
    int evaluations = 0;
    // The second argument, -99, lies outside every bracket, so it is no help as an estimate. The
    // wrapper counts calls, and the limits in the table are upper bounds.
    const Root root = nlsolv(
        c.xl, -99, c.xr, [&](double x) { return ++evaluations, c.f(x); }, 100);
    EXPECT_TRUE(root.ok);
    EXPECT_NEAR(root.x, c.root, 1e-12);
    EXPECT_LE(evaluations, c.evaluations) << c.root;
  }
}

TEST(ScalarRoots, StartsFromAnEstimateInsideTheBracket) {
  const ScalarFunction threeRoots = [](double x) { return (x - 1) * (x - 2) * (x - 3); };
  // The estimate 3 is itself a root and is returned. With 5, outside the bracket, the search ends
  // at 2, the midpoint of 0 and 4 and also a root. The -6 and 6 are the function's values at the
  // two ends.
  EXPECT_EQ(nlsolvb(0, 3, 4, -6, 6, threeRoots, 50).x, 3);
  EXPECT_EQ(nlsolvb(0, 5, 4, -6, 6, threeRoots, 50).x, 2);
}

TEST(ScalarRoots, SaysWhyItFails) {
  // Equal ends fail here because the function is not zero at 1; in the first test the bracket from
  // 2 to 2 succeeds, as its end is a root.
  const struct {
    double xl, xr;
    int maxIterations;
    const char* message;
  } cases[] = {
      {0, 1, 0, "Error detected in nlsolv. max must be positive.\n"},
      {1, 1, 9, "Error detected in nlsolv. xl and xr must be distinct.\n"},
      {1, 2, 9, "Error detected in nlsolv.\nfunc(xl) and func(xr) have the same sign.\n"},
      {0, 1, 1, "Convergence not obtained in nlsolv using 1 iterations\n"},
  };
  for (const auto& [xl, xr, maxIterations, message] : cases) {
    PrintedText printed;
    EXPECT_FALSE(nlsolv(xl, 0, xr, CosineFixedPoint, maxIterations).ok);
    EXPECT_EQ(printed.errors, message);
  }
}

}  // namespace
}  // namespace qel
