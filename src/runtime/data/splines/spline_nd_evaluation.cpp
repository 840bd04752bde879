// Locating a point in a spline's grid and evaluating there.
#include <algorithm>

#include "runtime/data/splines/hermite_matrix.hpp"
#include "runtime/data/splines/polyline.hpp"
#include "runtime/data/splines/segments.hpp"
#include "runtime/data/splines/spline_nd.hpp"

namespace qel {

// The value of a linear spline is asked for millions of times per simulated second, nearly always in the cell of the
// call before. That case has a short path of its own, unrolled for the number of axes.

template <std::size_t axisCount>
inline double SplineNd::InterpolateWindows(const double* corner, const double* x) const {
  // The recursion peels off the last axis first and ends at a stored value. With two axes it draws
  // a line along axis 0 at corner and another at corner plus the stride of axis 1, then joins the
  // two along axis 1.
  if constexpr (axisCount == 0) {
    return *corner;
  } else {
    const Window& window = windows_[axisCount - 1];
    return TwoPointLine(x[window.input], window.low, window.high, InterpolateWindows<axisCount - 1>(corner, x),
                        InterpolateWindows<axisCount - 1>(corner + window.stride, x));
  }
}

template <std::size_t axisCount>
[[gnu::flatten]] double SplineNd::ValueInWindows(SplineNd& spline, DiscontinuityState& state, const double* x) {
  // Half-open, so a knot belongs to the cell above it. An empty window runs from infinity to 0 and
  // so admits no number, and NaN fails the comparison too. One axis outside its window is enough
  // to send the whole point to AnyValue.
  for (const Window& window : std::span(spline.windows_.data(), axisCount)) {
    if (!(window.low <= x[window.input] && x[window.input] < window.high)) [[unlikely]] {
      return AnyValue(spline, state, x);
    }
  }
  // lowestCorner_ still fits, because Locate renews it together with the windows, also when a
  // derivative was asked for in between.
  return spline.InterpolateWindows<axisCount>(&spline.values_[spline.lowestCorner_], x);
}

// Has to run again after a change in the order or the strides of the axes. It empties the windows,
// so that the next value goes through AnyValue and locates afresh. Constant and cubic splines, and
// linear ones of more than four axes, stay with AnyValue.
void SplineNd::PrepareEvaluation() {
  std::vector<std::size_t> strides(axes_.size());
  std::ranges::transform(axes_, strides.begin(), &Axis::stride);
  cornerOffsets_ = CornerOffsets(strides);

  constexpr ValueFunction unrolled[maxWindowAxes] = {ValueInWindows<1>, ValueInWindows<2>, ValueInWindows<3>,
                                                     ValueInWindows<4>};
  if (kind_ == Kind::linear && axes_.size() <= maxWindowAxes) value_ = unrolled[axes_.size() - 1];
  windows_ = {};
}

void SplineNd::Locate(DiscontinuityState& state, const double* x, bool keepsCell) {
  // The first axis can speak for all, as they get their kept interval in the same pass. A spline
  // not yet located takes the cell of its first point even while locked.
  const bool frozen = keepsCell && !state.IsFree() && axes_.front().kept != unsetInterval;
  bool changed = false;
  lowestCorner_ = 0;
  for (std::size_t k = 0; k < axes_.size(); ++k) {
    Axis& axis = axes_[k];
    const Abscissae points = axis.points;
    const int last = LastIndex(points);
    axis.argument = x[axis.input];
    if (axis.cyclic) axis.argument = ReducePeriodicCounted(state, axis.argument, points, axis.periods, keepsCell);

    // A negative interval stands for below the range and last for its upper end and beyond. For a
    // cubic these remain intervals of their own, so that crossing an end counts as a change of
    // cell.
    int found = IntervalNear(axis.kept, axis.argument, points);
    if (kind_ != Kind::cubic) {
      // Where the end cell simply continues, the end of the range is no knot.
      if (found < 0 && !axis.clampsBelow) found = 0;
      // With five points last is 4, and an argument past the end becomes interval 3, the cell
      // whose line continues.
      if (found == last && !axis.clampsAbove) found = std::max(last - 1, 0);
    }
    if (!frozen) {
      axis.kept = found;
    } else if (found != axis.kept) {
      // The kept interval stays as it is here, so the old cell's formula goes on beyond its edge
      // and the result has no jump while locked. All axes are examined before the single report
      // after the loop.
      changed |= ReportKnotTime(state, axis.argument, points, found, axis.isTime);
    }

    // A constant spline needs one point and may sit on the last; the others need an upper
    // neighbour. With five points and interval 4, the cell is 4 or 3 respectively.
    axis.cell = std::clamp(axis.kept, 0, kind_ == Kind::constant ? last : last - 1);
    // Clamping follows the kept interval and not the one found, so a locked axis also stays
    // clamped, or unclamped, after crossing an end.
    axis.clamped = (axis.kept < 0 && axis.clampsBelow) || (axis.kept == last && axis.clampsAbove);
    axis.at = !axis.clamped ? axis.argument : axis.kept < 0 ? points.front() : points.back();
    lowestCorner_ += axis.cell * axis.stride;

    if (kind_ == Kind::linear && k < maxWindowAxes) {
      // A window is compared with the caller's raw input, so it serves only where that equals the
      // argument used. On a cycle from 0 to 10 an input of 12 is evaluated at 2, which no window
      // around 2 would match.
      const bool isPlain = !axis.clamped && axis.periods.value_or(0) == 0;
      windows_[k] = isPlain ? Window{axis.input, axis.stride, points[axis.cell], points[axis.cell + 1]} : Window{};
    }
  }
  state.ReportDisconChange(changed);
}

void SplineNd::LocateForOrder(DiscontinuityState& state, const double* x, int derivativeOrder) {
  Locate(state, x, lockable_ && (kind_ != Kind::cubic || derivativeOrder == 2));
}

// Null for an axis of a single point, which the callers turn into a derivative of 0. The pointer
// must lead into axes_, since directions are matched by address.
const SplineNd::Axis* SplineNd::AxisOf(std::size_t direction) const {
  const auto axis = std::ranges::find(axes_, direction, &Axis::input);
  return axis == axes_.end() ? nullptr : &*axis;
}

// Each axis in turn halves the list of corner values.
double SplineNd::Multilinear(Directions directions) const {
  // Neighbours in this list differ along the first axis. Corners 1, 3, 5, 9 with the point midway
  // on both axes become 2 and 7, then 4.5. For the slope along a first axis of width 1 they become
  // 2 and 4, then 3.
  double corners[1 << maxGridAxes];
  std::size_t count = 0;
  for (const std::size_t offset : cornerOffsets_) corners[count++] = values_[lowestCorner_ + offset];
  for (const Axis& axis : axes_) {
    // An axis named twice still counts as one slope, so SecondDerivativeAlong answers that case
    // itself.
    const bool differentiates = std::ranges::count(directions, &axis) > 0;
    const double low = axis.points[axis.cell];
    const double high = axis.points[axis.cell + 1];
    count /= 2;
    for (std::size_t i = 0; i < count; ++i) {
      // Working in place is possible because entry i is written after entries 2i and 2i + 1 are
      // read, and no later step needs it.
      corners[i] = differentiates ? TwoPointSlope(low, high, corners[2 * i], corners[2 * i + 1])
                                  : TwoPointLine(axis.at, low, high, corners[2 * i], corners[2 * i + 1]);
    }
  }
  return corners[0];
}

double SplineNd::SegmentCubic(Directions directions) const {
  const Axis& axis = axes_.front();
  const KnotPair xk = Segment(axis.points, axis.cell);
  const KnotPair yk = Segment(values_, axis.cell);
  const KnotPair y2 = Segment(curvatures_, axis.cell);
  const auto order = std::ranges::count(directions, &axis);
  if (order == 0) return splsegval(axis.at, xk, yk, y2);
  // The second derivative of a cubic is linear between knots, so a line through the knot values
  // gives it exactly.
  return order == 1 ? splsegslope(axis.at, xk, yk, y2) : linseginterp(axis.at, xk, y2);
}

double SplineNd::CellCubic(Directions directions) const {
  if (!curvatures_.empty()) return SegmentCubic(directions);
  CellCoordinate coordinates[maxCubicAxes];
  std::size_t cell = 0;
  for (std::size_t k = axes_.size(); k-- > 0;) {
    const Axis& axis = axes_[k];
    const double low = axis.points[axis.cell];
    const double width = axis.points[axis.cell + 1] - low;
    coordinates[k] = {(axis.at - low) / width, width, static_cast<int>(std::ranges::count(directions, &axis))};
    // Cells are numbered with the first axis fastest. For 4 and 5 points and cells 2 and 1, this
    // gives 1, then 1 * 3 + 2 = 5. Each block holds four coefficients per axis multiplied
    // together, 16 for two axes.
    cell = cell * (axis.points.size() - 1) + axis.cell;
  }
  const std::size_t blockSize = std::size_t{1} << 2 * axes_.size();
  return CellPolynomial(std::span(coefficients_).subspan(cell * blockSize, blockSize), {coordinates, axes_.size()});
}

// The value (without a direction) or a slope, expanded to first order about the nearest point of the table.
double SplineNd::ExtrapolatedCubic(const Axis* direction) const {
  double result = CellCubic({direction});
  // Along a clamped axis the expansion is straight, so its slope is the one at the end of the
  // range, however far out the other axes are.
  if (direction && direction->clamped) return result;
  for (const Axis& axis : axes_) {
    // With a value of 10 and a slope of 2 at the end, an argument 3 beyond it gives 16. For a
    // slope, the added term is the mixed derivative.
    if (axis.clamped) result += (axis.argument - axis.at) * CellCubic({direction, &axis});
  }
  return result;
}

double SplineNd::FirstDerivativeAlong(const Axis* axis) const {
  if (!axis || kind_ == Kind::constant) return 0;
  return kind_ == Kind::cubic ? ExtrapolatedCubic(axis) : Multilinear({axis});
}

double SplineNd::SecondDerivativeAlong(const Axis* first, const Axis* second) const {
  if (!first || !second || kind_ == Kind::constant) return 0;
  if (first == second && (kind_ == Kind::linear || first->clamped)) return 0;
  return kind_ == Kind::cubic ? CellCubic({first, second}) : Multilinear({first, second});
}

// Kept out of line because ValueInWindows is flattened and would otherwise absorb this whole path
// into each unrolled version.
[[gnu::noinline]] double SplineNd::AnyValue(SplineNd& spline, DiscontinuityState& state, const double* x) {
  spline.LocateForOrder(state, x, 0);
  if (spline.kind_ == Kind::constant) return spline.values_[spline.lowestCorner_];
  return spline.kind_ == Kind::cubic ? spline.ExtrapolatedCubic(nullptr) : spline.Multilinear({});
}

double SplineNd::Derivative(DiscontinuityState& state, std::size_t direction, std::span<const double> x) {
  LocateForOrder(state, x.data(), 1);
  const Axis* axis = AxisOf(direction);
  return kind_ == Kind::linear && axis && axis->clamped ? 0 : FirstDerivativeAlong(axis);
}

double SplineNd::SecondDerivative(DiscontinuityState& state, std::size_t first, std::size_t second,
                                  std::span<const double> x) {
  if (kind_ == Kind::constant || (kind_ == Kind::linear && first == second)) return 0;
  LocateForOrder(state, x.data(), 2);
  const Axis* a = AxisOf(first);
  const Axis* b = AxisOf(second);
  // The first-order expansion has no product of two clamped axes, so its mixed derivative is 0.
  // Hessian skips this test and gives the mixed derivative at the nearest table point.
  return kind_ == Kind::cubic && a && b && a->clamped && b->clamped ? 0 : SecondDerivativeAlong(a, b);
}

void SplineNd::Gradient(DiscontinuityState& state, std::span<const double> x, std::span<double> derivatives) {
  if (kind_ != Kind::constant) LocateForOrder(state, x.data(), 1);
  for (std::size_t k = 0; k < dimension_; ++k) derivatives[k] = FirstDerivativeAlong(AxisOf(k));
}

void SplineNd::Hessian(DiscontinuityState& state, std::span<const double> x, std::span<double> derivatives) {
  // With one effective axis a linear spline has only zeros here, so nothing is located or
  // reported.
  if (kind_ == Kind::cubic || (kind_ == Kind::linear && axes_.size() > 1)) LocateForOrder(state, x.data(), 2);
  auto entry = derivatives.begin();
  for (std::size_t row = 0; row < dimension_; ++row) {
    for (std::size_t k = row; k < dimension_; ++k) *entry++ = SecondDerivativeAlong(AxisOf(row), AxisOf(k));
  }
}

double SplineNd::Integral(DiscontinuityState& state, std::span<const double> x) {
  const Axis& axis = axes_.front();
  const auto polyline = [&](int interval, double at) {
    return Blend(axis.points, {interval, at}, {OutOfRange::extrapolate, OutOfRange::extrapolate}).Value([&](int i) {
      return values_[i];
    });
  };
  if (integrals_.empty()) {
    // The running integral starts from the polyline's value at 0, which need not be a knot or even
    // lie within the range.
    integrals_ = ComputeIntegrals(axis.points, values_, polyline(FindInterval(0, axis.points), 0));
  }
  LocateForOrder(state, x.data(), 0);
  const int i = axis.cell;
  // For points 0, 1, 2 with values 0, 2, 4 and x = 1.5, the integral up to knot 1 is 1 and the
  // trapezoid adds 0.5 * (2 + 3) / 2 = 1.25, together 2.25.
  return integrals_[i] + Trapezoid(axis.points[i], axis.at, values_[i], polyline(i, axis.at));
}

bool SplineNd::StartsExtrapolating(DiscontinuityState& state, std::span<const double> x) {
  bool starts = false;
  for (Axis& axis : axes_) {
    const int side = x[axis.input] > axis.points.back() ? 1 : x[axis.input] < axis.points.front() ? -1 : 0;
    if (state.IsFree()) {
      // Going from inside to above gives true, staying above gives false, and coming back gives
      // false. Jumping from below to above gives true again. The side is remembered only while the
      // state is free; when locked, a difference is just reported.
      starts |= side != 0 && side != axis.side;
      axis.side = side;
    } else {
      state.ReportDisconChange(side != axis.side);
    }
  }
  return starts;
}

}  // namespace qel
