/*
 * Represents a curve by its knots and the second derivative at each of them. Creation checks the
 * data, puts the points in increasing order and solves one tridiagonal system for those
 * derivatives. Evaluation finds the interval and then uses either the segment's cubic or, beyond
 * an end that asks for it, the tangent at the end knot. The functions at the end keep the splines
 * in a registry of the runtime context and reach them by index.
 */
#include "runtime/data/splines/cubic_spline.hpp"

#include <algorithm>

#include "runtime/data/splines/curve_registry.hpp"
#include "runtime/data/splines/polyline.hpp"
#include "runtime/data/splines/refusal.hpp"
#include "runtime/data/splines/segments.hpp"
#include "runtime/data/splines/tridiagonal.hpp"

namespace qel {
namespace {

bool IsOpenEnd(CubicEnd condition) { return condition == CubicEnd::natural || condition == CubicEnd::givenSlope; }

bool CheckData(std::span<const double> x, std::span<const double> y, CubicEnd left, CubicEnd right) {
  if (x.size() < 3) return Refuse("\n\nFor cubic splines there must be at least 3 data points.\n\n");
  if (!RequireStrictlyMonotonic(x, "For cubic splines the x-values must be")) return false;
  // A cyclic left end settles the matter, so the condition on the right is not looked at. The two
  // end values must be exactly equal, without a tolerance.
  if (left == CubicEnd::cyclic) {
    return y[0] == y[x.size() - 1] ||
           Refuse("\n\nFor cyclic cubic splines the first and last y-values must be the same.\n\n");
  }
  if (!IsOpenEnd(left)) {
    return Refuse("\n\nFor cubic splines the left-hand data out of range indicator must be 1, 2 or 3.\n\n");
  }
  return IsOpenEnd(right) ||
         Refuse("\n\nFor cubic splines the right-hand data is inconsistent with the left-hand indicator.\n\n");
}

CurveRegistry<CubicSpline>& Registry(GlobalSystem& system) { return system.context.Get<CurveRegistry<CubicSpline>>(); }

}  // namespace

std::optional<CubicSpline> CubicSpline::Create(std::span<const double> x, std::span<const double> y,
                                               const CurveEnd& left, const CurveEnd& right) {
  if (!CheckData(x, y, left.condition, right.condition)) return std::nullopt;
  return CubicSpline(x, y, left, right);
}

// Both arrays are ordered by the x as given, which keeps each y with its own x. The tangent flags
// have no effect on a cyclic spline's value and slope, whose argument is folded into the range
// first.
CubicSpline::CubicSpline(std::span<const double> x, std::span<const double> y, const CurveEnd& left,
                         const CurveEnd& right)
    : x_(InIncreasingOrder(x, x)),
      y_(InIncreasingOrder(x, y)),
      cyclic_(left.condition == CubicEnd::cyclic),
      tangentLeft_(left.indicator == 1),
      tangentRight_(right.indicator == 1) {
  SolveSecondDerivatives(left, right);
}

void CubicSpline::SolveSecondDerivatives(const CurveEnd& left, const CurveEnd& right) {
  const auto h = [&](int i) { return x_[i + 1] - x_[i]; };
  const auto s = [&](int i) { return (y_[i + 1] - y_[i]) / h(i); };
  // The slope is continuous where these two segments meet.
  const auto joint = [&](int before, int after) {
    // With knots 0, 1, 2 and values 0, 1, 0 the slopes are 1 and -1, so the row is 1, 4, 1 with
    // -12 on the right. Natural ends make the outer unknowns 0, and the middle second derivative
    // is -3.
    return TridiagonalRow{h(before), 2 * (h(before) + h(after)), h(after), 6 * (s(after) - s(before))};
  };
  const int last = LastIndex(x_);
  const int end = last - 1;

  // Every row starts as "second derivative = 0", which is already the right equation for a natural
  // end.
  TridiagonalSystem rows(x_.size(), {0, 1, 0, 0});
  for (int i = 1; i < last; ++i) rows[i] = joint(i - 1, i);
  if (cyclic_) {
    // The first and last knots are the same point of the period, so both rows describe the joint
    // between the last segment and the first. The two lines after this read right-hand sides of
    // inner rows, so the loop above must have run.
    rows[0] = rows[last] = joint(end, 0);
    rows[0].sub = h(end) * rows[end].rhs / (x_[last] - x_[end - 1]);
    rows[last].super = h(0) * rows[1].rhs / (x_[2] - x_[0]);
    modthomas(rows);
  } else {
    // The end segment must leave its knot with the given slope. For width 1, segment slope 1 and
    // given slope 0, the row is 2, 1 with 6 on the right.
    if (left.condition == CubicEnd::givenSlope) rows[0] = {0, 2 * h(0), h(0), 6 * (s(0) - left.slope)};
    if (right.condition == CubicEnd::givenSlope) rows[last] = {h(end), 2 * h(end), 0, 6 * (right.slope - s(end))};
    SolveTridiagonal(rows);
  }
  // The solvers leave the solution in place of the right-hand sides.
  for (const TridiagonalRow& row : rows) y2_.push_back(row.rhs);
}

AxisPosition CubicSpline::Locate(double x) const {
  if (cyclic_) x = ReducePeriodic(x, x_);
  return {FindInterval(x, x_), x};
}

// The last knot itself already lies in interval n-1, so it takes the tangent branch, where the
// offset is 0 and the value is exactly that of the knot.
std::optional<int> CubicSpline::TangentKnot(int interval) const {
  if (interval < 0 && tangentLeft_) return 0;
  if (interval == LastIndex(x_) && tangentRight_) return interval;
  return std::nullopt;
}

// Beyond an end the nearest segment is used: with four knots, interval -1 becomes 0 and 3 becomes
// 2. Its cubic thus continues where no tangent is wanted.
int CubicSpline::SegmentOf(int interval) const { return std::clamp(interval, 0, LastIndex(x_) - 1); }

double CubicSpline::SegmentSlope(int interval, double x) const {
  const int i = SegmentOf(interval);
  return splsegslope(x, Segment(x_, i), Segment(y_, i), Segment(y2_, i));
}

double CubicSpline::Value(double x) const {
  const auto [interval, t] = Locate(x);
  // With a knot value of 2 and a slope of 0.5 there, a point 3 beyond the knot gives 2 + 3 * 0.5 =
  // 3.5.
  if (const auto knot = TangentKnot(interval)) return y_[*knot] + (t - x_[*knot]) * SegmentSlope(interval, x_[*knot]);
  const int i = SegmentOf(interval);
  return splsegval(t, Segment(x_, i), Segment(y_, i), Segment(y2_, i));
}

double CubicSpline::Slope(double x) const {
  const auto [interval, t] = Locate(x);
  const auto knot = TangentKnot(interval);
  // On a tangent the slope stays that of the knot, however far away x is.
  return SegmentSlope(interval, knot ? x_[*knot] : t);
}

double CubicSpline::Curvature(DiscontinuityState& state, double x, int& word) const {
  const auto [interval, t] = LocateOnAxis(state, x, x_, cyclic_, true, word);
  const int i = SegmentOf(interval);
  // A tangent is straight, so its curvature is 0 and can jump at the end knot. Elsewhere the
  // second derivative of a cubic is linear between its knots.
  return TangentKnot(interval) ? 0 : linseginterp(t, Segment(x_, i), Segment(y2_, i));
}

int splinit_(GlobalSystem& system, std::span<const double> x, std::span<const double> y, const CurveEnd& left,
             const CurveEnd& right) {
  return Registry(system).AddIfMade(system, CubicSpline::Create(x, y, left, right));
}

double getspl(GlobalSystem& system, int index, double x) { return Registry(system).Require("getspl", index).Value(x); }

double getspd(GlobalSystem& system, int index, double x) { return Registry(system).Require("getspd", index).Slope(x); }

double getsp2(GlobalSystem& system, int index, double x, int& word) {
  const CubicSpline& spline = Registry(system).Require("getsp2", index);
  // Checked before the evaluation, so neither the word nor the discontinuity state is touched for
  // a cyclic spline.
  if (spline.cyclic()) {
    MessageFprintf(stderr, "\n\nCall to getsp2 for cyclic data.\nThis is not supported.\nTerminating program.\n\n");
    SystemExit(1);
  }
  return spline.Curvature(system.discontinuity, x, word);
}

void freespl(GlobalSystem& system, int index) { Registry(system).FreeOrWarn("freespl", index); }

}  // namespace qel
