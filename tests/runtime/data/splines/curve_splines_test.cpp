/*
 * Tests interpolation from the interval search up to cubic and linear curves, surfaces, families
 * of curves and stacks of families, along with tables kept by the caller and a friction model.
 * Splines are created once, addressed by index and evaluated repeatedly. In free mode an
 * evaluation picks its interval; after Lock it stays on the old piece, even beyond the piece's
 * end, and reports the change. Data are often multilinear functions, which interpolation and
 * extrapolation must reproduce.
 */
#include <cmath>

#include "runtime/data/splines/friction.hpp"
#include "runtime/data/splines/linear_spline_2d.hpp"
#include "runtime/data/splines/multiple_spline.hpp"
#include "runtime/data/splines/table_lookup.hpp"
#include "tests/runtime/data/splines/spline_fixture.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using CurveTest = SplineTest;

TEST(Intervals, EverySearchGivesTheIntervalThatStartsAtAKnot) {
  const Vector points = {0, 1, 3, 7};
  // An x on a knot belongs to the interval starting there, anything left of the first knot gives
  // -1, and x = 7 or beyond gives the last index, 3.
  for (const auto& [x, interval] : {std::pair{-1.0, -1}, {0, 0}, {1, 1}, {2.9, 1}, {3, 2}, {7, 3}, {9, 3}}) {
    EXPECT_EQ(FindInterval(x, points), interval);
    for (const auto search : {TrackInterval, RecheckInterval}) {
      // The starts run past both ends of the knots, so a stale or invalid word must be corrected
      // too. The return value tells whether it had to be.
      for (int start = -3; start < 6; ++start) {
        int word = start;
        EXPECT_EQ(search(x, points, word), start != interval);
        EXPECT_EQ(word, interval);
      }
    }
  }
  EXPECT_EQ(ReducePeriodic(7, points), 0);
  // Adding the period 7 to -1e-300 rounds to exactly 7, the excluded end, so the result has to be
  // brought back to 0.
  EXPECT_EQ(ReducePeriodic(-1e-300, points), 0);
  // One knot spans no period, so the value comes back unchanged.
  EXPECT_EQ(ReducePeriodic(5, Vector{1}), 5);
}

TEST(Segments, WorkInEitherDirection) {
  // The last pair passed to a call holds the second derivatives at the two ends. With 6 and 0 over
  // a level chord, the value at the middle is 0.5^3 - 0.5 = -0.375.
  const double up[] = {0, 1}, down[] = {1, 0}, level[] = {0, 0}, bentFirst[] = {6, 0}, bentLast[] = {0, 6};
  EXPECT_EQ(splsegval(0.5, up, level, bentFirst), -0.375);
  EXPECT_EQ(splsegslope(0.5, up, level, bentFirst), 0.25);
  // The reversed knots, with their values and second derivatives reversed alike, describe the same
  // curve, so value and slope must agree.
  EXPECT_DOUBLE_EQ(splsegval(0.2, down, down, bentLast), splsegval(0.2, up, up, bentFirst));
  EXPECT_DOUBLE_EQ(splsegslope(0.2, down, down, bentLast), splsegslope(0.2, up, up, bentFirst));
}

TEST_F(CurveTest, CubicIndicesAndRefusals) {
  const Vector x = {0, 1, 2};
  const Vector y = {0, 1, 0};
  const CurveEnd cyclic{1, CubicEnd::cyclic};
  ExpectRefused(splinit_(system, Vector{0, 1}, y, {}, {}), "at least 3 data points");
  ExpectRefused(splinit_(system, Vector{1, 3, 2}, y, {}, {}), "items 2 and 3 which values are 3 and 2");
  ExpectRefused(splinit_(system, x, x, cyclic, {}), "first and last y-values");
  // A cyclic condition at just one end is refused, since both ends describe the same closure.
  ExpectRefused(splinit_(system, x, y, {}, cyclic), "inconsistent");

  ASSERT_EQ(splinit_(system, x, y, {}, {}), 0);
  ASSERT_EQ(splinit_(system, x, y, cyclic, {}), 1);
  // With free ends the second derivative at the middle knot is -3, so the slope at 0 is 1 + 3/6 =
  // 1.5.
  EXPECT_DOUBLE_EQ(getspd(system, 0, 0), 1.5);
  int word = unsetInterval;
  EXPECT_DOUBLE_EQ(getsp2(system, 0, 0.5, word), -1.5);
  Lock();
  // The first interval is kept, where the second derivative is -3x, giving -4.5 at 1.5. The
  // interval actually containing 1.5 would give -1.5.
  EXPECT_DOUBLE_EQ(getsp2(system, 0, 1.5, word), -4.5);
  EXPECT_TRUE(ChangeReported());
  EXPECT_THAT(FatalMessageOf([&] { getsp2(system, 1, 0, word); }), HasSubstr("cyclic data"));

  freespl(system, 0);
  EXPECT_THAT(FatalMessageOf([&] { getspl(system, 0, 0); }), HasSubstr("This cubic spline has been freed."));
  freespl(system, 1);
  // Freeing the highest index gives it up altogether, so the second call finds no such index;
  // index 0, freed below it, still reports that it was freed.
  freespl(system, 1);
  EXPECT_THAT(printed.errors, HasSubstr("Call to freespl with invalid index 1"));
  EXPECT_EQ(splinit_(system, x, y, {}, {}), 1) << "only the highest index is given again";
}

TEST_F(CurveTest, LinearValueSlopeAndIntegrals) {
  // The points are given from right to left. In ascending order they are (1,1), (2,2), (3,3) and
  // (4,1); the left end continues its slope and the right end holds 1.
  const Vector x = {4, 3, 2, 1};
  const Vector y = {1, 3, 2, 1};
  const int index = InitLinearSpline(system, x, y, 1, 2);
  // The integral starts at x = 0, not at the first point: at 3.5 it is 9/2 + 1.25 = 5.75, and at
  // -1 it is 1/2 along the extended line.
  const std::array<double, 4> cases[] = {{-1, -1, 1, 0.5}, {2.5, 2.5, 1, 3.125}, {3.5, 2, -2, 5.75}, {6, 1, 0, 8.5}};
  for (const auto& [at, value, slope, integral] : cases) {
    EXPECT_DOUBLE_EQ(LinearSplineValue(system, index, at, true), value);
    EXPECT_DOUBLE_EQ(LinearSplineSlope(system, index, at, true), slope);
    EXPECT_DOUBLE_EQ(LinearSplineIntegral(system, index, at, true), integral);
  }
  // This integrates 1/y from the first point and holds the value at both ends. Up to 5 that is log
  // 3, then log(3)/2 over the falling piece, then 1 over the held end.
  EXPECT_DOUBLE_EQ(intinvbm(system, index, 0), -1);
  EXPECT_DOUBLE_EQ(intinvbm(system, index, 2), std::log(2));
  EXPECT_DOUBLE_EQ(intinvbm(system, index, 5), 1.5 * std::log(3) + 1);

  const int point = InitLinearSpline(system, Vector{2}, Vector{3}, 0, 0);
  // A single point stands for a constant, so the integral is 3 * 5.
  EXPECT_EQ(LinearSplineIntegral(system, point, 5, false), 15);
  EXPECT_THAT(FatalMessageOf([&] { intinvbm(system, point, 0); }), HasSubstr("only one data point"));
  ExpectRefused(InitLinearSpline(system, x, y, 1, 4), "right-hand data");
  ExpectRefused(InitLinearSpline(system, x, x, 3, 1), "first and last y-values");

  int word = unsetInterval;
  LinearSplineValueWithHint(system, index, 1.5, true, word);
  Lock();
  LinearSplineValueWithHint(system, index, 2.5, true, word);
  EXPECT_FALSE(ChangeReported()) << "a collinear point is no knot";
  // The locked piece is the line from 1 to 3, so its slope 1 is returned at 3.5 instead of -2.
  EXPECT_EQ(LinearSplineSlopeWithHint(system, index, 3.5, true, word), 1);
  EXPECT_DOUBLE_EQ(LinearSplineIntegralWithHint(system, index, 2, true, word), 2);
  Lock();
  // With time events on, the input is taken as time, and crossing a knot yields the time of the
  // knot itself, 3, although the evaluation is at 3.5.
  SetLinearSplineTimeEvents(system, index, true);
  state.BeginDisconStep(1.5, 10);
  state.SetDisconTime(3.5);
  EXPECT_DOUBLE_EQ(LinearSplineValueWithHint(system, index, 3.5, true, word), 3.5);
  EXPECT_EQ(state.GetTimeDiscon(), 3);

  freelsp(system, index);
  freelsp(system, index);
  EXPECT_THAT(printed.errors, HasSubstr("This linear spline has already been freed."));
  EXPECT_THAT(FatalMessageOf([&] { LinearSplineValue(system, 2, 0, false); }), HasSubstr("No linear spline with"));
}

// The same tent of three knots along the periodic axis of each kind.
TEST_F(CurveTest, LockedPeriodicAxesContinueTheirIntervalBothWays) {
  const Vector knots = {0, 1, 2};
  const int curve = InitLinearSpline(system, knots, Vector{0, 1, 0}, 3, 3);
  const int surface = InitLinearSpline2d(system, Grid({{0, 1}, knots}, {0, 0, 1, 1, 0, 0}), {1, 1, 3, 3});
  // Three curves of two points each, both with the same value, so the tent appears in the
  // direction from curve to curve.
  const int family =
      msplinit_(system, {std::vector{2, 2, 2}, Vector{0, 1, 0, 1, 0, 1}, knots, Vector{0, 0, 1, 1, 0, 0}},
                {.top = 3, .bottom = 3});
  const std::function<double(double)> kinds[] = {
      [&](double t) { return LinearSplineValue(system, curve, t, true); },
      [&](double t) { return getlspl2_(system, surface, 0.5, t, true); },
      [&](double t) { return getmspl_(system, family, 0.5, t, true); },
  };
  // The columns are start, target and value on the kept piece. From 1.5 the falling piece 2 - t
  // continues to 1.25 at 0.75 and, across the end of the period, to -0.25 at 2.25.
  const std::array<double, 3> moves[] = {{0.5, 1.25, 1.25}, {0.5, -0.25, -0.25}, {1.5, 0.75, 1.25}, {1.5, 2.25, -0.25}};
  for (const auto& value : kinds) {
    Free();
    value(0.5);
    // An infinite input has no place within a period, so the result must be NaN; the known
    // interval from the call before must not lead to a number.
    EXPECT_TRUE(std::isnan(value(HUGE_VAL)));
    for (const auto& [from, to, continued] : moves) {
      Free();
      // Adding 4 shifts by two periods of 2, so the kept piece must be continued relative to the
      // right period.
      EXPECT_EQ(value(from + 4), 0.5);
      Lock();
      EXPECT_EQ(value(to + 4), continued);
      EXPECT_TRUE(ChangeReported());
    }
  }
  EXPECT_FALSE(state.IsPanicStepRequested());

  // On the tent a move always ends in a neighbouring interval. Here, with the mode still locked,
  // the jump from 0.5 to 2.5 skips an interval, which asks for a panic step.
  const int zigzag = InitLinearSpline(system, Vector{0, 1, 2, 3, 4}, Vector{0, 1, 0, 1, 0}, 3, 3);
  LinearSplineValue(system, zigzag, 0.5, true);
  LinearSplineValue(system, zigzag, 2.5, true);
  EXPECT_TRUE(state.IsPanicStepRequested());
}

TEST_F(CurveTest, SurfaceExtrapolatesOrHoldsOnEachSide) {
  const Grid grid = Sample({{2, 1, 0}, {0, 1, 3}}, [](const Vector& p) { return (1 + p[0]) * (2 + p[1]); });
  // x continues below its range and holds above it, while y does the reverse. At (4, -1) both are
  // held at (2, 0), giving 3 * 2 = 6 with no slope.
  const int index = InitLinearSpline2d(system, grid, {1, 3, 2, 1});
  const std::array<double, 5> cases[] = {
      {0.5, 2, 6, 4, 1.5}, {-2, 5, -7, 7, -1}, {4, 2, 12, 0, 3}, {0.5, -1, 3, 2, 0}, {4, -1, 6, 0, 0}};
  for (const auto& [x, y, value, byX, byY] : cases) {
    EXPECT_DOUBLE_EQ(getlspl2_(system, index, x, y, true), value);
    EXPECT_DOUBLE_EQ(getlspdx_(system, index, x, y, true), byX);
    EXPECT_DOUBLE_EQ(getlsp2d_(system, index, x, y, true), byY);
  }
  // Slopes come in ascending order of the axes although x was given descending: along x one row
  // per interval, along y one row per x knot.
  EXPECT_THAT(ComputeSlopes2d(system, index, 1), ElementsAre(Vector{2, 3, 5}, Vector{2, 3, 5}));
  EXPECT_THAT(ComputeSlopes2d(system, index, 2), ElementsAre(Vector{1, 1}, Vector{2, 2}, Vector{3, 3}));

  Lock();
  // The last free evaluation was at (4, -1), so the locked surface still sees x beyond its end.
  EXPECT_EQ(getlspdx_(system, index, 0.5, 2, true), 0) << "still beyond the held end";
  EXPECT_TRUE(ChangeReported());

  // Positions count from 0 in ascending order, so (0, 2) is the point x = 0, y = 3.
  setlspl2point_(system, index, 0, 2, 42);
  EXPECT_EQ(getlspl2_(system, index, 0, 3, false), 42);
  EXPECT_THAT(FatalMessageOf([&] { setlspl2point_(system, index, 3, 0, 0); }), HasSubstr("invalid position"));
  ExpectRefused(InitLinearSpline2d(system, Grid({{0, 1}, {0, 1}}, {1, 2, 1, 3}), {1, 1, 3, 1}), "Check the 2 row");
  ExpectRefused(InitLinearSpline2d(system, Grid({{0, 1}, {0}}, {1, 2}), {1, 1, 1, 1}), "at least 2 data points");
  // Index 1 is invalid because the two refused surfaces took none.
  EXPECT_THAT(FatalMessageOf([&] { getlspl2_(system, 1, 0, 0, false); }), HasSubstr("getlspl2_ with invalid index 1"));
}

// Curves of unequal points, in no order, of (1 + x)(2 + y)(3 + z).
struct Stack {
  explicit Stack(Vector slices) : z(std::move(slices)) {
    const std::pair<double, Vector> curves[] = {{3, {0, 1, 4}}, {1, {5, 2, 0.5, -1}}, {2, {0, 0.1, 3}}};
    for (const double slice : z) {
      curvesPerSlice.push_back(std::size(curves));
      for (const auto& [parameter, points] : curves) {
        counts.push_back(points.size());
        y.push_back(parameter);
        for (const double point : points) {
          x.push_back(point);
          // A NaN slice uses z = 0 in the values, so the only bad number is in z and the refusal
          // must come from there.
          values.push_back((1 + point) * (2 + parameter) * (3 + (std::isnan(slice) ? 0 : slice)));
        }
      }
    }
  }
  // Meaningful for a single slice, since further slices would repeat the curve parameters 3, 1 and
  // 2, and duplicates are refused.
  CurveFamilyView family() const { return {counts, x, y, values}; }
  CurveStackView stack() const { return {family(), curvesPerSlice, z}; }

  std::vector<int> counts, curvesPerSlice;
  Vector x, y, z, values;
};

TEST_F(CurveTest, FamiliesReproduceMultilinearFunctions) {
  for (const int type : {0, 1}) {
    // The slice z = -2 makes the factor 3 + z equal to 1, leaving (1 + x)(2 + y) for the family.
    const int family = msplinit_(system, Stack({-2}).family(), {.splineType = type});
    const int stack = m3dsplinit_(system, Stack({2, 0.5, 0}).stack(), {.splineType = type});
    // The points include some outside the curves, and the curves differ in their x ranges. A cubic
    // through points on a straight line is that line, so both types must agree.
    for (const auto& [x, y, z] : {std::array{0.7, 1.4, 0.2}, {2.2, 2.9, 1.1}, {-2, 0, -1}, {6, 4, 3}}) {
      EXPECT_NEAR(getmspl_(system, family, x, y, true), (1 + x) * (2 + y), 1e-12);
      EXPECT_NEAR(getmspdx_(system, family, x, y, true), 2 + y, 1e-12);
      EXPECT_NEAR(getmspdy_(system, family, x, y, true), 1 + x, 1e-12);
      EXPECT_NEAR(getm3dspl_(system, stack, x, y, z, true), (1 + x) * (2 + y) * (3 + z), 1e-12);
      EXPECT_NEAR(getm3dspdx_(system, stack, x, y, z, true), (2 + y) * (3 + z), 1e-12);
      EXPECT_NEAR(getm3dspdy_(system, stack, x, y, z, true), (1 + x) * (3 + z), 1e-12);
      EXPECT_NEAR(getmspdz_(system, stack, x, y, z, true), (1 + x) * (2 + y), 1e-12);
    }
  }
  const int held = m3dsplinit_(system, Stack({0, 1}).stack(), {.top = 2, .bottom = 1});
  // z = 9 is held at the last slice, 1, giving the factor 4, while y = 0 below the lowest curve is
  // extrapolated to the factor 2.
  EXPECT_DOUBLE_EQ(getm3dspl_(system, held, 1, 0, 9, false), 2 * 2 * 4);
  EXPECT_EQ(getmspdz_(system, held, 1, 0, 9, false), 0);
}

TEST_F(CurveTest, FamiliesRefuseBadData) {
  // Every call spoils a fresh copy in a single place, so a refusal cannot stem from an earlier
  // change.
  const auto spoilt = [&](auto spoil, const FamilySettings& settings = {}) {
    Stack data({0});
    spoil(data);
    return msplinit_(system, data.family(), settings);
  };
  const auto unspoilt = [](Stack&) {};
  ExpectRefused(spoilt([](Stack& s) { s.counts[1] = 1; }), "not the case for the spline # 2");
  // The first curve takes values 0 to 2, so values[6] is the fourth of the second curve.
  ExpectRefused(spoilt([](Stack& s) { s.values[6] = NAN; }), "the 4th z-value of the spline # 2 is NaN");
  ExpectRefused(spoilt([](Stack& s) { s.x[1] = 0; }), "x-values of the spline # 1 are not strictly monotonic");
  ExpectRefused(spoilt([](Stack& s) { s.y[0] = 2; }), "which values are 2)");
  ExpectRefused(spoilt([](Stack& s) { s.y[1] = NAN; }), "the 2th y-value is NaN");
  ExpectRefused(spoilt(unspoilt, {.top = 0}), "top data out of range");
  ExpectRefused(spoilt(unspoilt, {.bottom = 3}), "last z-values must be the same");
  ExpectRefused(spoilt(unspoilt, {.left = {3}}), "not the case in the spline 1");
  ExpectRefused(spoilt(unspoilt, {.right = {1, CubicEnd::cyclic}, .splineType = 1}), "structure initialisation");
  ExpectRefused(m3dsplinit_(system, Stack({0}).stack(), {}), "2 splines in the z-direction");
  ExpectRefused(m3dsplinit_(system, Stack({1, 3, 2}).stack(), {}), "items 2 and 3 which values are 3 and 2");
  ExpectRefused(m3dsplinit_(system, Stack({1, NAN}).stack(), {}), "the z-values are not strictly monotonic");
  // Nothing was created by the refused calls, so not even index 0 exists.
  EXPECT_THAT(FatalMessageOf([&] { getm3dspl_(system, 0, 0, 0, 0, false); }), HasSubstr("No multiple 3d spline"));
}

TEST_F(CurveTest, CallersOwnTables) {
  const Vector x = {0, 1, 2};
  const Vector y = {0, 1e9, 4e9};
  // The caller keeps the interval in this word; the table has no index and no stored state.
  int word = 0;
  EXPECT_EQ(TableInterp1d(state, 3, x, y, word, false), 4e9);
  EXPECT_EQ(TableInterp1d(state, 3, x, y, word, true), 7e9);
  EXPECT_EQ(TableSlope1d(state, 0.5, x, y, word, false), 1e9);
  Lock();
  // Just past the knot the old and new pieces differ by about 2 in 1e9, small enough to be
  // reported as a smooth change.
  TableInterp1d(state, 1 + 1e-9, x, y, word, false);
  EXPECT_EQ(state.GetDisconStatus(), CallFlag::smoothDiscontinuity);
  // The word still names the first interval, so the locked value is 1.5e9 and not the 2.5e9 of the
  // second.
  EXPECT_EQ(TableInterp1d(state, 1.5, x, y, word, false), 1.5e9);
  EXPECT_TRUE(ChangeReported());
  word = 1000;
  // A word far out of range while locked acts as a place beyond the last knot, so the held end
  // value is returned.
  EXPECT_EQ(TableInterp1d(state, 1.5, x, y, word, false), 4e9);

  Free();
  int otherWord = 0;
  // The values run fastest along x and equal x + 5y, so extending y to 3 gives 1.5 + 15.
  EXPECT_EQ(TableInterp2d(state, 1.5, 3, x, Vector{0, 2}, Vector{0, 1, 2, 10, 11, 12}, word, otherWord, true), 16.5);
  // With a single x the table depends on y alone, whatever x is given.
  EXPECT_EQ(TableInterp2d(state, 9, 0.5, Vector{0}, x, y, word, otherWord, true), 0.5e9);
  Lock();
  word = otherWord = 0;
  // The values are zero, so the crossing changes neither value nor slope, and still it counts as a
  // full change.
  TableInterp2d(state, 1 + 1e-9, 1, x, Vector{0, 2}, Vector(6), word, otherWord, true);
  EXPECT_TRUE(ChangeReported()) << "no crossing of a surface is smooth";
}

TEST_F(CurveTest, FrictionSticksBreaksAwayAndStops) {
  system.firstEvaluation = false;
  FrictionMass body{.mass = 2,
                    .firstDamping = 1,
                    .secondDamping = 0.5,
                    .quadraticDrag = 0.25,
                    .slidingFriction = 3,
                    .breakawayForce = 5};
  double velocity = 0;
  EXPECT_EQ(FrictionAcceleration(system, body, -5, velocity), 0);
  Lock();
  // While locked the body stays stuck although 7 exceeds the breakaway force of 5; the change is
  // reported so that it can break away in free mode.
  EXPECT_EQ(FrictionAcceleration(system, body, -7, velocity), 0);
  EXPECT_TRUE(ChangeReported());
  Free();
  // Once it slides, the sliding friction 3 opposes the motion, not the breakaway force: (-7 + 3) /
  // 2 = -2.
  EXPECT_EQ(FrictionAcceleration(system, body, -7, velocity), -2);
  velocity = -2;
  // At velocity -2 the terms against the motion are friction 3, damping 1.5 * 2 = 3 and drag 0.25
  // * 4 = 1.
  EXPECT_EQ(FrictionAcceleration(system, body, -1, velocity), (-1 + 3 + 3 + 1) / 2.0);
  // The body was sliding backward, so a positive velocity means it passed through rest. The force
  // 1 cannot keep it moving, so it sticks and its velocity is set to 0.
  velocity = 1e-3;
  EXPECT_EQ(FrictionAcceleration(system, body, -1, velocity), 0);
  EXPECT_EQ(velocity, 0);

  FrictionMass massless{.slidingFriction = 3, .breakawayForce = 5, .motion = FrictionMotion::forward};
  velocity = -1e-3;
  EXPECT_EQ(FrictionAcceleration(system, massless, 6, velocity), 0);
  // Without mass no acceleration can be computed from the force 6. The body is stopped and its
  // breakaway force is raised from 5 to 6, so that it holds.
  EXPECT_EQ(massless.breakawayForce, 6);
  // With no friction forces there is no sticking, and just damping and drag oppose the motion.
  FrictionMass smooth{.mass = 2, .firstDamping = 1, .quadraticDrag = 0.25};
  velocity = -2;
  EXPECT_EQ(FrictionAcceleration(system, smooth, 1, velocity), (1 + 2 + 1) / 2.0);
}

}  // namespace
}  // namespace qel
