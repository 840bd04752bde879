// Lines and cubics between two knots. Each formula also holds beyond the knots, which may come in either order.
#pragma once

#include <algorithm>
#include <span>

#include "runtime/data/splines/abscissae.hpp"

namespace qel {

// Exact where the line is level.
inline double TwoPointLine(double t, double xa, double xb, double ya, double yb) {
  return ya == yb ? ya : ((xa - t) * yb - (xb - t) * ya) / (xa - xb);
}

inline double TwoPointSlope(double xa, double xb, double ya, double yb) { return (yb - ya) / (xb - xa); }

// A quantity at the two knots of a segment.
using KnotPair = std::span<const double, 2>;

inline KnotPair Segment(std::span<const double> values, int lowerKnot) { return values.subspan(lowerKnot).first<2>(); }

inline double linseginterp(double x, KnotPair xk, KnotPair yk) {
  return ((xk[1] - x) * yk[0] + (x - xk[0]) * yk[1]) / (xk[1] - xk[0]);
}

// The cubic with the values yk and the second derivatives y2, and its slope. Its second derivative is the line
// through y2.

inline double splsegval(double x, KnotPair xk, KnotPair yk, KnotPair y2) {
  const double h = xk[1] - xk[0];
  const double a = (xk[1] - x) / h;
  const double b = (x - xk[0]) / h;
  const double ca = (a * a - 1) * a * h * h / 6;
  const double cb = (b * b - 1) * b * h * h / 6;
  return a * yk[0] + b * yk[1] + ca * y2[0] + cb * y2[1];
}

inline double splsegslope(double x, KnotPair xk, KnotPair yk, KnotPair y2) {
  const double h = xk[1] - xk[0];
  const double a = (xk[1] - x) / h;
  const double b = (x - xk[0]) / h;
  const double m = -1 / h;
  const double da = -(3 * a * a - 1) * h / 6;
  const double db = (3 * b * b - 1) * h / 6;
  return m * yk[0] - m * yk[1] + da * y2[0] + db * y2[1];
}

// What a piecewise linear curve does beyond one end of its data, numbered as callers give it.
enum class OutOfRange { extrapolate = 1, hold = 2, periodic = 3 };

constexpr bool IsOutOfRangeIndicator(int indicator) { return indicator >= 1 && indicator <= 3; }

struct AxisEnds {
  OutOfRange below;
  OutOfRange above;
};

// Linear interpolation along one axis between whatever stands at its knots: numbers, rows, curves or surfaces.
// `at(i)` gives the quantity at knot i, and is asked only for the knots that matter.
class Blend {
 public:
  Blend(Abscissae points, AxisPosition position, AxisEnds ends) : points_(points), x_(position.x) {
    const int last = LastIndex(points);
    held_ = last == 0 || (position.interval < 0 && ends.below != OutOfRange::extrapolate) ||
            (position.interval >= last && ends.above != OutOfRange::extrapolate);
    knot_ = std::clamp(position.interval, 0, held_ ? last : last - 1);
  }

  double Value(auto at) const {
    if (held_) return at(knot_);
    const double ends[] = {at(knot_), at(knot_ + 1)};
    return linseginterp(x_, Segment(points_, knot_), ends);
  }

  double Slope(auto at) const {
    if (held_) return 0;
    const double ends[] = {at(knot_), at(knot_ + 1)};
    return TwoPointSlope(points_[knot_], points_[knot_ + 1], ends[0], ends[1]);
  }

 private:
  Abscissae points_;
  double x_;
  bool held_;
  int knot_;  // the lower of the two, or the one that is held
};

}  // namespace qel
