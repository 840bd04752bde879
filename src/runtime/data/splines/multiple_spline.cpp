/*
 * Builds families of curves z(x) placed at different y, and stacks of such families placed at
 * different z, then evaluates them by index. The caller's flat arrays are cut into views, checked,
 * and turned into members by CreateFamily, which serves both levels: a stack's members are
 * themselves made by CreateMultipleSpline. Evaluation looks up the family in the table for its
 * type and passes the direction and the point on; at the bottom Curve::Evaluate uses a cubic or a
 * linear spline. Refused data end in an empty optional, while an invalid index ends the run.
 */
#include "runtime/data/splines/multiple_spline.hpp"

#include <numeric>
#include <string>

#include "platform/c_locale.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/data/handle_table.hpp"
#include "runtime/data/splines/refusal.hpp"

namespace qel {
namespace {

using Numbers = std::span<const double>;

// Views of the caller's arrays, which must outlive the checks and the making of the splines.
struct CurveData {
  Numbers x;
  Numbers z;
};

// Splits the first `count` items off the front.
template <class T>
std::span<T> Take(std::span<T>& items, std::size_t count) {
  // items moves on to the rest while the old span is cut to its front: taking 2 from 5, 6, 7
  // returns 5, 6 and leaves 7. There must be at least `count` items.
  return std::exchange(items, items.subspan(count)).first(count);
}

// data is a copy of the views, so taking from it does not consume the caller's. The counts must
// have passed CheckCounts, because a negative one would become a huge size.
std::vector<CurveData> SplitCurves(CurveFamilyView data) {
  std::vector<CurveData> curves;
  for (const int count : data.pointsPerCurve) curves.push_back({Take(data.x, count), Take(data.values, count)});
  return curves;
}

// Advances the caller's view past the slice, so slices have to be taken in order, each once. Each
// curve has one count and one y, but as many x and z as it has points.
CurveFamilyView TakeSlice(CurveFamilyView& curves, int curveCount) {
  const std::span<const int> counts = Take(curves.pointsPerCurve, curveCount);
  // A slice with a negative count is refused before its points are looked at.
  const std::size_t points = std::accumulate(counts.begin(), counts.end(), std::size_t{0},
                                             [](std::size_t sum, int count) { return sum + std::max(count, 0); });
  return {counts, Take(curves.x, points), Take(curves.y, curveCount), Take(curves.values, points)};
}

// Serves both levels: the counts are points per curve for a family and curves per slice for a
// stack. Two is the least that can be interpolated between, and the message numbers members from
// 1.
bool CheckCounts(std::span<const int> counts, const char* direction, const char* member) {
  if (counts.size() < 2) return Refuse("\n\nFor multiple splines there must be at least 2 splines%s!\n\n", direction);
  const auto few = std::ranges::find_if(counts, [](int count) { return count < 2; });
  return few == counts.end() || Refuse(
                                    "\n\nFor multiple splines, each %s must have at least 2 data points.\n"
                                    "This is not the case for the spline # %td\n\n",
                                    member, few - counts.begin() + 1);
}

bool CheckFinite(Numbers numbers, char name, std::size_t curve) {
  // FirstBadNumber counts from 1 and gives 0 when there is none; the curve comes in counted from
  // 0.
  const int item = FirstBadNumber(numbers);
  return item == 0 || Refuse("\n\nError in multiple splines: the %dth %c-value of the spline # %zu is NaN of Inf.",
                             item, name, curve + 1);
}

// All numbers are checked for NaN before any order is, since comparisons with NaN are false and
// would make the order test meaningless. The order of the y-values is left to CheckDistinct.
bool CheckNumbers(std::span<const CurveData> curves, Numbers y) {
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (!CheckFinite(curves[i].x, 'x', i) || !CheckFinite(curves[i].z, 'z', i)) return false;
  }
  if (const int item = FirstBadNumber(y)) {
    return Refuse("\n\nError in multiple splines: the %dth y-value is NaN of Inf.", item);
  }
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const std::string complaint =
        platform::Format("Error in multiple splines: the x-values of the spline # %zu are not", i + 1);
    if (!RequireStrictlyMonotonic(curves[i].x, complaint.c_str())) return false;
  }
  return true;
}

// Has to come before CheckPeriodicity, which turns the indicators into OutOfRange values.
bool CheckSettings(const FamilySettings& settings) {
  if (settings.splineType != 0 && settings.splineType != 1) {
    return Refuse("\n\nFor multiple splines, the spline type indicator must be 0 or 1.\n\n");
  }
  const auto check = [](const char* side, int indicator) {
    return IsOutOfRangeIndicator(indicator) ||
           Refuse("\n\nFor multiple splines the %s data out of range indicator must be 1, 2 or 3.\n\n", side);
  };
  return check("left-hand", settings.left.indicator) && check("right-hand", settings.right.indicator) &&
         check("top", settings.top) && check("bottom", settings.bottom);
}

bool CheckPeriodicity(std::span<const CurveData> curves, const FamilySettings& settings) {
  const auto isPeriodic = [](int indicator) { return OutOfRange{indicator} == OutOfRange::periodic; };
  const auto refuse = [](const char* rest) {
    return Refuse("\n\nError in multiple splines: for cyclic linear splines the first and %s", rest);
  };
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (isPeriodic(settings.left.indicator) && curves[i].z.front() != curves[i].z.back()) {
      // The two calls print one message in two parts, because the lambda takes no curve number.
      refuse("last z-values must be the same.\n");
      return Refuse("This is not the case in the spline %zu.\n\n", i + 1);
    }
  }
  // Either end being periodic requires the first and last curves to match. They are compared point
  // by point in z, so their counts must agree; their x-values are not looked at.
  if (!isPeriodic(settings.top) && !isPeriodic(settings.bottom)) return true;
  const Numbers first = curves.front().z;
  const Numbers last = curves.back().z;
  if (first.size() != last.size()) return refuse("last splines must have the same number of points.\n\n");
  return std::ranges::equal(first, last) || refuse("last z-values must be the same.\n\n");
}

// The y-values may come in any order but must differ, so a sorted copy is tested: 3, 1, 3 becomes
// 1, 3, 3 and is refused, naming 3. Sorting needs numbers free of NaN, which CheckNumbers has
// ensured.
bool CheckDistinct(Numbers y) {
  std::vector<double> sorted(y.begin(), y.end());
  std::ranges::sort(sorted);
  const auto at = CheckStrictlyMonotonic(sorted);
  return !at || Refuse(
                    "\n\nError in multiple splines: the y-values are not"
                    " strictly monotonic (see items which values are %g).\n\n",
                    sorted[*at]);
}

// The cubic takes the whole end settings, the linear spline just their indicators. A spline
// refused by its own Create falls through to the empty result.
std::optional<Curve> CreateCurve(const CurveData& data, const FamilySettings& settings) {
  if (settings.splineType == 1) {
    if (auto cubic = CubicSpline::Create(data.x, data.z, settings.left, settings.right)) {
      return Curve{std::move(*cubic)};
    }
  } else if (auto linear = LinearSpline::Create(data.x, data.z, settings.left.indicator, settings.right.indicator)) {
    return Curve{std::move(*linear)};
  }
  return std::nullopt;
}

// Makes a member for each parameter with create(i), and joins them if the parameters then pass their check.
template <class Member>
std::optional<Family<Member>> CreateFamily(Numbers parameters, const FamilySettings& settings, auto create,
                                           auto checkParameters) {
  std::vector<Member> members;
  // create must be called in increasing order, since for a stack each call takes the next slice
  // off the front of the remaining data.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    std::optional<Member> member = create(i);
    if (!member) {
      // Comes on top of the message printed when the member was refused.
      Refuse("\nError in multiple spline structure initialisation.\nTerminating program\n\n");
      return std::nullopt;
    }
    members.push_back(std::move(*member));
  }
  if (!checkParameters(parameters)) return std::nullopt;
  // The bottom setting governs the end below the parameters and the top one the end above.
  return Family<Member>(parameters, std::move(members), {OutOfRange{settings.bottom}, OutOfRange{settings.top}});
}

// Families and stacks have separate tables, so an index from one means nothing in the other.
template <class Spline>
using FamilyRegistry = HandleTable<Spline, HandleReuse::never>;

// Direction 0 asks for the value and 1, 2 or 3 for the derivative by x, y or z. The point's length
// comes from the spline type, which leaves the callers free to pass a braced list.
template <class Spline>
double Evaluate(const char* routine, const char* kind, GlobalSystem& system, int index, int direction,
                std::array<double, Spline::dimension> point, bool lockable) {
  if (Spline* spline = system.context.Get<FamilyRegistry<Spline>>().Find(index)) {
    return spline->Evaluate(system.discontinuity, direction, point, lockable);
  }
  MessageFprintf(stderr,
                 "\n\nCall to %s with invalid index %d\nNo %s spline with this index has been created.\n"
                 "Terminating program.\n\n",
                 routine, index, kind);
  SystemExit(1);
}

}  // namespace

// Any direction other than 0 gives the slope by x, the one coordinate a curve uses. The cubic gets
// neither the state nor the lock, so it cannot hold an interval or report a change; the linear
// spline does both with its own words.
double Curve::Evaluate(DiscontinuityState& state, int direction, std::span<const double> point, bool lockable) {
  const double x = point[0];
  if (const auto* cubic = std::get_if<CubicSpline>(&spline)) return direction == 0 ? cubic->Value(x) : cubic->Slope(x);
  auto& linear = std::get<LinearSpline>(spline);
  return direction == 0 ? linear.Value(state, x, lockable) : linear.Slope(state, x, lockable);
}

// The counts come first, as splitting relies on them, and the settings come before the periodicity
// that interprets them. A member is made for each y, so there must be as many y-values as curves.
std::optional<MultipleSpline> CreateMultipleSpline(const CurveFamilyView& data, const FamilySettings& settings) {
  if (!CheckCounts(data.pointsPerCurve, "", "spline")) return std::nullopt;
  const std::vector<CurveData> curves = SplitCurves(data);
  if (!CheckNumbers(curves, data.y) || !CheckSettings(settings) || !CheckPeriodicity(curves, settings)) {
    return std::nullopt;
  }
  return CreateFamily<Curve>(
      data.y, settings, [&](std::size_t i) { return CreateCurve(curves[i], settings); }, CheckDistinct);
}

// The settings are checked before any slice is built, and again within each slice. They apply at
// both levels: top and bottom govern the ends in y of each slice and also those in z of the stack.
std::optional<MultipleSpline3d> CreateMultipleSpline3d(const CurveStackView& data, const FamilySettings& settings) {
  if (!CheckCounts(data.curvesPerSlice, " in the z-direction", "z-direction") || !CheckSettings(settings)) {
    return std::nullopt;
  }
  // A copy that shrinks with each TakeSlice; data itself stays whole.
  CurveFamilyView rest = data.curves;
  return CreateFamily<MultipleSpline>(
      data.z, settings,
      [&](std::size_t i) { return CreateMultipleSpline(TakeSlice(rest, data.curvesPerSlice[i]), settings); },
      [](Numbers z) { return RequireStrictlyMonotonic(z, "Error in multiple splines: the z-values are not"); });
}

// Gives whatever AddIfMade returns for the optional, so refused data do not end the run here.
int msplinit_(GlobalSystem& system, const CurveFamilyView& data, const FamilySettings& settings) {
  return system.context.Get<FamilyRegistry<MultipleSpline>>().AddIfMade(system, CreateMultipleSpline(data, settings));
}

double getmspl_(GlobalSystem& system, int index, double x, double y, bool lockable) {
  return Evaluate<MultipleSpline>("getmspl_", "multiple", system, index, 0, {x, y}, lockable);
}

double getmspdx_(GlobalSystem& system, int index, double x, double y, bool lockable) {
  return Evaluate<MultipleSpline>("getmspdx_", "multiple", system, index, 1, {x, y}, lockable);
}

double getmspdy_(GlobalSystem& system, int index, double x, double y, bool lockable) {
  return Evaluate<MultipleSpline>("getmspdy_", "multiple", system, index, 2, {x, y}, lockable);
}

int m3dsplinit_(GlobalSystem& system, const CurveStackView& data, const FamilySettings& settings) {
  return system.context.Get<FamilyRegistry<MultipleSpline3d>>().AddIfMade(system,
                                                                          CreateMultipleSpline3d(data, settings));
}

double getm3dspl_(GlobalSystem& system, int index, double x, double y, double z, bool lockable) {
  return Evaluate<MultipleSpline3d>("getm3dspl_", "multiple 3d", system, index, 0, {x, y, z}, lockable);
}

double getm3dspdx_(GlobalSystem& system, int index, double x, double y, double z, bool lockable) {
  return Evaluate<MultipleSpline3d>("getm3dspdx_", "multiple 3d", system, index, 1, {x, y, z}, lockable);
}

double getm3dspdy_(GlobalSystem& system, int index, double x, double y, double z, bool lockable) {
  return Evaluate<MultipleSpline3d>("getm3dspdy_", "multiple 3d", system, index, 2, {x, y, z}, lockable);
}

// Direction 3 exists only for stacks, where it is the derivative across the slices.
double getmspdz_(GlobalSystem& system, int index, double x, double y, double z, bool lockable) {
  return Evaluate<MultipleSpline3d>("getmspdz_", "multiple", system, index, 3, {x, y, z}, lockable);
}

}  // namespace qel
