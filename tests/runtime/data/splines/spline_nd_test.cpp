/*
 * Checks constant, linear and cubic tables over several axes against values worked out by hand,
 * functions the methods must reproduce, and the one-dimensional spline. A test samples a grid,
 * hands it to an init call that returns an index, or -1 for a refusal, and passes the index to the
 * evaluation calls. The fixture's evaluators share one result and add the printed errors to a
 * failure. A table can remember the cell and period of its last evaluation, so in tests that lock
 * the system the order of calls matters.
 */
#include <cmath>
#include <numeric>

#include "runtime/data/splines/cubic_spline.hpp"
#include "runtime/data/splines/hermite_matrix.hpp"
#include "runtime/data/splines/segments.hpp"
#include "runtime/data/splines/spline_nd_registry.hpp"
#include "tests/runtime/data/splines/spline_fixture.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pointwise;
using Ints = std::vector<int>;

constexpr CoefficientMethod methods[] = {CoefficientMethod::spline, CoefficientMethod::akima,
                                         CoefficientMethod::harmonic, CoefficientMethod::monotone};

// Two entries for each axis, lower end first. Eighteen serve nine axes, one above the maximum of
// 8, so that a table with too many axes is refused for its dimension and not for short settings.
SplineSettings Everywhere(int indicator, int mode = 2) { return {Ints(18, indicator), Ints(18, mode), Vector(18), 1}; }

// Affine along each axis, with every mixed term.
double Multiaffine(const Vector& x) {
  double product = 1;
  double sum = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    product *= 1 + x[k] / (k + 2);
    sum += x[k] * k / 4;
  }
  return product - sum;
}

// Along one axis the function is affine, so a step of 1 gives the slope without a division or a
// truncation error. At {1, 1} the first axis goes from 1.75 to about 2.417, a slope of 2/3. The
// point is taken by value because it is changed.
double MultiaffineSlope(Vector x, std::size_t k) {
  const double before = Multiaffine(x);
  ++x[k];
  return Multiaffine(x) - before;
}

class SplineNdTest : public SplineTest {
 protected:
  // EXPECT and not ASSERT, because an ASSERT cannot stand in a function that returns a value.
  // After a failure the test goes on with whatever result holds.
  double Value(int index, const Vector& x) {
    EXPECT_TRUE(spleval(system, index, x, result)) << printed.errors;
    return result;
  }
  // Directions count from 1 here, but from 0 in MultiaffineSlope and in a gradient.
  double Slope(int index, int direction, const Vector& x) {
    EXPECT_TRUE(splevald(system, index, direction, x, result)) << printed.errors;
    return result;
  }
  double Second(int index, int first, int second, const Vector& x) {
    EXPECT_TRUE(splevald2(system, index, first, second, x, result)) << printed.errors;
    return result;
  }

  void ExpectMultiaffine(int index, const std::vector<Vector>& axes) {
    // Twice in one cell, then in others and outside.
    for (const double shift : {0.31, 0.32, -0.6, 1.4, 2.6, -1.7}) {
      Vector x;
      // An axis with one point takes that point, since the table is constant along it while the
      // function is not. The others differ by 0.03 per axis, 0.31 on the first and 0.34 on the
      // second, so that swapped axes show in the value.
      for (const Vector& axis : axes) x.push_back(axis.size() == 1 ? axis[0] : shift + 0.03 * x.size());
      EXPECT_NEAR(Value(index, x), Multiaffine(x), 1e-12 * std::max(1.0, std::abs(Multiaffine(x))));
      Vector gradient(x.size());
      ASSERT_TRUE(splevalalld(system, index, x, gradient));
      for (std::size_t k = 0; k < x.size(); ++k) {
        EXPECT_NEAR(gradient[k], axes[k].size() == 1 ? 0 : MultiaffineSlope(x, k), 1e-10);
        // Exact equality: a single slope and the same entry of the gradient must agree to the last
        // bit.
        EXPECT_EQ(Slope(index, k + 1, x), gradient[k]);
      }
    }
  }

  // Rising and falling axes with uneven steps, two of them (the third and seventh) with a single
  // point. Tests take the first few, so the position of an axis decides which counts include it.
  const std::vector<Vector> unevenAxes = {{-1, 0.25, 0.7, 2}, {2, 0.5, -1}, {0.4},       {-1, 0, 2}, {2, -1},
                                          {-1, 1, 2},         {-0.3},       {2, 0.1, -1}};
  double result = 0;
};

TEST_F(SplineNdTest, LinearReproducesMultilinearFunctionsInAnyOrderOfAxes) {
  for (int count = 1; count <= 8; ++count) {
    SCOPED_TRACE(count);
    const std::vector<Vector> axes(unevenAxes.begin(), unevenAxes.begin() + count);
    const int index = lsplinitnd(system, Sample(axes, Multiaffine), Everywhere(1));
    ExpectMultiaffine(index, axes);
    Ints order(count);
    // Filling from the back gives the reversed order, {2, 1, 0} for three axes. The check
    // afterwards passes the coordinates in their old order, so reordering must not change how
    // callers address the table.
    std::iota(order.rbegin(), order.rend(), 0);
    ASSERT_TRUE(splreorder(system, index, order));
    ExpectMultiaffine(index, axes);
  }
}

TEST_F(SplineNdTest, LinearPicksTheRightCell) {
  const Grid grid = Sample({{0, 1, 2, 3}, {7}, {0, 2, 4}}, [](const Vector& x) { return x[0] * x[0] * x[2] * x[2]; });
  const int index = lsplinitnd(system, grid, Everywhere(1));
  // Squares are interpolated, not computed: 0.5 lies halfway between 0 and 1, and 1 halfway
  // between 0 and 4, which gives 0.5 * 2. The coordinate 0 on the second axis is ignored, as that
  // axis has the single point 7.
  EXPECT_EQ(Value(index, {0.5, 0, 1}), 0.5 * 2);
  EXPECT_EQ(Value(index, {2.5, 0, 1}), 6.5 * 2);
  EXPECT_EQ(Value(index, {2.5, 0, 3}), 6.5 * 10);
  EXPECT_EQ(Value(index, {2.25, 0, 3}), 5.25 * 10);
  Vector hessian(6);
  ASSERT_TRUE(splevalalld2(system, index, Vector{2.5, 0, 3}, hessian));
  // The upper triangle by rows: 11, 12, 13, 22, 23, 33. Only the mixed entry of the first and
  // third axes is not zero, the product of the cell slopes 9 - 4 = 5 and (16 - 4) / 2 = 6.
  EXPECT_THAT(hessian, ElementsAre(0, 0, 5 * 6, 0, 0, 0));
  // The second starts at 1 so that the expected 0 proves it was written.
  double byFirst = 0, bySecond = 1, byThird = 0;
  ASSERT_TRUE(splevalvalld(system, index, {2.5, 0, 3}, {byFirst, bySecond, byThird}));
  EXPECT_THAT((Vector{byFirst, bySecond, byThird}), ElementsAre(5 * 10, 0, 6.5 * 6));
}

TEST_F(SplineNdTest, EndsHoldOrRepeat) {
  const int held = lsplinitnd(system, Grid({{0, 1, 2}}, {0, 10, 30}), Everywhere(2));
  EXPECT_EQ(Value(held, {-1}), 0);
  EXPECT_EQ(Value(held, {3}), 30);
  EXPECT_TRUE(std::isnan(Value(held, {NAN}))) << "it is no point beyond the end";
  EXPECT_EQ(Slope(held, 1, {3}), 0);
  // Beyond a held end the two calls differ: splevald gives 0, while the gradient keeps the slope
  // of the last cell, 30 - 10 = 20.
  ASSERT_TRUE(splevalalld(system, held, Vector{3}, {&result, 1}));
  EXPECT_EQ(result, 20);

  const int cyclic = lsplinitnd(system, Grid({{0, 4, 10}}, {0, 8, 0}), {{1, 3}});
  // The period is 10, so 12, -18 and 1e15 + 2 all fall on 2, halfway up to 8. At -1e300
  // neighbouring doubles lie much further apart than a period, so just the range of the table can
  // be checked.
  EXPECT_EQ(Value(cyclic, {12}), 4);
  EXPECT_EQ(Value(cyclic, {-18}), 4);
  EXPECT_EQ(Value(cyclic, {1e15 + 2}), 4);
  EXPECT_THAT(Value(cyclic, {-1e300}), testing::AllOf(testing::Ge(0), testing::Le(8)));
  EXPECT_TRUE(std::isnan(Value(cyclic, {HUGE_VAL})));

  // A step table keeps the value of the point at or below x. Its indicators have their own
  // meaning: here 2 repeats the table, where for a linear one it holds the end value.
  const int steps = csplinitnd(system, Grid({{0, 1, 2}}, {5, 6, 7}), Everywhere(1));
  EXPECT_THAT((Vector{Value(steps, {-1}), Value(steps, {0.5}), Value(steps, {1}), Value(steps, {2.5})}),
              ElementsAre(5, 5, 6, 7));
  EXPECT_FALSE(splevald(system, steps, 1, Vector{0.5}, result));
  const int square = csplinitnd(system, Grid({{0, 1, 2, 4}}, {5, 6, 5, 5}), Everywhere(2));
  EXPECT_EQ(Value(square, {3.5}), 5) << "the period is 4, although the last point makes no step";
  EXPECT_EQ(Value(square, {5.5}), 6);
  EXPECT_EQ(Value(csplinitnd(system, Grid({{1}, {2}}, {9}), Everywhere(2)), {5, -5}), 9);
}

// A lock keeps a table in the cell of its last free evaluation: the line of that cell is continued
// past the knot and a change is reported, so that the integrator sees a smooth function until it
// handles the event.
TEST_F(SplineNdTest, LockedEvaluationStaysInItsCell) {
  const Grid tent({{0, 1, 2}}, {0, 1, 0});
  const int lockable = lsplinitnd(system, tent, Everywhere(3));
  const int unlockable = lsplinitnd(system, tent, {{3, 3}});
  const int timed = lsplinitnd(system, tent, Everywhere(1));
  const int cubic = qelsplinitnd(system, tent, Everywhere(1));
  ASSERT_TRUE(splxtime(system, timed, 0, true));
  // Evaluating while free puts the tables in the first cell, where the tent is y = x; the locked
  // checks below start from there.
  for (const int index : {lockable, unlockable, timed, cubic}) Value(index, {0.5});

  Lock();
  EXPECT_EQ(Value(lockable, {0.75}), 0.75);
  EXPECT_EQ(Value(unlockable, {1.5}), 0.5);
  EXPECT_EQ(Value(unlockable, {2.5}), 0.5);
  // The cubic does move to the second cell under the lock. By symmetry its value is that at 0.5:
  // 0.5 from the chord plus 3 / 16 from the curvature -3 at the middle knot.
  EXPECT_DOUBLE_EQ(Value(cubic, {1.5}), 0.6875);
  EXPECT_FALSE(ChangeReported());
  for (const double x : {1.5, -0.25, 2.5}) {
    // Locking again clears the change reported for the previous point, which would otherwise
    // satisfy the check below.
    Lock();
    EXPECT_EQ(Value(lockable, {x}), x);
    EXPECT_TRUE(ChangeReported());
  }
  Lock();
  // The value of this cubic crossed the knot at 1 without a report; its second derivative, asked
  // for on the other side, does report.
  Second(cubic, 1, 1, {0.5});
  EXPECT_TRUE(ChangeReported());

  Lock();
  state.BeginDisconStep(0.5, 10);
  state.SetDisconTime(1.5);
  EXPECT_EQ(Value(timed, {1.5}), 1.5);
  // With its axis marked as time, the table can tell when the cell is left: at the knot 1, between
  // the step's start at 0.5 and the present 1.5.
  EXPECT_EQ(state.GetTimeDiscon(), 1);

  Free();
  EXPECT_EQ(Value(lockable, {1.5}), 0.5);
  EXPECT_EQ(Value(lockable, {-3.5}), 0.5) << "two periods back";
  Lock();
  EXPECT_EQ(Value(lockable, {-3.25}), 0.75);
  EXPECT_FALSE(ChangeReported());
  // The lock holds the period as well as the cell. Two periods back the first cell is the line y =
  // x + 4, and 0.5 on it gives 4.5.
  EXPECT_EQ(Value(lockable, {0.5}), 4.5);
}

// The cyclic spline through this tent has curvature 6 at the ends and -6 in the middle, so its
// second cell has -6 + 12 * (x - 1). That gives 3 at 1.75 and, continued under the lock, 9 at
// 2.25; a free evaluation there would wrap around to 3.
TEST_F(SplineNdTest, LockedCurvatureContinuesItsCellAcrossTheEndOfThePeriod) {
  const int index = qelsplinitnd(system, Grid({{0, 1, 2}}, {0, 1, 0}), Everywhere(3));
  EXPECT_DOUBLE_EQ(Second(index, 1, 1, {1.75}), 3);
  Lock();
  EXPECT_DOUBLE_EQ(Second(index, 1, 1, {2.25}), 9);
  EXPECT_TRUE(ChangeReported());
}

TEST_F(SplineNdTest, EveryCubicMethodReproducesMultiaffineData) {
  // For these counts the last axis has several points, so the slope checked along it is a real
  // one. With 3 axes it would be 0, whatever the function says.
  for (const int count : {1, 2, 4, 6}) {
    for (const CoefficientMethod method : methods) {
      SCOPED_TRACE(testing::Message() << count << " axes, method " << static_cast<int>(method));
      const std::vector<Vector> axes(unevenAxes.begin(), unevenAxes.begin() + count);
      const int index = qelsplinitnd(system, Sample(axes, Multiaffine), Everywhere(1), method);
      const Vector x = {0.3, 1.1, 0.4, -0.5, 0.9, 1.6};
      const Vector point(x.begin(), x.begin() + count);
      EXPECT_NEAR(Value(index, point), Multiaffine(point), 1e-12);
      EXPECT_NEAR(Slope(index, count, point), MultiaffineSlope(point, count - 1), 1e-12);
    }
  }
}

TEST_F(SplineNdTest, CubicsReproduceThePolynomialsOfTheirEndConditions) {
  const Vector uneven = {-1, -0.2, 0.5, 0.9, 2};
  const auto cubic = [](const Vector& x) { return std::pow(x[1], 3) + x[2] * x[2]; };
  // The given slopes 3 and 12 are those of the cube, 3 * x * x at -1 and 2, and the square is left
  // to end rule 4. The second point lies beyond both axes, where mode 2 has to continue the end
  // polynomials.
  const SplineSettings clamped{{1, 1, 2, 2, 4, 4}, Ints(6, 2), {0, 0, 3, 12, 0, 0}};
  const int index = qelsplinitnd(system, Sample({{7}, uneven, uneven}, cubic), clamped);
  for (const Vector& x : {Vector{7, 0.1, 1.3}, Vector{7, 2.5, -1.5}}) {
    EXPECT_NEAR(Value(index, x), cubic(x), 1e-12);
    Vector hessian(6);
    ASSERT_TRUE(splevalalld2(system, index, x, hessian));
    EXPECT_THAT(hessian, Pointwise(DoubleNear(1e-11), {0.0, 0.0, 0.0, 6 * x[1], 0.0, 2.0}));
  }

  const Grid parabola = Sample({{0, 1, 2, 3, 4}}, [](const Vector& x) { return x[0] * x[0] + x[0]; });
  // The slopes 1 and 9 are 2 * x + 1 at 0 and 4. Rule 1 must find the same ones from the data
  // alone.
  for (const SplineSettings& ends : {Everywhere(1), SplineSettings{{2, 2}, {2, 2}, {1, 9}}}) {
    const int akima = qelsplinitnd(system, parabola, ends, CoefficientMethod::akima);
    for (const double x : {0.3, 1.5, 3.9}) EXPECT_NEAR(Value(akima, {x}), x * x + x, 1e-13);
  }
}

// The natural spline through 0, 1, 4 has curvature 3 at the middle knot, so it ends with slope 3 +
// 3 / 6 = 3.5. The factor 1 + x[1] scales that by 1.5 at 0.5, and mode 1 follows this slope beyond
// the end.
TEST_F(SplineNdTest, CubicContinuesAlongItsTangent) {
  const Grid grid = Sample({{0, 1, 2}, {0, 1}}, [](const Vector& x) { return x[0] * x[0] * (1 + x[1]); });
  const int index = qelsplinitnd(system, grid, Everywhere(1, 1));
  const double endSlope = Slope(index, 1, {2, 0.5});
  EXPECT_DOUBLE_EQ(endSlope, 3.5 * 1.5);
  EXPECT_DOUBLE_EQ(Value(index, {4, 0.5}), 6 + 2 * endSlope);
  EXPECT_DOUBLE_EQ(Slope(index, 2, {4, 0.5}), 4 + 2 * 3.5);
  EXPECT_EQ(Second(index, 1, 1, {4, 0.5}), 0);
  // Both coordinates are outside here, and the calls differ: splevald2 gives 0 for the mixed
  // derivative, splevalvalld2 the 3.5 found at the corner {2, 1}.
  EXPECT_EQ(Second(index, 1, 2, {4, 3}), 0);
  double xx = 1, xy = 0, yy = 1;
  ASSERT_TRUE(splevalvalld2(system, index, {4, 3}, {xx, xy, yy}));
  EXPECT_THAT((Vector{xx, xy, yy}), Pointwise(DoubleNear(1e-13), {0.0, 3.5, 0.0})) << "here it is that of the corner";
}

TEST_F(SplineNdTest, CubicAgreesWithTheOneDimensionalSpline) {
  // Both tables begin and end with the same value, which cyclic ends require, and the second has a
  // falling axis. The loop over x runs past both ends, so the two continuation modes are compared
  // too.
  for (const Grid& grid : {Grid({{0, 0.3, 1.5, 1.7, 3, 5}}, {1, 2, -1, 0.5, 3, 1}), Grid({{4, 1, 0}}, {1, 3, 1})}) {
    for (const CubicEnd end : {CubicEnd::natural, CubicEnd::givenSlope, CubicEnd::cyclic}) {
      const int code = static_cast<int>(end);
      const int index = qelsplinitnd(system, grid, {{code, code}, {1, 2}, {0.5, -2}});
      auto older = SplineNd::Cubic(grid, {{code, code}, {1, 2}, {0.5, -2}}, Revision::older);
      const auto curve = CubicSpline::Create(grid.axes[0], grid.values, {1, end, 0.5}, {2, end, -2});
      for (double x = -1.05; x < 6; x += 0.35) {
        SCOPED_TRACE(testing::Message() << "end " << code << " at " << x);
        int word = unsetInterval;
        EXPECT_NEAR(Value(index, {x}), curve->Value(x), 1e-10);
        EXPECT_NEAR(Slope(index, 1, {x}), curve->Slope(x), 1e-10);
        EXPECT_NEAR(Second(index, 1, 1, {x}), curve->Curvature(state, x, word), 1e-10);
        EXPECT_NEAR(older->Value(state, {&x, 1}), curve->Value(x), 1e-10);
        // The spline object counts directions from 0, the calls by index from 1.
        EXPECT_NEAR(older->Derivative(state, 0, {&x, 1}), curve->Slope(x), 1e-10);
        EXPECT_NEAR(older->SecondDerivative(state, 0, 0, {&x, 1}), curve->Curvature(state, x, word), 1e-10);
      }
    }
  }
}

// Only the right mixed derivatives make it so.
TEST_F(SplineNdTest, CubicOfAProductIsTheProductOfTheCurves) {
  const Vector knots = {0, 0.5, 2, 3};
  // The middle term vanishes at 0 and 3, so each factor is 1 at both ends and can be given cyclic
  // ends.
  const auto factor = [](double x, int k) { return 1 + x * (3 - x) * (x - k); };
  const Grid grid = Sample({knots, knots, knots},
                           [&](const Vector& x) { return factor(x[0], 0) * factor(x[1], 1) * factor(x[2], 2); });
  const Vector x = {0.3, 2.6, 1.1};
  for (const Ints& ends : {Ints{1, 1, 1, 1, 1, 1}, Ints{3, 3, 1, 1, 3, 3}, Ints{1, 1, 3, 3, 1, 1}}) {
    Vector values, slopes;
    for (int k = 0; k < 3; ++k) {
      const Grid line = Sample({knots}, [&](const Vector& at) { return factor(at[0], k); });
      // The ends come in pairs, so entry 2 * k is the lower end of axis k, and Everywhere uses it
      // for both.
      const int curve = qelsplinitnd(system, line, Everywhere(ends[2 * k]));
      values.push_back(Value(curve, {x[k]}));
      slopes.push_back(Slope(curve, 1, {x[k]}));
    }
    const int index = qelsplinitnd(system, grid, {ends, Ints(6, 2), Vector(6)});
    EXPECT_NEAR(Value(index, x), values[0] * values[1] * values[2], 1e-12);
    ASSERT_TRUE(splevalvd2(system, index, 3, 1, {x[0], x[1], x[2]}, result));
    EXPECT_NEAR(result, slopes[0] * values[1] * slopes[2], 1e-12);
  }
}

TEST_F(SplineNdTest, EachMethodHasItsOwnRuleAtTheEnds) {
  using enum CoefficientMethod;
  // One chord of slope 1. With slope s given at one end, zero curvature at the other makes the
  // slope there (3 * 1 - s) / 2, which is 0 for s = 3; a parabola makes it 2 * 1 - 3 = -1.
  const Grid chord({{0, 2}}, {0, 2});
  // The chords have slopes 1 and -10, so the harmonic slope at the peak is 0 and the ends get 1.5
  // and -15. The monotone rule weighs both chords: the lower end would be (3 * 1 + 10) / 2 = 6.5
  // but is limited to 3 times its chord, the upper is (-30 - 1) / 2 = -15.5.
  const Grid peak({{0, 1, 2}}, {0, 1, -9});
  const struct {
    CoefficientMethod method;
    const Grid& grid;
    Ints ends;  // a given slope is 3
    double lower, upper;
  } cases[] = {
      {spline, chord, {2, 1}, 3, 0},      {spline, chord, {2, 4}, 3, -1},     {spline, chord, {1, 2}, 1, 1},
      {akima, chord, {2, 2}, 1, 1},       {harmonic, chord, {1, 2}, 0, 3},    {monotone, chord, {2, 1}, 3, 1},
      {harmonic, peak, {1, 4}, 1.5, -15}, {monotone, peak, {1, 1}, 3, -15.5},
  };
  for (const auto& [method, grid, ends, lower, upper] : cases) {
    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(method) << ", ends " << ends[0] << ends[1]);
    const int index = qelsplinitnd(system, grid, {ends, {2, 2}, {3, 3}}, method);
    EXPECT_NEAR(Slope(index, 1, {0}), lower, 1e-13);
    EXPECT_NEAR(Slope(index, 1, {2}), upper, 1e-13);
  }
}

TEST_F(SplineNdTest, TheOlderRevisionRoundsAsTheSegmentFormulasDo) {
  RuntimeContext olderContext(Revision::older);
  GlobalSystem older(olderContext, {});
  const Grid tent({{7}, {0, 1, 2}}, {0, 1, 0});
  const int index = qelsplinitnd(older, tent, Everywhere(1));
  // In its first cell the tent has the values 0 and 1 at the knots 0 and 1, so one array serves
  // for both. The curvature -3 is that of the natural spline.
  const double knots[] = {0, 1}, curvatures[] = {0, -3};
  for (double x = 0.01; x < 1; x += 0.07) {
    ASSERT_TRUE(splevalv(older, index, {7, x}, result));
    // Compared without a tolerance, because here the order of the operations is under test and not
    // just the formula.
    EXPECT_EQ(result, splsegval(x, knots, knots, curvatures));
    ASSERT_TRUE(splevalvd(older, index, 2, {7, x}, result));
    EXPECT_EQ(result, splsegslope(x, knots, knots, curvatures));
  }

  const Grid ramp({{0, 1, 2}}, {0, 1, 1});
  // The slopes are 1.5 at 0 and 0 at 1, which gives 0.5 + 1.5 / 8 at the middle. The curvature
  // reaches -3 at the knot 1 and is 0 in the flat cell after it.
  ASSERT_TRUE(splevalv(older, qelsplinitnd(older, ramp, Everywhere(1), CoefficientMethod::monotone), {0.5}, result));
  EXPECT_EQ(result, 0.6875) << "the second derivative jumps at 1";
}

TEST_F(SplineNdTest, LocalMethodsKeepTheShapeOfTheData) {
  const Grid rising({{0, 1, 1.2, 3, 3.1, 6}}, {0, 0.01, 5, 5, 9, 9.1});
  const int monotone = qelsplinitnd(system, rising, Everywhere(1), CoefficientMethod::monotone);
  // ASSERT stops at the first falling slope and so avoids hundreds of equal failures.
  for (double x = 0; x < 6; x += 0.01) ASSERT_GE(Slope(monotone, 1, {x}), -1e-12) << x;

  const Grid wave({{0, 1, 3, 4, 6}}, {0, 1, 7, -6, 0});
  // Around the seam the chords are -13, 3 and then 1, 3. Akima weighs 3 by |3 - 1| and 1 by |3 +
  // 13|; the harmonic mean of 3 and 1 is 1.5; the monotone method weighs it by the cell widths 2
  // and 1, giving 9 / (4 / 3 + 5 / 1).
  const std::pair<CoefficientMethod, double> slopesAtTheSeam[] = {
      {CoefficientMethod::akima, (2 * 3 + 16 * 1) / 18.0},
      {CoefficientMethod::harmonic, 1.5},
      {CoefficientMethod::monotone, 27.0 / 19},
  };
  for (const auto& [method, slope] : slopesAtTheSeam) {
    const int index = qelsplinitnd(system, wave, Everywhere(3), method);
    EXPECT_NEAR(Slope(index, 1, {0}), slope, 1e-12);
    // Just below 0 the last cell is used, so this compares the slopes on both sides of the seam.
    EXPECT_NEAR(Slope(index, 1, {-1e-9}), slope, 1e-6);
  }
}

TEST(HermiteMatrix, HasTheEntriesOfTheBicubicAndTricubicPatch) {
  Vector row;
  // Row 10 = 2 + 4 * 2 holds the coefficient of the square in both variables. The columns come in
  // fours, one for each corner: values, slopes along the first axis, slopes along the second,
  // mixed derivatives.
  for (int column = 0; column < 16; ++column) row.push_back(GetSparseMatrixElement(NCubicMatrix(2), 10, column));
  EXPECT_THAT(row, ElementsAre(9, -9, -9, 9, 6, 3, -6, -3, 6, -6, 3, -3, 4, 2, 2, 1));
  // Column 3 is the value at the corner (1, 1). On one axis that value has the weight 3t^2 - 2t^3,
  // so the entries are products of 3 and -2 at the powers 2 and 3: 9, -6, -6, 4.
  EXPECT_THAT(NCubicMatrix(2).columns[3].rows, ElementsAre(10, 11, 14, 15));
  EXPECT_THAT(NCubicMatrix(2).columns[3].values, ElementsAre(9, -6, -6, 4));
  EXPECT_THAT(NCubicMatrix(3).columns[7].rows, ElementsAre(42, 43, 46, 47, 58, 59, 62, 63));
  EXPECT_THAT(NCubicMatrix(3).columns[7].values, ElementsAre(27, -18, -18, 12, -18, 12, 12, -8));
  // Sets are bit masks ordered by size and then by their axes, not by number: 9, axes 0 and 3,
  // comes before 6, axes 1 and 2.
  EXPECT_THAT(AxisSetsInOrder(4), ElementsAre(0, 1, 2, 4, 8, 3, 5, 9, 6, 10, 12, 7, 11, 13, 14, 15));
}

TEST_F(SplineNdTest, RefusesBadTables) {
  const auto linear = [&](const Grid& grid, int indicator = 1) {
    return lsplinitnd(system, grid, Everywhere(indicator));
  };
  const Grid line({{0, 1}}, {0, 1});
  ExpectRefused(linear({{}, {}}), "strictly positive");
  ExpectRefused(linear({std::vector(9, Vector{0}), {0}}), "Call to lsplinitnd with dim=9.\nMaximum dimension is 8.");
  ExpectRefused(linear({{{0}, {1}}, {0}}), "at least 2 data points in each direction.\nPlease check axis 1.");
  ExpectRefused(linear({{{0, 1}, {}}, {}}), "Please check axis 2.");
  ExpectRefused(linear({{{0, HUGE_VAL}}, {0, 1}}), "item 2 of axis 1");
  ExpectRefused(linear({{{0, 1}}, {0, NAN}}), "item 2 of table array");
  ExpectRefused(linear({{{0, 1}}, {0}}), "1 values for 2 grid points");
  ExpectRefused(linear({{{0, 1, 1, 2}}, {0, 1, 2, 3}}), "items 2 and 3 (resp. 1 and 1) of axis 1");
  ExpectRefused(linear(line, 5), "range 1 to 4");
  // The first axis runs fastest, so the values agree across it, 0 with 0 and 1 with 1. They differ
  // across the second, which the message must name.
  ExpectRefused(linear({{{0, 1}, {0, 1}}, {0, 0, 1, 1}}, 3), "u in direction 2");
  ExpectRefused(csplinitnd(system, line, Everywhere(3)), "range 1 to 2");
  ExpectRefused(qelsplinitnd(system, line, Everywhere(1), CoefficientMethod{5}), "coefficient method (5)");
  ExpectRefused(qelsplinitnd(system, line, Everywhere(1, 3)), "'ext_mode' on axis 1");
  ExpectRefused(qelsplinitnd(system, line, Everywhere(4, 1)), "not compatible");
  // Two of the eight axes have one point and drop out of the count. The six that remain are still
  // too many for a cubic, while the first six axes, with five left, are accepted above.
  ExpectRefused(qelsplinitnd(system, Sample(unevenAxes, Multiaffine), Everywhere(1)), "dim=8.(simplified to 6).");
}

TEST_F(SplineNdTest, IntegratesAndFollowsAChangedPoint) {
  const int index = lsplinitnd(system, Grid({{-2, -1, 1, 2, 3}}, {5, -1, 1, 2, 0}), Everywhere(1));
  const auto integral = [&](double x) { return splevali(system, index, Vector{x}, result) ? result : NAN; };
  // Integrals start at 0, where the table is y = x, and so change sign to the left: the area from
  // -2 to 0 is 2 - 0.5. Beyond 3 the last line goes on, and its areas 1 and -1 cancel.
  EXPECT_DOUBLE_EQ(integral(2), 2);
  EXPECT_DOUBLE_EQ(integral(-2), 0.5 - 2);
  EXPECT_DOUBLE_EQ(integral(4), 2);
  // The points at -1, 1 and 2 lie on one line, so the one at 1 is dropped and the indices end at
  // 3. Setting point 3 to 2 makes the last cell flat, and the integral up to 3 becomes 2 + 2.
  EXPECT_FALSE(splsetpt(system, index, Ints{4}, 0)) << "the collinear point is gone";
  ASSERT_TRUE(splsetpt(system, index, Ints{3}, 2));
  EXPECT_DOUBLE_EQ(integral(3), 4);
}

TEST_F(SplineNdTest, ManagementChecksItsArguments) {
  const Grid grid = Sample({{5}, {0, 1}, {0, 10}}, Multiaffine);
  const int index = lsplinitnd(system, grid, Everywhere(1));
  // The first axis has one point, so 99 is not outside. Passing the end at 10 is answered with
  // true once; the next point, still outside, gets false.
  EXPECT_FALSE(splextrapol(system, index, Vector{99, 0.5, 5}));
  EXPECT_TRUE(splextrapol(system, index, Vector{5, 0.5, 11}));
  EXPECT_FALSE(splextrapol(system, index, Vector{5, 0.5, 12}));
  Lock();
  // Under the lock the second axis is left as well. The answer stays false, and the crossing
  // appears as a reported change.
  EXPECT_FALSE(splextrapol(system, index, Vector{5, -1, 12}));
  EXPECT_TRUE(ChangeReported());
  EXPECT_EQ(printed.errors, "");

  EXPECT_FALSE(splreorder(system, index, Ints{0, 1, 1}));
  EXPECT_FALSE(splreorder(system, qelsplinitnd(system, grid, Everywhere(1)), Ints{0, 1, 2}));
  EXPECT_FALSE(splxtime(system, index, 2, true));
  EXPECT_FALSE(splevald(system, index, 4, Vector{0, 0, 0}, result));
  EXPECT_FALSE(splevald2(system, index, 1, 0, Vector{0, 0, 0}, result));
  EXPECT_FALSE(spleval(system, index, Vector{0, 0}, result));
  EXPECT_FALSE(splevali(system, index, Vector{0, 0, 0}, result));
  ASSERT_TRUE(splfree(system, index));
  EXPECT_FALSE(splevalv(system, index, {0, 0, 0}, result));
  EXPECT_THAT(printed.errors, HasSubstr("Call to splevalv with invalid index 0"));
  // A freed index is given out again, although the cubic created after it is still in use.
  EXPECT_EQ(lsplinitnd(system, grid, Everywhere(1)), index);
}

TEST(GridCorners, AreNumberedWithOneBitForEachAxis) {
  const Vector values = {0, 1, 2, 3, 4, 5};
  Vector corners(4);
  GatherCorners(Ints{2, 3}, Ints{0, 1}, values, corners);
  // With the first axis fastest, the cell {0, 1} has its corners at 2, 3, 4 and 5, and bit 0 of a
  // corner's number steps along the first axis. The permuted call gives bit 0 to the second axis,
  // which swaps the middle two.
  EXPECT_THAT(corners, ElementsAre(2, 3, 4, 5));
  GatherCornersPermuted(Ints{1, 0}, std::vector<std::size_t>{1, 2}, Ints{0, 1}, values, corners);
  EXPECT_THAT(corners, ElementsAre(2, 4, 3, 5));
  // 1 + 2 * 2 + 3 * (2 * 3) = 23, the last of the 24 points.
  EXPECT_EQ(FlatIndexNd(Ints{1, 2, 3}, Ints{2, 3, 4}), 23);
}

}  // namespace
}  // namespace qel
