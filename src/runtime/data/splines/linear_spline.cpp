/*
 * Checks and stores a curve, finds the interval for an abscissa, and computes value, slope and
 * integrals from that interval. Create refuses bad data before the constructor puts the knots in
 * increasing order and drops collinear ones. Value, Slope and Integral go through SelectInterval,
 * which remembers the interval in a word and keeps to it while discontinuities are locked.
 * ReciprocalIntegral does its own search without locking. The functions that take an index find
 * the spline in a registry held by the system's context.
 */
#include "runtime/data/splines/linear_spline.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/data/splines/curve_registry.hpp"
#include "runtime/data/splines/polyline.hpp"
#include "runtime/data/splines/refusal.hpp"

namespace qel {
namespace {

bool CheckIndicator(const char* side, int indicator) {
  return IsOutOfRangeIndicator(indicator) ||
         Refuse("\n\nFor linear splines the %s data out of range indicator must be 1, 2 or 3.\n\n", side);
}

bool CheckData(std::span<const double> x, std::span<const double> y, int left, int right) {
  if (x.empty()) return Refuse("\n\nFor linear splines there must be at least 1 data points.\n\n");
  // A single point makes a constant, so neither the indicators nor the order matter.
  if (x.size() == 1) return true;
  if (!RequireStrictlyMonotonic(x, "For linear splines the x-values must be") || !CheckIndicator("left-hand", left) ||
      !CheckIndicator("right-hand", right)) {
    return false;
  }
  // The ends must agree exactly, or the curve would jump where one period meets the next. The
  // indicators have been checked by now, so left is a valid OutOfRange.
  return OutOfRange{left} != OutOfRange::periodic || y[0] == y[x.size() - 1] ||
         Refuse("\n\nFor cyclic linear splines the first and last y-values must be the same.\n\nTerminating program\n");
}

CurveRegistry<LinearSpline>& Registry(GlobalSystem& system) {
  return system.context.Get<CurveRegistry<LinearSpline>>();
}

LinearSpline& CheckLinearSplineIndex(GlobalSystem& system, int index) {
  return Registry(system).Require("linear spline function", index);
}

}  // namespace

std::optional<LinearSpline> LinearSpline::Create(std::span<const double> x, std::span<const double> y,
                                                 int leftIndicator, int rightIndicator) {
  if (!CheckData(x, y, leftIndicator, rightIndicator)) return std::nullopt;
  return LinearSpline(x, y, {OutOfRange{leftIndicator}, OutOfRange{rightIndicator}});
}

// Both calls take the order from x, so that each y stays with its abscissa. Interval numbers refer
// to the knots left after the removal, not to the caller's points.
LinearSpline::LinearSpline(std::span<const double> x, std::span<const double> y, AxisEnds ends)
    : x_(InIncreasingOrder(x, x)), y_(InIncreasingOrder(x, y)), ends_(ends) {
  RemoveCollinearPoints(x_, y_);
}

void LinearSpline::SetTimeEvents(bool isTime) {
  // The periodic number rules out time events on the right as well, although there it only holds
  // the end value.
  isTime_ = isTime && !periodic() && ends_.above != OutOfRange::periodic;
}

// An interval that is no segment means that the end value is held.
AxisPosition LinearSpline::SelectInterval(DiscontinuityState& state, double x, bool lockable, int& word) const {
  // A periodic x is brought into the range of the knots first, so the search below works on the
  // reduced value.
  if (periodic()) x = ReducePeriodic(x, x_);
  int found = IntervalNear(word, x, x_);
  // Four knots have the segments 0 to 2, and 3 means past the last knot. Extrapolation turns 3
  // back into 2, and -1 into 0, so that the end segment's line goes on.
  if (found == LastIndex(x_) && ends_.above == OutOfRange::extrapolate) --found;
  if (found < 0 && ends_.below == OutOfRange::extrapolate) found = 0;
  // An unset word is filled even under a lock, since there is no earlier interval to hold on to.
  if (!lockable || state.IsFree() || word == unsetInterval) word = found;

  const int frozen = ClampInterval(word, x_);
  if (found == frozen) return {found, x};
  state.ReportDisconChange(ReportKnotTime(state, x, x_, found, isTime_));
  // The old interval is returned with an x outside it, so its line is extended beyond its knots
  // and the result stays smooth until the lock is lifted.
  return {frozen, periodic() ? HandlePeriodicCrossing(state, frozen, {found, x}) : x};
}

// A step from an end segment past its neighbours is too long to tell whether it wrapped.
double LinearSpline::HandlePeriodicCrossing(DiscontinuityState& state, int frozen, AxisPosition found) const {
  const int lastSegment = LastIndex(x_) - 1;
  const int distance = std::abs(found.interval - frozen);
  // With segments 0 to 4 and 0 frozen, 1 is the neighbour inside the data and 4 the one across the
  // seam, at distances 1 and 4. Landing on 2 or 3 asks for a smaller step.
  if ((frozen == 0 || frozen == lastSegment) && distance != 1 && distance != lastSegment) {
    state.RequestPanicStepReduction();
  }
  // With knots from 0 to 10, the last segment frozen and x reduced to 0.5, the image near that
  // segment is 10.5, which carries its line across the seam.
  return NearestImage(found.x, x_, frozen);
}

// Interval -1 gives the first value and the last index gives the last one. A constant returns
// before the search, as it has no segments.
double LinearSpline::Value(DiscontinuityState& state, double x, bool lockable, int& word) const {
  if (isConstant()) return y_[0];
  const auto [i, t] = SelectInterval(state, x, lockable, word);
  return IsSegment(i) ? TwoPointLine(t, x_[i], x_[i + 1], y_[i], y_[i + 1]) : y_[std::max(i, 0)];
}

double LinearSpline::Slope(DiscontinuityState& state, double x, bool lockable, int& word) const {
  if (isConstant()) return 0;
  const int i = SelectInterval(state, x, lockable, word).interval;
  return IsSegment(i) ? SegmentSlope(i) : 0;
}

double LinearSpline::Integral(DiscontinuityState& state, double x, bool lockable, int& word) {
  if (isConstant()) return x * y_[0];
  // start is a copy, so these extra lookups leave the caller's word alone, and they neither lock
  // nor report.
  const auto freeValue = [&](double at, int start) { return Value(state, at, false, start); };
  // The table needs the value at 0 because the integral counts from there, wherever the knots lie.
  if (integrals_.empty()) integrals_ = ComputeIntegrals(x_, y_, freeValue(0, unsetInterval));
  const auto [i, t] = SelectInterval(state, x, lockable, word);
  const int knot = std::max(i, 0);
  // On a held end both heights are the knot's value, which makes the piece a rectangle. Before the
  // first knot its width is negative.
  return integrals_[knot] + Trapezoid(x_[knot], t, y_[knot], IsSegment(i) ? freeValue(t, i) : y_[knot]);
}

// From the interval's knot to x.
double LinearSpline::ReciprocalPiece(int interval, double x) const {
  const int knot = std::max(interval, 0);
  const double slope = IsSegment(interval) ? SegmentSlope(interval) : 0;
  // A flat piece needs its own formula, as the logarithm below would give 0 / 0. Returning here
  // also keeps Segment from being asked for a pair beyond the last knot.
  if (slope == 0) return (x - x_[knot]) / y_[knot];
  // The integral of 1/y over a straight line is ln(y(x) / y(knot)) / slope. From (0, 1) to (2, 3)
  // the slope is 1 and the result ln 3, about 1.0986. y must keep its sign and stay off 0 on the
  // way.
  return std::log(linseginterp(x, Segment(x_, knot), Segment(y_, knot)) / y_[knot]) / slope;
}

double LinearSpline::ReciprocalIntegral(double x) {
  // Entry i is the sum of the whole segments before knot i, so the first entry is 0 and the last
  // covers all the data.
  if (reciprocalIntegrals_.empty()) {
    reciprocalIntegrals_.push_back(0);
    for (int i = 0; IsSegment(i); ++i) {
      reciprocalIntegrals_.push_back(reciprocalIntegrals_.back() + ReciprocalPiece(i, x_[i + 1]));
    }
  }
  const int interval = FindInterval(x, x_);
  return reciprocalIntegrals_[std::max(interval, 0)] + ReciprocalPiece(interval, x);
}

int InitLinearSpline(GlobalSystem& system, std::span<const double> x, std::span<const double> y, int leftIndicator,
                     int rightIndicator) {
  return Registry(system).AddIfMade(system, LinearSpline::Create(x, y, leftIndicator, rightIndicator));
}

double LinearSplineValue(GlobalSystem& system, int index, double x, bool lockable) {
  return CheckLinearSplineIndex(system, index).Value(system.discontinuity, x, lockable);
}

double LinearSplineSlope(GlobalSystem& system, int index, double x, bool lockable) {
  return CheckLinearSplineIndex(system, index).Slope(system.discontinuity, x, lockable);
}

double LinearSplineIntegral(GlobalSystem& system, int index, double x, bool lockable) {
  return CheckLinearSplineIndex(system, index).Integral(system.discontinuity, x, lockable);
}

// The caller's word replaces the spline's own, so users with different x do not move each other's
// frozen interval. It should start as unsetInterval and be kept from call to call.
double LinearSplineValueWithHint(GlobalSystem& system, int index, double x, bool lockable, int& word) {
  return CheckLinearSplineIndex(system, index).Value(system.discontinuity, x, lockable, word);
}

double LinearSplineSlopeWithHint(GlobalSystem& system, int index, double x, bool lockable, int& word) {
  return CheckLinearSplineIndex(system, index).Slope(system.discontinuity, x, lockable, word);
}

double LinearSplineIntegralWithHint(GlobalSystem& system, int index, double x, bool lockable, int& word) {
  return CheckLinearSplineIndex(system, index).Integral(system.discontinuity, x, lockable, word);
}

double intinvbm(GlobalSystem& system, int index, double x) {
  LinearSpline& spline = CheckLinearSplineIndex(system, index);
  // Checked here because ReciprocalIntegral itself makes no such test.
  if (spline.isConstant()) {
    MessageFprintf(stderr,
                   "\n\nCall to intinvbm with invalid index %d\n"
                   "This linear spline has only one data point.\n"
                   "The function intinvbm does not support linear splines\n"
                   "with 1 data point.\n"
                   "Terminating program.\n\n",
                   index);
    SystemExit(1);
  }
  return spline.ReciprocalIntegral(x);
}

void SetLinearSplineTimeEvents(GlobalSystem& system, int index, bool isTime) {
  if (LinearSpline* spline = Registry(system).Find(index)) spline->SetTimeEvents(isTime);
}

void freelsp(GlobalSystem& system, int index) { Registry(system).FreeOrWarn("freelsp", index); }

}  // namespace qel
