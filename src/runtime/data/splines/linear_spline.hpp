// Piecewise linear interpolation of one curve: its value, its slope and its integrals.
//
// A lockable evaluation stays on its segment while discontinuities are locked, and reports that it would leave it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/data/splines/segments.hpp"

namespace qel {

class LinearSpline {
 public:
  static constexpr const char* kindName = "linear";

  // y has a value for each x, and the indicators are OutOfRange numbers. Only the left one makes the curve periodic;
  // on the right that number holds. Nothing, after a message, when the data are refused.
  static std::optional<LinearSpline> Create(std::span<const double> x, std::span<const double> y, int leftIndicator,
                                            int rightIndicator);

  bool isConstant() const { return x_.size() == 1; }

  // The knots of a curve over time are reported as times of discontinuity. A periodic curve cannot be one.
  void SetTimeEvents(bool isTime);

  // The integral runs from 0, and repeats with the period instead of adding up. Each quantity has its own interval
  // word; callers that share a spline bring theirs.
  double Value(DiscontinuityState& state, double x, bool lockable) { return Value(state, x, lockable, valueWord_); }
  double Slope(DiscontinuityState& state, double x, bool lockable) { return Slope(state, x, lockable, slopeWord_); }
  double Integral(DiscontinuityState& state, double x, bool lockable) {
    return Integral(state, x, lockable, integralWord_);
  }
  double Value(DiscontinuityState& state, double x, bool lockable, int& word) const;
  double Slope(DiscontinuityState& state, double x, bool lockable, int& word) const;
  double Integral(DiscontinuityState& state, double x, bool lockable, int& word);

  // Of 1/y from the first abscissa, with the end values held outside the data.
  double ReciprocalIntegral(double x);

 private:
  LinearSpline(std::span<const double> x, std::span<const double> y, AxisEnds ends);

  bool periodic() const { return ends_.below == OutOfRange::periodic; }
  bool IsSegment(int interval) const { return interval >= 0 && interval < LastIndex(x_); }
  double SegmentSlope(int i) const { return TwoPointSlope(x_[i], x_[i + 1], y_[i], y_[i + 1]); }

  AxisPosition SelectInterval(DiscontinuityState& state, double x, bool lockable, int& word) const;
  double HandlePeriodicCrossing(DiscontinuityState& state, int frozen, AxisPosition found) const;
  double ReciprocalPiece(int interval, double x) const;

  std::vector<double> x_;
  std::vector<double> y_;
  AxisEnds ends_;
  bool isTime_ = false;
  int valueWord_ = unsetInterval;
  int slopeWord_ = unsetInterval;
  int integralWord_ = unsetInterval;

  // Up to each abscissa, made at their first use.
  std::vector<double> integrals_;
  std::vector<double> reciprocalIntegrals_;
};

// The same by index. Creation gives -1 when the data are refused; evaluation with an invalid index ends the run.
int InitLinearSpline(GlobalSystem& system, std::span<const double> x, std::span<const double> y, int leftIndicator,
                     int rightIndicator);
double LinearSplineValue(GlobalSystem& system, int index, double x, bool lockable);
double LinearSplineSlope(GlobalSystem& system, int index, double x, bool lockable);
double LinearSplineIntegral(GlobalSystem& system, int index, double x, bool lockable);
double LinearSplineValueWithHint(GlobalSystem& system, int index, double x, bool lockable, int& word);
double LinearSplineSlopeWithHint(GlobalSystem& system, int index, double x, bool lockable, int& word);
double LinearSplineIntegralWithHint(GlobalSystem& system, int index, double x, bool lockable, int& word);
// The integral of 1/y. Ends the run for a spline of one point.
double intinvbm(GlobalSystem& system, int index, double x);
// Ignores an invalid index.
void SetLinearSplineTimeEvents(GlobalSystem& system, int index, bool isTime);
void freelsp(GlobalSystem& system, int index);

}  // namespace qel
