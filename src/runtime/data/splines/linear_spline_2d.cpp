/*
 * Checks and stores a table of z over two axes, and interpolates it one axis at a time. Create
 * refuses bad data, then the constructor turns the axes and the table into increasing order
 * together. Evaluate places the point on each axis through Axis::At, blends z along one axis and
 * then blends or differentiates along the other. The surfaces live in a handle table in the
 * system's context, and the functions that take an index reach them through Require, which ends
 * the run if there is none.
 */
#include "runtime/data/splines/linear_spline_2d.hpp"

#include "runtime/core/exit.hpp"
#include "runtime/data/handle_table.hpp"
#include "runtime/data/splines/polyline.hpp"
#include "runtime/data/splines/refusal.hpp"

namespace qel {
namespace {

using LinearSpline2dRegistry = HandleTable<LinearSpline2d, HandleReuse::never>;

// x and y share one message, so it names the side but not the axis.
bool CheckIndicators(const char* side, int x, int y) {
  return (IsOutOfRangeIndicator(x) && IsOutOfRangeIndicator(y)) ||
         Refuse("\n\nFor 2D linear splines the %s data out of range indicator must be 1 or 3.\n\n", side);
}

bool CheckPeriodicAxis(const GridView& grid, int axis, int leftIndicator) {
  if (OutOfRange{leftIndicator} != OutOfRange::periodic) return true;
  const std::size_t strides[] = {1, grid.axes[0].size()};
  const std::size_t length = (grid.axes[axis].size() - 1) * strides[axis];
  for (std::size_t line = 0; line < grid.axes[1 - axis].size(); ++line) {
    const std::size_t start = line * strides[1 - axis];
    if (grid.values[start] == grid.values[start + length]) continue;
    return Refuse(
        "\n\nFor cyclic 2D linear splines, the first and the last x%d values must be the same\n"
        "Check the %zu %s of z values\n",
        axis + 1, line + 1, axis == 0 ? "column" : "row");
  }
  return true;
}

// The order matters: the periodic checks subtract 1 from an axis size and read the indicators as
// OutOfRange, so sizes and indicators are settled first.
bool CheckData(const GridView& grid, const SurfaceIndicators& indicators) {
  if (grid.axes[0].size() < 2 || grid.axes[1].size() < 2) {
    return Refuse("\n\nFor 2D linear splines there must be at least 2 data points in each direction.\n\n");
  }
  return RequireStrictlyMonotonic(grid.axes[0], "For 2D linear splines the x-values must be") &&
         RequireStrictlyMonotonic(grid.axes[1], "For 2D linear splines the y-values must be") &&
         CheckIndicators("left-hand", indicators.xLeft, indicators.yLeft) &&
         CheckIndicators("right-hand", indicators.xRight, indicators.yRight) &&
         CheckPeriodicAxis(grid, 0, indicators.xLeft) && CheckPeriodicAxis(grid, 1, indicators.yLeft);
}

LinearSpline2d& Require(const char* routine, GlobalSystem& system, int index) {
  if (LinearSpline2d* surface = system.context.Get<LinearSpline2dRegistry>().Find(index)) return *surface;
  MessageFprintf(stderr, "\n\nCall to %s with invalid index %d\nTerminating program.\n\n", routine, index);
  // SystemExit has to end the run, as there is no surface to return after it.
  SystemExit(1);
}

}  // namespace

std::optional<LinearSpline2d> LinearSpline2d::Create(const GridView& grid, const SurfaceIndicators& indicators) {
  if (!CheckData(grid, indicators)) return std::nullopt;
  return LinearSpline2d(grid, indicators);
}

// The axes and the values are reversed from the same untouched grid, so each z stays with its
// node.
LinearSpline2d::LinearSpline2d(const GridView& grid, const SurfaceIndicators& indicators)
    : x_{InIncreasingOrder(grid.axes[0], grid.axes[0]), {OutOfRange{indicators.xLeft}, OutOfRange{indicators.xRight}}},
      y_{InIncreasingOrder(grid.axes[1], grid.axes[1]), {OutOfRange{indicators.yLeft}, OutOfRange{indicators.yRight}}},
      z_(CopyReversingAxes(grid)) {}

// The method is const although word is a field of the same axis: Evaluate chooses the word and
// passes it by reference. Only the lower end decides whether the axis is periodic.
Blend LinearSpline2d::Axis::At(DiscontinuityState& state, double x, bool lockable, int& word) const {
  return {points, LocateOnAxis(state, x, points, ends.below == OutOfRange::periodic, lockable, word), ends};
}

double LinearSpline2d::Evaluate(DiscontinuityState& state, int direction, std::span<const double> point,
                                bool lockable) {
  // The value has its own word on each axis, so evaluating it does not move the interval of a
  // derivative. The two derivatives share the other word.
  const auto word = direction == 0 ? &Axis::valueWord : &Axis::derivativeWord;
  Blend alongX = x_.At(state, point[0], lockable, x_.*word);
  Blend alongY = y_.At(state, point[1], lockable, y_.*word);
  // A derivative jumps only along its own direction, and so is held only there.
  if (direction == 1) alongY = y_.At(state, point[1], false, y_.*word);
  if (direction == 2) alongX = x_.At(state, point[0], false, x_.*word);

  // Take a unit cell with z = 1 and 3 on its lower row and 5 and 9 on its upper one. At its centre
  // the rows give 2 and 7, hence the value 4.5; the columns give 3 and 6, hence the slope 3 by x.
  const auto row = [&](int j) { return alongX.Value([&](int i) { return z_[Node(i, j)]; }); };
  const auto column = [&](int i) { return alongY.Value([&](int j) { return z_[Node(i, j)]; }); };
  return direction == 0 ? alongY.Value(row) : direction == 1 ? alongX.Slope(column) : alongY.Slope(row);
}

bool LinearSpline2d::SetPoint(int i, int j, double value) {
  if (i < 0 || i > LastIndex(x_.points) || j < 0 || j > LastIndex(y_.points)) return false;
  // No result is cached from z_, so the next evaluation sees the change. On a periodic axis the
  // first and last nodes are the same place, and a caller that wants the surface closed sets both.
  z_[Node(i, j)] = value;
  return true;
}

// The lower node of each pair is (i, j), and the step leads to its neighbour. A 3 by 4 grid gives
// 2 rows of 4 along direction 1 and 3 rows of 3 along direction 2. Other directions would count as
// 2, so ComputeSlopes2d rejects them first.
std::vector<std::vector<double>> LinearSpline2d::Slopes(int direction) const {
  const int stepX = direction == 1 ? 1 : 0;
  const int stepY = 1 - stepX;
  std::vector<std::vector<double>> slopes;
  for (int i = 0; i + stepX <= LastIndex(x_.points); ++i) {
    std::vector<double>& row = slopes.emplace_back();
    for (int j = 0; j + stepY <= LastIndex(y_.points); ++j) {
      const KnotPair knots = direction == 1 ? Segment(x_.points, i) : Segment(y_.points, j);
      row.push_back(TwoPointSlope(knots[0], knots[1], z_[Node(i, j)], z_[Node(i + stepX, j + stepY)]));
    }
  }
  return slopes;
}

// Indices are not reused, so one stays with its surface.
int InitLinearSpline2d(GlobalSystem& system, const GridView& grid, const SurfaceIndicators& indicators) {
  return system.context.Get<LinearSpline2dRegistry>().AddIfMade(system, LinearSpline2d::Create(grid, indicators));
}

double getlspl2_(GlobalSystem& system, int index, double x, double y, bool lockable) {
  return Require("getlspl2_", system, index).Evaluate(system.discontinuity, 0, std::array{x, y}, lockable);
}

double getlspdx_(GlobalSystem& system, int index, double x, double y, bool lockable) {
  return Require("getlspdx_", system, index).Evaluate(system.discontinuity, 1, std::array{x, y}, lockable);
}

double getlsp2d_(GlobalSystem& system, int index, double x, double y, bool lockable) {
  return Require("getlsp2d_", system, index).Evaluate(system.discontinuity, 2, std::array{x, y}, lockable);
}

// Positions count from 0 along increasing axes: for a table given with decreasing x, i = 0 is the
// caller's last x.
void setlspl2point_(GlobalSystem& system, int index, int i, int j, double value) {
  if (Require("setlspl2point_", system, index).SetPoint(i, j, value)) return;
  MessageFprintf(stderr, "\n\nCall to setlspl2point_ with invalid position (%d, %d)\nTerminating program.\n\n", i, j);
  SystemExit(1);
}

// The index is checked before the direction, so an invalid index is what gets reported when both
// are wrong.
std::vector<std::vector<double>> ComputeSlopes2d(GlobalSystem& system, int index, int direction) {
  const LinearSpline2d& surface = Require("ComputeSlopes2d", system, index);
  if (direction == 1 || direction == 2) return surface.Slopes(direction);
  MessageFprintf(stderr, "\n\nFor 2D linear splines the derivation direction must be 1 or 2.\n\n");
  SystemExit(1);
}

}  // namespace qel
