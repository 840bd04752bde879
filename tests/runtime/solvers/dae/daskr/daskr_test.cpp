/*
 * Drives ddaskr() through the Integration, which holds every argument of the call so that a test
 * can change one and look at the rest afterwards. To() first makes a call with too little room,
 * reads from it the lengths that the chosen options need, and then integrates. Options, limits and
 * signs must therefore be set before the first To(). The tests cover the linear methods, events
 * and roots, consistent starting values, refused input, and failures with what is allowed after
 * them.
 */
#include "runtime/solvers/dae/daskr/daskr.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "runtime/solvers/dae/daskr/reports.hpp"
#include "tests/runtime/solvers/dae/implicit_problem.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pointwise;
using enum DaeStatus;

// The solver's arguments. The work arrays have exactly the lengths that it states, so that a sanitizer sees any access
// beyond them.
class Integration : public ImplicitProblem {
 public:
  // One tolerance serves all unknowns; a test that turns on toleranceArrays replaces both vectors
  // with one element for each unknown.
  explicit Integration(ImplicitCase problem, double relative = 1e-7, double absolute = 1e-7)
      : ImplicitProblem(std::move(problem)), rtol{relative}, atol{absolute} {}

  // The tests fetch this again after To(), whose first call resizes both arrays.
  DaskrWork work() { return {rwork, iwork}; }

  // The same width on both sides of the diagonal. The heat equation needs 10, because the
  // neighbours in the next row of its grid are 10 unknowns away.
  void UseBand(int width) {
    options.banded = 1;
    work().lowerWidth = work().upperWidth = width;
  }

  // The caller states the room for the preconditioner, computed here from the finished parameters.
  // This replaces all of ilu, so a test that changes one of its members must do so afterwards.
  void UseKrylov(int width, int fill) {
    options.krylov = options.setsUpPreconditioner = 1;
    ilu = {{width, width}, 5, 12, IluMethod::ILUTP, fill, 1, 1, RowNorm::euclidean, 0, 1, 0, 0.001, 0.01};
    work().preconditionerReals = static_cast<int>(NeededIluWork(y.size(), ilu).real);
    work().preconditionerIntegers = static_cast<int>(NeededIluWork(y.size(), ilu).integer);
  }

  // The length of jroot tells the solver how many root functions there are.
  void SetRoots(int count, RootFunctions roots) {
    jroot.resize(count);
    functions.roots = std::move(roots);
  }

  // The work arrays are sized once, before the first real call. Later calls must find them
  // untouched, as they carry the state of the integration.
  DaeStatus To(double tout) {
    if (!std::exchange(sized_, true)) SizeWork();
    return Call(tout);
  }

  // The bare call, for a test that chooses the length of the work arrays itself.
  DaeStatus Call(double tout) {
    ddaskr(system, t, y, yp, tout, info, rtol, atol, idid, rwork, iwork, ilu, functions, jroot,
           {minStep, maxStep, stepsByOrder}, {leftTime, leftY, leftYp});
    return idid;
  }

  double t = 0;
  std::array<int, 20> info{};
  DaskrOptions options{{info}};
  std::vector<double> rtol, atol;
  DaeStatus idid{};
  // Just the fixed words at first, which hold the settings, the counters and the lengths needed;
  // SizeWork() adds the rest.
  std::vector<double> rwork = std::vector<double>(DaskrWork::realWords);
  std::vector<int> iwork = std::vector<int>(DaskrWork::integerWords);
  std::vector<int> signs;
  IluParameters ilu;
  DaskrFunctions functions;
  std::vector<int> jroot;
  double minStep = 1e30, maxStep = 0, leftTime = 0;
  // The element at i counts the steps of order i + 1.
  std::array<std::uint64_t, 5> stepsByOrder{};
  std::vector<double> leftY = y, leftYp = y;

 private:
  // A call with too little room leaves the lengths that it needs.
  void SizeWork() {
    // A refused call sets the mode to failed, so the mode is put back and the message about room
    // dropped before the real call.
    const int mode = options.mode;
    Call(t + 1);
    options.mode = mode;
    printed.errors.clear();
    const std::size_t reals = work().neededReals, integers = work().neededIntegers;
    // Input that is refused before the lengths are worked out leaves none. The arrays stay as they
    // are, and the real call then reports the same fault.
    if (reals == 0) return;
    rwork.resize(reals);
    // The signs follow the fixed words, and the roles come after them: -1 for an algebraic
    // unknown, 1 for a differential one. The resize below then cuts off or fills up to the length
    // that the solver stated.
    iwork.insert(iwork.end(), signs.begin(), signs.end());
    for (std::size_t i = 0; options.hasRoles() && i < y.size(); ++i) iwork.push_back(algebraic[i] != 0 ? -1 : 1);
    iwork.resize(integers);
    rwork.shrink_to_fit();
    iwork.shrink_to_fit();
  }

  bool sized_ = false;
};

using Change = std::function<void(Integration&)>;

ImplicitCase Scalar(double y, double yp, std::function<double(double t, double y, double yp)> f, int algebraic = 0) {
  return {{y}, {yp}, [f](const ImplicitPoint& p) { p.r[0] = f(p.t, p.y[0], p.yp[0]); }, algebraic};
}

ImplicitCase Decaying() {
  return Scalar(1, -1, [](double, double y, double yp) { return yp + y; });
}

// sin t and cos t.
ImplicitCase Circle() {
  return {{0, 1}, {1, 0}, [](const ImplicitPoint& p) { p.r[0] = p.yp[0] - p.y[1], p.r[1] = p.yp[1] + p.y[0]; }};
}

// On the unit square, with 10 x 10 inner points. The initial derivatives are left to the solver.
ImplicitCase Heat() {
  ImplicitCase heat{std::vector<double>(100), std::vector<double>(100), [](const ImplicitPoint& p) {
                      for (int k = 0; k < 100; ++k) {
                        // The 10 x 10 points lie 1/11 apart, so the second differences carry the
                        // factor 11^2 = 121. A neighbour beyond the edge counts as 0.
                        const double around = (k % 10 > 0 ? p.y[k - 1] : 0) + (k % 10 < 9 ? p.y[k + 1] : 0) +
                                              (k >= 10 ? p.y[k - 10] : 0) + (k < 90 ? p.y[k + 10] : 0);
                        p.r[k] = p.yp[k] - 121 * (around - 4 * p.y[k]);
                      }
                    }};
  // 4 x (1 - x) at x = (i + 1) / 11: 0 on the edge and nearly 1 in the middle. The corner point
  // starts at (40 / 121)^2 = 0.109.
  const auto arch = [](int i) { return 4 * (i + 1) / 11.0 * (1 - (i + 1) / 11.0); };
  for (int k = 0; k < 100; ++k) heat.y[k] = arch(k % 10) * arch(k / 10);
  return heat;
}

// The entries of dr/dy + cj dr/dy': cj + 4 * 121 = cj + 484 on the diagonal and -121 for each
// neighbour. The distance is taken on the grid, as the unknowns 9 and 10 follow each other but lie
// at opposite ends of two rows.
void ForEachHeatEntry(double cj, const std::function<void(int, int, double)>& set) {
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 100; ++j) {
      if (std::abs(i % 10 - j % 10) + std::abs(i / 10 - j / 10) <= 1) set(i, j, i == j ? cj + 484 : -121);
    }
  }
}

TEST(Daskr, SolvesTheHeatEquationByEveryLinearMethod) {
  const std::pair<const char*, Change> methods[] = {
      {"dense", [](Integration&) {}},
      {"banded", [](Integration& s) { s.UseBand(10); }},
      {"dense, given",
       [](Integration& s) {
         s.options.givenJacobian = 1;
         s.functions.jacobian = [](double, auto, auto, std::span<double> a, double cj) {
           // The dense matrix is stored by columns.
           ForEachHeatEntry(cj, [&](int i, int j, double value) { a[100 * j + i] += value; });
         };
       }},
      {"banded, given",
       [](Integration& s) {
         s.UseBand(10);
         s.options.givenJacobian = 1;
         s.functions.jacobian = [](double, auto, auto, std::span<double> a, double cj) {
           // Each column has 31 places, 21 for the band and 10 more above it for the fill of the
           // pivoting, which puts the diagonal at place 20. Entry (10, 0) goes to 30, the last
           // place of column 0, and (0, 10) to 310 + 10 = 320.
           ForEachHeatEntry(cj, [&](int i, int j, double value) { a[31 * j + 20 + i - j] += value; });
         };
       }},
      {"incomplete LU", [](Integration& s) { s.UseKrylov(10, 3); }},
      {"incomplete LU and basis",
       [](Integration& s) {
         s.UseKrylov(10, 0);
         s.options.hasKrylovLimits = 1;
         s.work().krylovDimension = 4, s.work().krylovOrthogonalTo = 2, s.work().krylovRestarts = 5;
         s.work().linearTolerance = 0.05;
       }},
      {"the caller's diagonal",
       [](Integration& s) {
         s.options.krylov = 1;
         // Divides by the diagonal of the matrix and returns true for success. No set-up is asked
         // for, since cj comes with each call.
         s.functions.precondition = [](double, auto, auto, double cj, std::span<double> b) {
           for (double& element : b) element /= cj + 484;
           return true;
         };
       }},
  };
  for (const auto& [name, choose] : methods) {
    SCOPED_TRACE(name);
    Integration heat(Heat());
    // Heat() leaves all derivatives at zero, which does not satisfy its equations.
    heat.options.initialValues = InitialValues::fromDifferentialUnknowns;
    choose(heat);
    ASSERT_EQ(heat.To(0.1), targetReached) << heat.printed.errors;
    EXPECT_NEAR(heat.y[44], 0.14689936692, 1e-5 * 0.147);
    EXPECT_NEAR(heat.y[0], 0.01190290406, 1e-5 * 0.012);
    EXPECT_LE(heat.work().steps, 200);
    // The count of linear iterations shows that the Krylov method ran where it was chosen, and
    // nowhere else.
    EXPECT_EQ(heat.work().linearIterations > 0, heat.options.krylov == 1);
    EXPECT_EQ(heat.printed.errors, "");
  }
}

TEST(Daskr, SolvesRobertsonAndThePendulum) {
  for (const bool krylov : {false, true}) {
    SCOPED_TRACE(krylov);
    Integration robertson(Robertson(), 1e-6, 1e-10);
    if (krylov) robertson.UseKrylov(2, 2);
    ASSERT_EQ(robertson.To(40), targetReached) << robertson.printed.errors;
    // Compared as ratios, because the components differ by orders of magnitude and one absolute
    // bound would not test the smallest.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(robertson.y[i] / robertsonAt40[i], 1, 1e-4);
    EXPECT_LE(robertson.work().steps, 400);
  }
  for (const bool krylov : {false, true}) {
    Integration pendulum(Pendulum());
    if (krylov) pendulum.UseKrylov(4, 4);
    pendulum.options.excludesAlgebraic = pendulum.options.toleranceArrays = 1;
    // Five unknowns need five elements each once toleranceArrays is set.
    pendulum.rtol = pendulum.atol = std::vector(5, 1e-7);
    ASSERT_EQ(pendulum.To(1), targetReached) << pendulum.printed.errors;
    EXPECT_NEAR(pendulum.y[0], pendulumXAt1, 2e-4);
    EXPECT_NEAR(pendulum.y[1], pendulumYAt1, 2e-4);
    EXPECT_NEAR(pendulum.y[4], pendulumForceAt1, 2e-4);
    EXPECT_LE(pendulum.work().steps, 300);
  }
}

TEST(Daskr, LocatesLandingsAfterTheOutputsAndRootsBeforeThem) {
  Integration ball(BouncingBall());
  // Crosses zero at a height of 1e-9, so while the ball falls the root comes just before the
  // landing, and while it rises just after.
  ball.SetRoots(1, [](double, auto y, auto, std::span<double> g) { g[0] = y[0] - 1e-9; });
  ball.options.initialValues = InitialValues::fromDifferentialUnknowns;
  for (const double landing : ballLandings) {
    if (ball.t > 0) {
      // After a landing the restarted ball rises through 1e-9, and that root must be reported
      // before anything else.
      ASSERT_EQ(ball.To(2), rootFound);
    }
    ASSERT_EQ(ball.To(landing - 1e-4), targetReached);
    ASSERT_EQ(ball.To(2), rootFound);
    ASSERT_EQ(ball.To(2), discontinuity);
    EXPECT_NEAR(ball.t, landing, 1e-5);
    // The left and right sides of the event are neighbouring doubles, with the ball not yet below
    // the floor on the left and below it on the right.
    EXPECT_EQ(std::nextafter(ball.leftTime, 2), ball.t);
    EXPECT_TRUE(ball.leftY[0] >= 0 && ball.y[0] < 0);
    // The unknowns jumped, so the history of the steps is void: the next call must start anew, and
    // finds derivatives to match the new values.
    ball.options.mode = CallMode::first;
  }
}

TEST(Daskr, FindsRootsInOrderWithTheirDirection) {
  for (const int everyStep : {0, 1}) {
    Integration circle(Circle(), 1e-9, 1e-9);
    circle.options.returnEveryStep = everyStep;
    // The first is zero at the start, the third has its root in the same step as the second, and the last is exact.
    circle.SetRoots(4, [](double t, auto y, auto yp, std::span<double> g) {
      g[0] = y[0], g[1] = yp[0], g[2] = y[1] + 1e-4, g[3] = t - 2;
    });
    constexpr double pi = std::numbers::pi;
    // The time, the place in jroot and the direction, 1 for rising and -1 for falling. The third
    // function is cos t + 1e-4, which falls through zero 1e-4 after pi / 2 and rises through it
    // 1e-4 before 1.5 pi.
    const std::tuple<double, int, int> roots[] = {{pi / 2, 1, -1}, {pi / 2 + 1e-4, 2, -1},  {2, 3, 1},
                                                  {pi, 0, -1},     {1.5 * pi - 1e-4, 2, 1}, {1.5 * pi, 1, 1}};
    // With everyStep set, the loop passes the plain steps and checks that none of them runs beyond
    // a root still to be reported.
    for (const auto& [time, function, direction] : roots) {
      while (circle.To(5) == stepTaken) EXPECT_LT(circle.t, time);
      ASSERT_EQ(circle.idid, rootFound);
      EXPECT_NEAR(circle.t, time, 1e-6);
      EXPECT_NEAR(circle.y[0], std::sin(time), 1e-6);
      std::vector<int> expected(4);
      expected[function] = direction;
      EXPECT_EQ(circle.jroot, expected);
    }
    while (circle.To(5) == stepTaken) continue;
    EXPECT_EQ(circle.idid, targetReached);
    // Less than one evaluation for each step, plus a hundred for locating the roots.
    EXPECT_LT(circle.work().rootEvaluations, circle.work().steps + 100);
  }
}

// The roots are 1e-14 apart, some twenty units in the last place at 2. The first also coincides
// with the target and must win over it; the second must neither be merged with it nor be lost.
TEST(Daskr, FindsARootWithinRoundingOfTheLast) {
  Integration s(Decaying());
  s.SetRoots(2, [](double t, auto, auto, std::span<double> g) { g[0] = t - 2, g[1] = 2 + 1e-14 - t; });
  ASSERT_EQ(s.To(2), rootFound);
  EXPECT_THAT(s.jroot, ElementsAre(1, 0));
  ASSERT_EQ(s.To(3), rootFound);
  EXPECT_THAT(s.jroot, ElementsAre(0, -1));
  EXPECT_EQ(s.To(3), targetReached);
}

TEST(Daskr, KeepsToItsStopTimeAndStepLimitInEitherDirection) {
  // Backwards the solution grows as exp(-t) with t < 0, hence the division by exp(-2 * way) below.
  for (const double way : {1, -1}) {
    Integration decay(Decaying());
    decay.options.hasStopTime = decay.options.hasMaxStep = decay.options.hasMaxOrder = 1;
    decay.work().stopTime = way, decay.work().maxStep = 0.01, decay.work().maxOrder = 2;
    ASSERT_EQ(decay.To(way * (1 - 1e-9)), targetReached);  // in the step that ends at the stop time
    // Asking for the time already reached is no error once the integration runs.
    EXPECT_EQ(decay.To(decay.t), targetReached);
    // The solver itself has gone on to the stop time, and the output just before it was
    // interpolated.
    EXPECT_EQ(decay.work().time, way);
    decay.work().stopTime = 2 * way;
    ASSERT_EQ(decay.To(2 * way), stopTimeReached);
    EXPECT_NEAR(decay.y[0] / std::exp(-2 * way), 1, 1e-3);
    // The steps carry the sign of the direction, so forwards the largest and backwards the negated
    // smallest gives the greatest length.
    EXPECT_LE(std::max(decay.maxStep, -decay.minStep), 0.01);
    // Place 2 counts the steps of order 3, which a maximum order of 2 rules out.
    EXPECT_EQ(decay.stepsByOrder[2], 0);
  }
}

// The solution (1 - t / 2)^2 reaches zero at t = 2, where the slope is zero as well. The max()
// keeps the root real below zero, so that the unconstrained run can overshoot slightly and still
// go on.
TEST(Daskr, KeepsTheSolutionNonNegativeOnRequest) {
  for (const int constraints : {Constraints::none, Constraints::nonNegative}) {
    Integration decay(Scalar(1, -1, [](double, double y, double yp) { return yp + std::sqrt(std::max(y, 0.0)); }), 1e-3,
                      1e-3);
    decay.options.constraints = constraints;
    decay.options.returnEveryStep = 1;
    double least = 1;
    while (decay.To(100) == stepTaken) least = std::min(least, decay.y[0]);
    EXPECT_EQ(decay.idid, targetReached);
    EXPECT_EQ(least < 0, constraints == Constraints::none);
  }
}

TEST(DaskrInitialValues, RecoverTheForceInThePendulumsRod) {
  for (const bool krylov : {false, true}) {
    Integration pendulum(Pendulum());
    if (krylov) pendulum.UseKrylov(4, 4);
    // Position and velocity are right for a rod of length 1 and only the force is missing. With
    // the speed 1 it must be 1 + 9.81 * 0.8 = 8.848, and the other unknowns must not move.
    pendulum.y = {0.6, -0.8, 0.8, 0.6, 0};
    pendulum.options.initialValues = pendulum.options.returnInitialValues = 1;
    ASSERT_EQ(pendulum.To(1), initialValuesFound);
    const double force = 1 + 9.81 * 0.8;
    EXPECT_THAT(pendulum.y, ElementsAre(0.6, -0.8, 0.8, 0.6, DoubleNear(force, 1e-7)));
    EXPECT_THAT(std::span(pendulum.yp).first(4),
                Pointwise(DoubleNear(1e-3), {0.8, 0.6, -0.6 * force, 0.8 * force - 9.81}));
    // With returnInitialValues set, the call comes back before the first step.
    EXPECT_EQ(pendulum.work().steps, 0);
    EXPECT_EQ(pendulum.printed.errors, "");
  }
}

TEST(DaskrInitialValues, AreAsExactByTheKrylovMethod) {
  // A hundredth of a tolerance off: near enough for a step's linear iteration, but three times too far for a start.
  Integration s(Scalar(
      1e-9, 0, [](double, double y, double) { return y; }, 1));
  s.options.krylov = s.options.initialValues = s.options.returnInitialValues = 1;
  ASSERT_EQ(s.To(1), initialValuesFound);
  EXPECT_NEAR(s.y[0], 0, 0.0033 * 1e-7);
}

TEST(DaskrInitialValues, KeepAJumpAndTheGivenStepThroughTheirRetries) {
  std::optional<double> firstStep;
  Integration s({{1}, {0}, [&](const ImplicitPoint& p) {
                   // The jump happens while events are free. The retries of the starting values
                   // must go on from 2 and not from the 1 that was passed in.
                   if (p.events.IsFree()) p.y[0] = 2;
                   // The first evaluation after t = 0 lies at the end of the first step tried, and
                   // so shows its length. The retries may not leave a shortened step behind.
                   if (p.t > 0 && !firstStep) firstStep = p.t;
                   p.r[0] = p.yp[0] + 1000 * p.y[0];
                 }});
  s.options.initialValues = s.options.hasFirstStep = 1;
  s.work().step = 0.01;  // ten time constants, with which the iteration hardly moves
  ASSERT_EQ(s.To(1e-3), targetReached) << s.printed.errors;
  EXPECT_GT(s.work().correctorFailures, 0);
  // The target 1e-3 is one time constant after the jump, which leaves 2 / e = 0.736.
  EXPECT_NEAR(s.y[0], 2 * std::exp(-1), 1e-5);
  EXPECT_EQ(firstStep, 0.01);
}

TEST(DaskrInitialValues, ComeFromTheDerivativesByALineSearch) {
  // Plain Newton steps on the arc tangent run away from so far out.
  for (const int lineSearchOff : {0, 1}) {
    // The derivative is given as 0.5, so y must become tan(0.5) = 0.546. From 3, a full Newton
    // step goes to 3 - 0.749 * 10 = -4.49, and the next one to about 35.
    Integration s(Scalar(3, 0.5, [](double, double y, double yp) { return std::atan(y) - yp; }));
    s.options.initialValues = InitialValues::fromDerivatives;
    s.options.returnInitialValues = s.options.hasInitialControls = s.options.excludesAlgebraic = 1;
    s.options.printLevel = 2;
    const DaskrWork work = s.work();
    // One iteration for each of up to 30 matrices. These settings lie in the fixed words, which
    // SizeWork() keeps when it lengthens the arrays.
    work.initialIterations = 1, work.initialMatrices = 30, work.initialTries = 5, work.lineSearchOff = lineSearchOff;
    work.initialTolerance = 0.01, work.leastInitialStep = 1e-10;
    if (lineSearchOff != 0) {
      EXPECT_EQ(s.To(1), noInitialValues);
      EXPECT_EQ(s.work().correctorFailures, 1);
      EXPECT_THAT(s.printed.errors, HasSubstr("Failed to get initial derivative vector\n"));
    } else {
      ASSERT_EQ(s.To(1), initialValuesFound);
      EXPECT_NEAR(s.y[0], std::tan(0.5), 1e-8);
      EXPECT_EQ(s.yp[0], 0.5);
      // At this print level the search reports its step factor, which shows that a step was
      // halved.
      EXPECT_THAT(s.printed.errors, HasSubstr("IC calculation\n\nLambda= 0.5.\n\n"));
    }
  }
}

// The solution is 0.2 on the side of the sign, where the logarithm of 5 * 0.2 is zero.
TEST(DaskrInitialValues, KeepToTheirSigns) {
  // The first Newton step from 1 leads to -0.61, where there is no logarithm.
  for (const int sign : {1, 2, -1, -2}) {
    const double side = sign > 0 ? 1 : -1;
    Integration s(Scalar(
        side, 0,
        [side](double, double y, double) {
          // Checks every point that is tried, not just the result: a step over the sign must be
          // shortened before the residual is evaluated there.
          EXPECT_GT(side * y, 0);
          return std::log(5 * side * y);
        },
        1));
    s.options.initialValues = s.options.returnInitialValues = s.options.constraints = 1;
    s.options.hasInitialControls = 1;
    // The size of the sign serves as the print level too, so both levels run on each side, and the
    // line with the index is expected at level 2 alone.
    s.options.printLevel = std::abs(sign);
    const DaskrWork work = s.work();
    work.initialIterations = 2, work.initialMatrices = 20, work.initialTries = 5;
    work.initialTolerance = 0.01, work.leastInitialStep = 1e-10;
    s.signs = {sign};
    ASSERT_EQ(s.To(1), initialValuesFound) << sign;
    EXPECT_NEAR(s.y[0], 0.2 * side, 1e-8);
    EXPECT_THAT(s.printed.errors, HasSubstr("\n\nLeaving Linesearch algorithm \n\nwith FNRM="));
    EXPECT_EQ(s.printed.errors.find("Index=1.\n") != std::string::npos, s.options.printLevel == 2);
  }
}

TEST(DaskrInitialValues, AreTriedAgainUnlessThatIsHopeless) {
  const std::pair<Change, int> cases[] = {
      {[](auto&) {}, 5},                           // a singular matrix
      {[](auto& s) { s.options.krylov = 1; }, 5},  // no linear convergence
      {[](auto& s) { s.options.krylov = 1, s.functions.precondition = [](auto...) { return false; }; }, 1},
  };
  for (const auto& [change, tries] : cases) {
    // A constant residual has no derivative at all, so neither a factored matrix nor a Krylov
    // iteration can bring it to zero.
    Integration s(Scalar(1, 0, [](double, double, double) { return 1; }));
    s.options.initialValues = InitialValues::fromDifferentialUnknowns;
    change(s);
    EXPECT_EQ(s.To(1), noInitialValues);
    // A preconditioner that returns false ends the search at once, while the other two failures
    // are met with five attempts.
    EXPECT_EQ(s.work().correctorFailures, tries);
  }
}

TEST(DaskrInitialValues, AreNoStartForAContinuation) {
  for (const bool krylov : {false, true}) {
    SCOPED_TRACE(krylov);
    // v' = i, 0 = 1 - v - i, from an inconsistent i.
    Integration s(
        {{0, 0.3}, {0, 0}, [](const ImplicitPoint& p) { p.r[0] = p.y[1] - p.yp[0], p.r[1] = 1 - p.y[0] - p.y[1]; }, 1});
    if (krylov) s.UseKrylov(1, 1);
    s.options.initialValues = s.options.returnInitialValues = 1;
    // At v = 0 the equation 0 = 1 - v - i asks for i = 1 in place of 0.3.
    ASSERT_EQ(s.To(1), initialValuesFound);
    EXPECT_NEAR(s.y[1], 1, 1e-9);
    // Starting values were found but no step was taken, so there is no history that a continuation
    // could use.
    s.options.mode = CallMode::continuation;
    EXPECT_EQ(s.To(1), illegalInput);
    EXPECT_EQ(s.options.mode, CallMode::failed);
    EXPECT_THAT(s.printed.errors, HasSubstr("info[0]=1 but the integration has not been started"));
    EXPECT_EQ(s.work().steps, 0);

    // A first call goes on from the consistent values: v = 1 - exp(-t).
    s.options.mode = CallMode::first;
    s.options.initialValues = s.options.returnInitialValues = 0;
    ASSERT_EQ(s.To(1), targetReached) << s.printed.errors;
    EXPECT_NEAR(s.y[0], 1 - std::exp(-1), 1e-5);
  }
}

TEST(Daskr, RefusesIllegalInput) {
  // Builds a change that sets all four limits, each breaking one rule: 3 vectors for 2 unknowns,
  // orthogonalisation to 2 out of 1, fewer than no restarts, and a tolerance that is not below 1.
  const auto krylovLimits = [](int dimension, int orthogonalTo, int restarts, double tolerance) {
    return [=](Integration& s) {
      s.options.krylov = s.options.hasKrylovLimits = 1;
      s.work().krylovDimension = dimension, s.work().krylovOrthogonalTo = orthogonalTo;
      s.work().krylovRestarts = restarts, s.work().linearTolerance = tolerance;
    };
  };
  // Each change is applied to the Circle with its two unknowns, t = 0 and y = (0, 1). So the sign
  // -1 contradicts y[1] = 1, and a zero atol leaves y[0] = 0 with a zero weight.
  const std::pair<Change, const char*> cases[] = {
      {[](auto& s) { s.options.mode = 2; }, "Some element of the info vector is 0"},
      {[](auto& s) { s.options.constraints = 4; }, "Some element of the info vector is 0"},
      {[](auto& s) { s.options.hasInitialControls = 2; }, "Some element of the info vector is 0"},
      {[](auto& s) { s.options.hasMaxOrder = 1, s.work().maxOrder = 6; }, "Illegal value of maximum order 6"},
      {krylovLimits(3, 1, 0, 0.5),
       "(=3) of iteration in the Krylov subspace iteration method.\n\n\n\nThis value should"},
      {krylovLimits(1, 2, 0, 0.5), "orthogonalization (=2)"},
      {krylovLimits(2, 2, -1, 0.5), "should be nonnegative"},
      {krylovLimits(2, 2, 0, 1), "convergence test constant (=1)"},
      {[](auto& s) { s.options.initialValues = s.options.hasInitialControls = 1; }, "info[17]=1 is illegal"},
      {[](auto& s) { s.UseBand(2); }, "The value of ml=2 should be between 0 and 2 inclusive"},
      {[](auto& s) { s.UseKrylov(1, 1), --s.work().preconditionerIntegers; }, "Not enough integer storage"},
      {[](auto& s) {
         s.options.constraints = 1, s.signs = {0, 3};
       },
       "Illegal iwork value with info[10]"},
      {[](auto& s) {
         s.options.constraints = 3, s.signs = {1, -1};
       },
       "Y[2] and iwork[42] are inconsistent"},
      {[](auto& s) {
         // No constraints are on, so the solver looks for the roles right after the fixed words,
         // where SizeWork() puts these signs first. The 0 is then read as a role, and the resize
         // cuts off the proper roles.
         s.options.excludesAlgebraic = 1, s.signs = {1, 0};
       },
       "Illegal iwork value with info[11]"},
      {[](auto& s) { s.t = 1; }, "The values of tout and t are equal (1)"},
      {[](auto& s) { s.t = std::nextafter(1, 0); }, "tout=1 is too close to t=1"},
      {[](auto& s) { s.options.hasMaxStep = 1; }, "The value of hmax (0) is -ve"},
      {[](auto& s) { s.rtol = {-1}; }, "some rtol component -ve"},
      {[](auto& s) {
         // One bad element is enough, here the second.
         s.options.toleranceArrays = 1, s.rtol = {1, 1}, s.atol = {1, -1};
       },
       "some atol component -ve"},
      {[](auto& s) { s.rtol = s.atol = {0}; }, "all rtol and atol components are zero"},
      {[](auto& s) { s.atol = {0}; }, "Some element of the wt array is zero"},
      {[](auto& s) { s.options.hasFirstStep = 1; }, "info[7]=1 and ho=0"},
      {[](auto& s) { s.options.hasFirstStep = 1, s.work().step = -1; }, "tout=1 is less than t=0"},
      {[](auto& s) { s.options.hasStopTime = 1, s.work().stopTime = -1; }, "tstop=-1 is less than t=0"},
      {[](auto& s) { s.options.hasStopTime = 1, s.work().stopTime = 0.5; }, "Stopping point for integration defined"},
      {[](auto& s) { s.To(2); }, "tout=1 is less than t=2"},
      {[](auto& s) { s.SetRoots(1, [](double, auto, auto, auto g) { g[0] = 0; }); }, "problem is ill defined"},
      {[](auto& s) { s.SetRoots(1, [](double t, auto, auto, auto g) { g[0] = t < 0.5; }), s.To(1); },
       "Two zero values"},
      {[](auto& s) { s.To(0.5), s.work().order = 6; }, "info[0]=1 but the integration has not been started"},
  };
  for (const auto& [change, message] : cases) {
    Integration s(Circle());
    // Some changes call To() themselves, which makes the call below their second one. The step
    // function stays at zero from t = 0.5 on, so its first call finds a root and the next finds
    // the function still zero.
    change(s);
    EXPECT_EQ(s.To(1), illegalInput) << message;
    EXPECT_EQ(s.options.mode, CallMode::failed);
    EXPECT_THAT(s.printed.errors, HasSubstr(message));
  }
}

TEST(Daskr, StatesTheLengthsThatItNeeds) {
  // The numbers of real and integer words for 100 unknowns. A full matrix takes 100 * 100 words,
  // and the band 31 places in each of 100 columns.
  const std::tuple<Change, int, int> cases[] = {
      {[](auto&) {}, 60 + 9 * 100 + 10000, 140},
      {[](auto& s) {
         // The length of jroot alone counts here: the call is refused before a root function would
         // be needed.
         s.UseBand(10), s.jroot = {0, 0};
       },
       60 + 6 + 9 * 100 + 3100 + 10, 140},
      {[](auto& s) { s.options.krylov = s.options.excludesAlgebraic = 1; }, 60 + 11 * 100 + 800 + 41, 140},
  };
  for (const auto& [change, reals, integers] : cases) {
    Integration s(Heat());
    change(s);
    // One word short of enough. Call() is used and not To(), which would give the array its right
    // length.
    s.rwork.resize(reals - 1);
    EXPECT_EQ(s.Call(1), illegalInput);
    EXPECT_EQ(s.printed.errors, "\n\nNot enough real storage space\n\n");
    EXPECT_EQ(s.work().neededReals, reals);
    EXPECT_EQ(s.work().neededIntegers, integers);
  }
}

TEST(Daskr, SaysWhyItFailsAndRefusesToGoOn) {
  const ImplicitCase singular = Scalar(1, 0, [](double, double, double) { return 1; });
  // No multiple of the residual helps: the matrix turns every vector by a right angle.
  const ImplicitCase turning{{1, 1}, {0, 0}, [](const ImplicitPoint& p) { p.r[0] = p.y[1], p.r[1] = -p.y[0]; }};
  const Change nothing = [](auto&) {};
  // A Krylov space of one vector, for the system below whose matrix turns that vector out of reach
  // of the residual.
  const Change oneVector = [](Integration& s) {
    s.options.krylov = s.options.hasKrylovLimits = s.work().krylovDimension = s.work().krylovOrthogonalTo = 1;
    s.work().linearTolerance = 0.05;
  };
  // The faults are timed: steps of at most 1e-3 need a thousand to reach 1, some equations turn
  // bad at t = 0.5, and one tolerance is set to zero after a first good call to 0.1.
  const std::tuple<ImplicitCase, Change, DaeStatus, const char*> cases[] = {
      {Decaying(), [](auto& s) { s.options.hasMaxStep = 1, s.work().maxStep = 1e-3; }, tooManySteps,
       "without reaching 1."},
      {Decaying(), [](auto& s) { s.rtol = s.atol = {1e-17}; }, tooMuchAccuracy, "Too much accuracy"},
      {Scalar(0, 0, [](double, double, double yp) { return yp; }), [](auto& s) { s.To(0.1), s.atol = {0}; }, badWeight,
       "an invalid number"},
      {Scalar(0, 0, [](double t, double y, double) { return t > 1e-5 ? y - 1 : NAN; }), nothing,
       correctorAndErrorTestFailed, "failed to converge and the error test"},
      {singular, nothing, singularMatrix, "repeatedly singular"},
      {singular, [](auto& s) { s.UseKrylov(1, 1); }, preconditionerSetUpFailed, "preconditioner had repeated failures"},
      {Scalar(0, 0, [](double t, double y, double) { return y - (t > 0.5); }), nothing, errorTestFailed, "error test"},
      {Scalar(1, -1, [](double t, double y, double yp) { return t > 0.5 ? NAN : yp + y; }), nothing, noConvergence,
       "corrector has failed"},
      {Decaying(), [](auto& s) { s.UseKrylov(1, 1), s.ilu.jacobianOutput = 1; }, unrecoverable, "unrecoverable error"},
      {Decaying(), [](auto& s) { s.options.krylov = 1, s.functions.precondition = [](auto...) { return false; }; },
       preconditionerSolveFailed, "arising from preconditioning"},
      {turning, oneVector, noLinearConvergence, "The iterative linear system solver \nfailed"},
  };
  for (const auto& [problem, change, status, message] : cases) {
    SCOPED_TRACE(message);
    Integration s(problem);
    change(s);
    EXPECT_EQ(s.To(1), status);
    EXPECT_THAT(s.printed.errors, testing::AllOf(HasSubstr("Error detected in DASKR"), HasSubstr(message)));
    // The time handed back is the one that the solver itself has reached, not the target.
    EXPECT_EQ(s.t, s.work().time);
    // The second call comes without any repair and without a new mode. It must end the run, so
    // that a caller who ignores the status cannot loop forever.
    EXPECT_THAT(s.FatalMessageOf([&] { s.To(1); }),
                HasSubstr(platform::Format("idid = %d\n\nRun terminating.\n", static_cast<int>(status))));
  }
}

TEST(Daskr, GoesOnOnceTheCauseOfAFailureIsMended) {
  Integration s(Circle(), 1e-17, 1e-17);
  s.UseKrylov(1, 1);
  // After UseKrylov(), which would overwrite it. Two causes of failure now wait behind each other,
  // the tolerance and this setting.
  s.ilu.jacobianOutput = 1;
  ASSERT_EQ(s.To(1), tooMuchAccuracy);
  // The solver has raised the tolerances to what it could reach. The test then sets its own.
  EXPECT_GT(s.rtol[0], 1e-15);

  s.rtol = s.atol = {1e-7};
  // The failure left the mode at failed; setting it back says that the cause is mended.
  s.options.mode = CallMode::continuation;
  ASSERT_EQ(s.To(1), unrecoverable);

  s.ilu.jacobianOutput = 0;
  s.options.mode = CallMode::continuation;
  s.options.returnEveryStep = 1;
  ASSERT_EQ(s.To(1), stepTaken);
  EXPECT_EQ(s.work().matrices, 2);  // the first was never factored
  s.options.returnEveryStep = 0;
  ASSERT_EQ(s.To(1), targetReached);
  EXPECT_NEAR(s.y[0], std::sin(1), 1e-5);
}

TEST(Daskr, GivesUpOnAModelThatChatters) {
  // Every evaluation reports a change, so each call ends with a discontinuity however often it is
  // restarted.
  Integration s(
      {{1}, {-1}, [](const ImplicitPoint& p) { p.events.ReportDisconChange(true), p.r[0] = p.yp[0] + p.y[0]; }});
  int restarts = 0;
  const std::string message = s.FatalMessageOf([&] {
    for (; s.To(1) == discontinuity; ++restarts) s.options.mode = CallMode::first;
  });
  EXPECT_THAT(message, HasSubstr("There have been 20 consecutive restarts."));
  // Nineteen calls come back and are restarted. The twentieth ends the run inside To(), before the
  // loop counts it.
  EXPECT_EQ(restarts, 19);
}

TEST(Daskr, WarnsOfTheFailureRatesOfACallFromItsTenthStep) {
  Integration s(Circle());
  const DaskrWork work = s.work();
  // The counters start at 100 and not at 0, to show that the rates are taken from what this call
  // adds. The performance object must be made after they are set, as it measures from there.
  work.steps = work.stepsBeforeCall = work.newtonIterations = work.correctorFailures = work.linearFailures = 100;
  KrylovPerformance performance(work);
  work.steps += 9, work.newtonIterations += 20, work.correctorFailures += 12, work.linearFailures += 19;
  // Nine steps are too few to judge, however bad the rates are.
  performance.WarnIfPoor();
  EXPECT_EQ(s.printed.errors, "");
  ++work.steps;
  // Now 12 failures in 10 steps give the rate 1.2, and 19 linear failures in 20 Newton iterations
  // give 0.95.
  performance.WarnIfPoor();
  EXPECT_THAT(s.printed.errors, HasSubstr("Nonlinear convergence failure rate = 1.2.\n"));
  EXPECT_THAT(s.printed.errors, HasSubstr("Linear convergence failure rate = 0.95.\n"));
}

TEST(Daskr, WarnsTenTimesOfAPoorKrylovIteration) {
  Integration heat(Heat());
  heat.options.initialValues = heat.options.krylov = heat.options.hasKrylovLimits = 1;
  // One vector and no preconditioner make each linear solution slow, while the 500 restarts let it
  // succeed in the end. The run thus reaches its target with poor rates on the way.
  heat.work().krylovDimension = heat.work().krylovOrthogonalTo = 1;
  heat.work().krylovRestarts = 500;
  heat.work().linearTolerance = 0.05;
  ASSERT_EQ(heat.To(0.1), targetReached);
  int warnings = 0;
  for (std::size_t at = 0; (at = heat.printed.errors.find("Average number of line", at + 1)) != std::string::npos;) {
    ++warnings;
  }
  // The warnings stop at ten, so that a long run does not flood the log.
  EXPECT_EQ(warnings, 10);
}

}  // namespace
}  // namespace qel
