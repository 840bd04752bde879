// Checking a table and making its spline.
#include "runtime/data/splines/spline_nd.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "runtime/core/numbers.hpp"
#include "runtime/data/argument_count.hpp"
#include "runtime/data/splines/hermite_matrix.hpp"
#include "runtime/data/splines/polyline.hpp"
#include "runtime/data/splines/refusal.hpp"
#include "runtime/data/splines/segments.hpp"

namespace qel {
namespace {

// Extrapolation modes of a cubic, as callers number them. FitCubics turns the first into the
// clamps of an axis.
constexpr int tangentMode = 1;
constexpr int cubicMode = 2;

// An axis with a single point cannot vary, so the constructor leaves it out unless there is no
// other.
bool IsEffective(const std::vector<double>& axis) { return axis.size() > 1; }

// The indicators of axis k are at 2k (lower end) and 2k + 1 (upper end), and one periodic end
// makes the whole axis cyclic. The test also serves cubic indicators, because OutOfRange::periodic
// and CubicEnd::cyclic are both 3.
bool IsCyclic(std::span<const int> indicators, std::size_t axis) {
  return OutOfRange{indicators[2 * axis]} == OutOfRange::periodic ||
         OutOfRange{indicators[2 * axis + 1]} == OutOfRange::periodic;
}

// Runs before the other checks, as they read two indicators for each axis.
bool CheckDimension(const char* routine, const GridView& grid, const SplineSettings& settings) {
  if (grid.axes.empty()) return Refuse("\nThe dimension of splines must be strictly positive.\n");
  if (grid.axes.size() > maxGridAxes) {
    return Refuse("\n\nCall to %s with dim=%zu.\nMaximum dimension is %zu.\n", routine, grid.axes.size(), maxGridAxes);
  }
  return HasEnough(routine, "boundary indicators", settings.boundaryIndicators.size(), 2 * grid.axes.size());
}

// No axis may be empty, and one at least must have the points that the interpolation needs.
bool CheckSizes(const char* interpolation, std::size_t needed, const GridView& grid) {
  auto lacking = std::ranges::find_if(grid.axes, [](const auto& axis) { return axis.empty(); });
  if (lacking == grid.axes.end()) {
    // Single-point axes are tolerated beside a longer one: with two points needed, sizes {1, 5}
    // pass, while {1, 1} are refused and axis 1 is named.
    if (needed == 1 || std::ranges::any_of(grid.axes, IsEffective)) return true;
    lacking = grid.axes.begin();
  }
  return Refuse(
      "\n\n%s interpolation requires at least %zu data points in each direction.\n"
      "Please check axis %td.\n\n",
      interpolation, needed, lacking - grid.axes.begin() + 1);
}

// The number, from 1, of the first axis with an end that is faulty; 0 if there is none.
std::size_t FirstFaultyAxis(const GridView& grid, auto isFaulty) {
  // Ends are numbered through all axes, so end 5 is the upper end of the third axis: 5 / 2 + 1 =
  // 3.
  for (std::size_t end = 0; end < 2 * grid.axes.size(); ++end) {
    if (isFaulty(end)) return end / 2 + 1;
  }
  return 0;
}

// A step function passes here twice: first with the caller's own numbers, up to 2, and then with
// the shifted ones from CreateSplineNd.
bool CheckIndicators(const char* interpolation, int highest, const GridView& grid, std::span<const int> indicators) {
  const std::size_t axis =
      FirstFaultyAxis(grid, [&](std::size_t end) { return indicators[end] < 1 || indicators[end] > highest; });
  return axis == 0 || Refuse(
                          "\n\n%s interpolation requires the boundary condition indicator be in range 1 to %d.\n\n"
                          "Please check the boundary conditions of axis %zu.\n\n",
                          interpolation, highest, axis);
}

bool CheckNumbers(const GridView& grid) {
  // Counted in floating point, since a product of sizes could wrap around in an integer and match
  // a table that is too short.
  double nodeCount = 1;
  for (std::size_t k = 0; k < grid.axes.size(); ++k) {
    if (const int item = FirstBadNumber(grid.axes[k])) {
      return Refuse("\n\nNaN or Inf found in axis data.\nPlease check item %d of axis %zu.\n\n", item, k + 1);
    }
    nodeCount *= static_cast<double>(grid.axes[k].size());
  }
  if (static_cast<double>(grid.values.size()) != nodeCount) {
    return Refuse("\n\nThe table has %zu values for %g grid points.\n\n", grid.values.size(), nodeCount);
  }
  const int item = FirstBadNumber(grid.values);
  return item == 0 || Refuse("\n\nNaN or Inf found in table data.\nPlease check item %d of table array.\n\n", item);
}

bool CheckMonotonicAxes(const GridView& grid) {
  for (std::size_t k = 0; k < grid.axes.size(); ++k) {
    // Gives the zero-based index of the first item of the offending pair, hence the + 1 and + 2 in
    // the message.
    if (const auto at = CheckStrictlyMonotonic(grid.axes[k])) {
      return Refuse(
          "\n\nSpline interpolation requires strictly monotonic x values.\n"
          "Please check items %zu and %zu (resp. %g and %g) of axis %zu.\n\n",
          *at + 1, *at + 2, grid.axes[k][*at], grid.axes[k][*at + 1], k + 1);
    }
  }
  return true;
}

bool CheckCyclicAxes(const GridView& grid, std::span<const int> indicators) {
  // The first axis varies fastest, so the stride of an axis is the product of the sizes before it:
  // sizes 3 and 4 give strides 1 and 3. The increment of k sits inside the product so that the
  // size of the axis just handled is taken.
  for (std::size_t k = 0, stride = 1; k < grid.axes.size(); stride *= grid.axes[k++].size()) {
    if (IsCyclic(indicators, k) && !CheckCyclicAxis(grid.values, grid.axes[k].size(), stride)) {
      return Refuse(
          "\n\nFor cyclic mode, the first and the last u values must be identical.\n"
          "Check the values of u in direction %zu\n",
          k + 1);
    }
  }
  return true;
}

// The enumeration may hold whatever integer the caller cast to it, so its range is tested before
// anything depends on it.
bool CheckMethod(CoefficientMethod method) {
  if (method >= CoefficientMethod::spline && method <= CoefficientMethod::monotone) return true;
  return Refuse("\n\nCall to qelsplinitnd with invalid coefficient method (%d). This argument mustbe in range [1,4]\n",
                static_cast<int>(method));
}

bool CheckCubicDimension(const GridView& grid) {
  // Only axes that will be kept count towards the limit. The message is printed in up to three
  // pieces, and the result of the last is the one returned.
  const std::size_t effective = std::ranges::count_if(grid.axes, IsEffective);
  if (effective <= maxCubicAxes) return true;
  Refuse("\n\nCall to qelsplinitnd with dim=%zu.", grid.axes.size());
  if (effective < grid.axes.size()) Refuse("(simplified to %zu).", effective);
  return Refuse("\nMaximum dimension is %zu for cubic interpolation.\n", maxCubicAxes);
}

bool CheckCubicEnds(const GridView& grid, const SplineSettings& settings) {
  const std::vector<int>& modes = settings.extrapolationModes;
  // The lengths come first because both tests below index these arrays by end.
  if (!HasEnough("qelsplinitnd", "extrapolation modes", modes.size(), 2 * grid.axes.size()) ||
      !HasEnough("qelsplinitnd", "boundary values", settings.boundaryValues.size(), 2 * grid.axes.size())) {
    return false;
  }
  const auto hasNoMode = [&](std::size_t end) { return modes[end] != tangentMode && modes[end] != cubicMode; };
  if (const std::size_t axis = FirstFaultyAxis(grid, hasNoMode)) {
    return Refuse(
        "\n\nCubic interpolation requires the extrapolation mode indicator be in range 1 to 2.\n\n"
        "Please check 'ext_mode' on axis %zu.\n\n",
        axis);
  }
  const auto bendsIntoTangent = [&](std::size_t end) {
    return CubicEnd{settings.boundaryIndicators[end]} == CubicEnd::constantCurvature && modes[end] == tangentMode;
  };
  if (const std::size_t axis = FirstFaultyAxis(grid, bendsIntoTangent)) {
    return Refuse(
        "\n\nBoundary condition 'constant y\"' is not compatible with 'linear extrapolation' mode.\n\n"
        "Please select 'cubic extrapolation' on axis %zu.\n\n",
        axis);
  }
  return true;
}

// Drops each point at which a step function makes no step. The end of a cyclic axis stays, as it sets the period.
void RemoveRepeatedValues(std::vector<double>& x, std::vector<double>& y, bool cyclic) {
  // The number of points kept so far. It never exceeds i, so compacting in place does not
  // overwrite a point still to be read.
  std::size_t count = 1;
  for (std::size_t i = 1; i < x.size(); ++i) {
    // For x = 0, 1, 2, 3 and y = 5, 7, 5, 5 the points at 0, 1 and 2 remain, and the one at 3 as
    // well if the axis is cyclic.
    if (y[i] == y[count - 1] && !(cyclic && i + 1 == x.size())) continue;
    x[count] = x[i];
    y[count++] = y[i];
  }
  x.resize(count);
  y.resize(count);
}

}  // namespace

std::optional<SplineNd> SplineNd::Constant(const GridView& grid, const SplineSettings& settings) {
  if (!CheckDimension("csplinitnd", grid, settings) || !CheckSizes("Constant", 1, grid) ||
      !CheckIndicators("Constant", 2, grid, settings.boundaryIndicators)) {
    return std::nullopt;
  }
  // Steps cannot be extrapolated, so the caller's numbers start at OutOfRange::hold.
  std::vector<int> indicators(2 * grid.axes.size());
  // 1 becomes hold and 2 becomes periodic. The check against 2 above keeps the result within
  // OutOfRange.
  for (std::size_t end = 0; end < indicators.size(); ++end) indicators[end] = settings.boundaryIndicators[end] + 1;
  return CreateSplineNd(Kind::constant, grid, indicators, settings.discontinuityFlag == 1);
}

std::optional<SplineNd> SplineNd::Linear(const GridView& grid, const SplineSettings& settings) {
  if (!CheckDimension("lsplinitnd", grid, settings) || !CheckSizes("Linear", 2, grid)) return std::nullopt;
  return CreateSplineNd(Kind::linear, grid, settings.boundaryIndicators, settings.discontinuityFlag == 1);
}

std::optional<SplineNd> SplineNd::Cubic(const GridView& grid, const SplineSettings& settings, Revision revision,
                                        CoefficientMethod method) {
  if (!CheckDimension("qelsplinitnd", grid, settings) || !CheckMethod(method) || !CheckCubicDimension(grid) ||
      !CheckSizes("Cubic", 2, grid) || !CheckCubicEnds(grid, settings)) {
    return std::nullopt;
  }
  auto spline = CreateSplineNd(Kind::cubic, grid, settings.boundaryIndicators, settings.discontinuityFlag == 1);
  if (!spline) return std::nullopt;
  // Fitting needs the finished object, as it works on the increasing axes and the values stored
  // there. It also replaces the clamps that the constructor derived by reading the indicators as
  // OutOfRange numbers, where 2 means hold; for a cubic the same 2 means a given slope.
  spline->FitCubics(settings, method);
  // Restricted to the spline method because one curvature for each knot suffices only where the
  // second derivative is continuous across knots.
  if (revision == Revision::older && spline->effectiveDimension() == 1 && method == CoefficientMethod::spline) {
    spline->KeepKnotCurvatures();
  }
  return spline;
}

std::optional<SplineNd> SplineNd::CreateSplineNd(Kind kind, const GridView& grid, std::span<const int> indicators,
                                                 bool lockable) {
  // The order matters. Monotonicity is tested on numbers already known to be finite, and the
  // cyclic check steps through the table by strides, which stay inside it only once its size has
  // been matched to the grid.
  if (!CheckIndicators("Spline", 4, grid, indicators) || !CheckNumbers(grid) || !CheckMonotonicAxes(grid) ||
      !CheckCyclicAxes(grid, indicators)) {
    return std::nullopt;
  }
  return SplineNd(kind, grid, indicators, lockable);
}

// Strides are those of the full grid, yet omitting single-point axes does not disturb them, since
// such an axis multiplies the stride by 1. Sizes 1, 5, 3 give strides 1, 1, 5, and axes_ holds the
// second and third with input 1 and 2.
SplineNd::SplineNd(Kind kind, const GridView& grid, std::span<const int> indicators, bool lockable)
    : values_(CopyReversingAxes(grid)), kind_(kind), lockable_(lockable), dimension_(grid.axes.size()) {
  for (std::size_t k = 0, stride = 1; k < dimension_; stride *= grid.axes[k++].size()) {
    // If every axis has a single point, the last one is kept, so axes_ is never empty and Thin can
    // take its front.
    const bool isLastChance = axes_.empty() && k + 1 == dimension_;
    if (!IsEffective(grid.axes[k]) && !isLastChance) continue;
    const bool cyclic = IsCyclic(indicators, k);
    axes_.push_back({.points = InIncreasingOrder(grid.axes[k], grid.axes[k]),
                     .input = k,
                     .stride = stride,
                     .cyclic = cyclic,
                     .clampsBelow = !cyclic && OutOfRange{indicators[2 * k]} == OutOfRange::hold,
                     .clampsAbove = !cyclic && OutOfRange{indicators[2 * k + 1]} == OutOfRange::hold});
  }
  Thin();
  PrepareEvaluation();
}

// Works only with one axis left. Its stride is then 1 and values_ runs parallel to its points, so
// both can be shortened together; with more axes a knot owns a whole row of values. Cubics keep
// all their knots.
void SplineNd::Thin() {
  Axis& axis = axes_.front();
  if (axes_.size() > 1 || axis.points.size() < 3) return;
  if (kind_ == Kind::constant) RemoveRepeatedValues(axis.points, values_, axis.cyclic);
  if (kind_ == Kind::linear) RemoveCollinearPoints(axis.points, values_);
}

void SplineNd::FitCubics(const SplineSettings& settings, CoefficientMethod method) {
  std::vector<CubicAxis> cubicAxes;
  for (Axis& axis : axes_) {
    // Settings are indexed by the caller's axis number, which differs from the position in axes_
    // once a single-point axis has been left out.
    const std::size_t lower = 2 * axis.input;
    const std::size_t upper = lower + 1;
    const auto end = [&](std::size_t i) {
      // A single cyclic indicator is applied to both ends, as CubicEnd::cyclic must stand at both
      // or neither.
      return axis.cyclic ? CubicEnd::cyclic : CubicEnd{settings.boundaryIndicators[i]};
    };
    axis.clampsBelow = settings.extrapolationModes[lower] == tangentMode;
    axis.clampsAbove = settings.extrapolationModes[upper] == tangentMode;
    cubicAxes.push_back({axis.points, axis.stride, end(lower), end(upper), settings.boundaryValues[lower],
                         settings.boundaryValues[upper]});
  }
  coefficients_ = NCubicSpline(cubicAxes, values_, method);
}

// Replaces the four coefficients of each cell by one second derivative for each knot: 5 knots turn
// 16 numbers into 5. Afterwards coefficients_ is empty and curvatures_ filled.
void SplineNd::KeepKnotCurvatures() {
  const Abscissae points = axes_.front().points;
  const std::vector<double> blocks = std::exchange(coefficients_, {});
  const auto curvature = [&](int cell, double t) {
    // The position t runs from 0 to 1 across the cell, and the 2 asks for the second derivative.
    const CellCoordinate at{t, points[cell + 1] - points[cell], 2};
    return CellPolynomial(std::span(blocks).subspan(4 * cell, 4), {&at, 1});
  };
  // Each cell supplies its lower knot. The last knot starts no cell, so it is taken from the upper
  // end of the last one.
  for (int cell = 0; cell < LastIndex(points); ++cell) curvatures_.push_back(curvature(cell, 0));
  curvatures_.push_back(curvature(LastIndex(points) - 1, 1));
}

// The values stay where they are, since each axis carries its own stride.
bool SplineNd::Reorder(std::span<const int> order) {
  std::vector<int> identity(dimension_);
  std::iota(identity.begin(), identity.end(), 0);
  // The order must name every input axis from 0 exactly once, including those left out of axes_. A
  // refusal changes nothing.
  if (kind_ == Kind::cubic || !std::ranges::is_permutation(order, identity)) return false;
  // Sorts by the place at which each axis's input number occurs in the order. With {2, 0, 1} the
  // axes become 2, 0, 1, or 2, 1 if axis 0 was left out.
  std::ranges::sort(axes_, {},
                    [&](const Axis& axis) { return std::ranges::find(order, static_cast<int>(axis.input)); });
  PrepareEvaluation();
  return true;
}

// The indices follow axes_ as it now stands: in its current order, without omitted axes, and
// counting the increasing knots that Thin left. Surplus indices are ignored.
bool SplineNd::SetPoint(std::span<const int> indices, double value) {
  if (indices.size() < axes_.size()) return false;
  std::size_t node = 0;
  for (std::size_t k = 0; k < axes_.size(); ++k) {
    if (indices[k] < 0 || indices[k] > LastIndex(axes_[k].points)) return false;
    // With strides 1 and 3, indices {2, 1} lead to node 2 + 3 = 5. The value is written only after
    // all indices have passed.
    node += indices[k] * axes_[k].stride;
  }
  values_[node] = value;
  // Integrals computed from the old value would no longer fit the table.
  integrals_.clear();
  return true;
}

// The position counts within axes_, not among the caller's axes, so Reorder changes which axis it
// denotes.
bool SplineNd::SetTimeAxis(int position, bool isTime) {
  if (position < 0 || position >= std::ssize(axes_)) return false;
  // A cyclic axis is never marked as time, but the call still succeeds; false means only that the
  // position is out of range.
  axes_[position].isTime = isTime && !axes_[position].cyclic;
  return true;
}

}  // namespace qel
