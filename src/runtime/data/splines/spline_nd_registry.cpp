/*
 * Looks up splines by integer index, checks the caller's arguments and passes the work to the
 * spline, together with the system's discontinuity state. The evaluating functions for spans and
 * for separate variables share the same helpers and hand them their own name for the messages. A
 * failed check returns false before any result is written. Directions are reduced by one on their
 * way to the spline, which counts from 0.
 */
#include "runtime/data/splines/spline_nd_registry.hpp"

#include <array>
#include <utility>

#include "runtime/data/argument_count.hpp"
#include "runtime/data/handle_table.hpp"
#include "runtime/data/splines/refusal.hpp"

namespace qel {
namespace {

using SplineNdRegistry = HandleTable<SplineNd, HandleReuse::lowestFree>;
using Point = std::span<const double>;

// The table lives in the system's context, so an index has meaning only with the system that
// issued it.
SplineNdRegistry& Registry(GlobalSystem& system) { return system.context.Get<SplineNdRegistry>(); }

// Refuse gives false, which lets callers return it directly or put it behind an "or".
bool RefuseIndex(const char* routine, int index) {
  return Refuse("\n\nCall to %s with invalid index %d\n", routine, index);
}

// Null both for an index outside the table and for a freed one; the message is the same. Only
// splreorder tells them apart.
SplineNd* Find(const char* routine, GlobalSystem& system, int index) {
  SplineNd* spline = Registry(system).Find(index);
  if (!spline) RefuseIndex(routine, index);
  return spline;
}

// The spline reads its inputs through a bare pointer, so their number has to be checked here.
// Surplus inputs are ignored.
SplineNd* Find(const char* routine, GlobalSystem& system, int index, Point x) {
  SplineNd* spline = Find(routine, system, index);
  return spline && HasEnough(routine, "inputs", x.size(), spline->dimension()) ? spline : nullptr;
}

bool IsDirection(const SplineNd& spline, int direction) {
  // The comparison works across signed and unsigned types without a conversion. It runs over the
  // caller's axes, so an axis of a single point is a valid direction with derivative 0.
  return direction >= 1 && std::cmp_less_equal(direction, spline.dimension());
}

bool Value(const char* routine, GlobalSystem& system, int index, Point x, double& value) {
  SplineNd* spline = Find(routine, system, index, x);
  if (spline) value = spline->Value(system.discontinuity, x);
  return spline != nullptr;
}

bool Derivative(const char* routine, GlobalSystem& system, int index, int direction, Point x, double& value) {
  SplineNd* spline = Find(routine, system, index, x);
  return spline && SplineDerivative(routine, system.discontinuity, *spline, direction, x, value);
}

bool SecondDerivative(const char* routine, GlobalSystem& system, int index, int first, int second, Point x,
                      double& value) {
  SplineNd* spline = Find(routine, system, index, x);
  return spline && SplineSecondDerivative(routine, system.discontinuity, *spline, first, second, x, value);
}

// For three axes 3 * 4 / 2 = 6 entries: 11, 12, 13, 22, 23, 33.
constexpr std::size_t TriangleSize(std::size_t order) { return order * (order + 1) / 2; }

// The type of results is left open, to take a span of doubles as well as a list of references.
// Order 1 asks for the gradient, and here any other order means the second derivatives.
bool AllDerivatives(const char* routine, GlobalSystem& system, int index, int order, Point x, auto results) {
  SplineNd* spline = Find(routine, system, index, x);
  if (!spline) return false;
  const std::size_t count = order == 1 ? spline->dimension() : TriangleSize(spline->dimension());
  if (!HasEnough(routine, "results", results.size(), count)) return false;
  // The spline writes to consecutive doubles, which separate variables are not, hence the detour
  // through this array. Its size for second derivatives also suffices for the gradient.
  std::array<double, TriangleSize(maxGridAxes)> derivatives;
  (spline->*(order == 1 ? &SplineNd::Gradient : &SplineNd::Hessian))(system.discontinuity, x, derivatives);
  // The cast turns a reference wrapper into the variable it refers to and leaves a plain double as
  // it is.
  for (std::size_t i = 0; i < count; ++i) static_cast<double&>(results.begin()[i]) = derivatives[i];
  return true;
}

}  // namespace

int csplinitnd(GlobalSystem& system, const GridView& grid, const SplineSettings& settings) {
  return Registry(system).AddIfMade(system, SplineNd::Constant(grid, settings));
}

int lsplinitnd(GlobalSystem& system, const GridView& grid, const SplineSettings& settings) {
  return Registry(system).AddIfMade(system, SplineNd::Linear(grid, settings));
}

int qelsplinitnd(GlobalSystem& system, const GridView& grid, const SplineSettings& settings, CoefficientMethod method) {
  // The revision comes from the context, so all cubic splines made in one system follow the same
  // one.
  return Registry(system).AddIfMade(system, SplineNd::Cubic(grid, settings, system.context.revision, method));
}

bool splfree(GlobalSystem& system, int index) {
  // Only the range is tested, so an index freed earlier goes on to Free and gives true without a
  // message.
  if (!Registry(system).InRange(index)) return RefuseIndex("splfree", index);
  Registry(system).Free(index);
  return true;
}

bool splreorder(GlobalSystem& system, int index, std::span<const int> order) {
  if (!Registry(system).InRange(index)) return RefuseIndex("splreorder", index);
  SplineNd* spline = Registry(system).Find(index);
  if (!spline) return Refuse("\n\nThe spline %d seems to be freed.\n", index);
  if (spline->kind() == SplineNd::Kind::cubic) return Refuse("\n\nCall to splreorder for cubic spline.\n");
  // Refuse runs only when Reorder fails. Cubic splines are turned away beforehand, since Reorder
  // would refuse them too and this message would then be misleading.
  return spline->Reorder(order) || Refuse("\n\nCall to splreorder with an order that is no permutation of the axes.\n");
}

bool splsetpt(GlobalSystem& system, int index, std::span<const int> indices, double value) {
  SplineNd* spline = Find("splsetpt", system, index);
  if (!spline) return false;
  // A cubic is evaluated from what was fitted to the table at creation, so a single new value
  // would not reach the curve.
  if (spline->kind() == SplineNd::Kind::cubic) return Refuse("\n\nCall to splsetpt for cubic spline.\n");
  return spline->SetPoint(indices, value) || Refuse("\n\nCall to splsetpt for a point outside the table.\n");
}

bool splxtime(GlobalSystem& system, int index, int axis, bool isTime) {
  SplineNd* spline = Find("splxtime", system, index);
  // The axis is a position among the effective ones and goes on unchanged, without the shift that
  // directions get. A cyclic axis ends in the same message as an invalid position.
  return spline &&
         (spline->SetTimeAxis(axis, isTime) || Refuse("\n\nCall to splxtime with invalid axis index %d\n", axis));
}

bool SplineDerivative(const char* routine, DiscontinuityState& state, SplineNd& spline, int direction, Point x,
                      double& value) {
  // Tested before the kind, so a wrong direction is reported for a constant spline as well.
  if (!IsDirection(spline, direction)) return Refuse("\n\nCall to %s with invalid direction %d\n", routine, direction);
  if (spline.kind() == SplineNd::Kind::constant) return false;
  value = spline.Derivative(state, direction - 1, x);
  return true;
}

bool SplineSecondDerivative(const char* routine, DiscontinuityState& state, SplineNd& spline, int first, int second,
                            Point x, double& value) {
  if (!IsDirection(spline, first)) return Refuse("\n\nCall to %s with invalid first direction : %d\n", routine, first);
  if (!IsDirection(spline, second)) {
    return Refuse("\n\nCall to %s with invalid second direction : %d\n", routine, second);
  }
  // Unlike the first derivative, this accepts a constant spline and gives 0 and true.
  value = spline.SecondDerivative(state, first - 1, second - 1, x);
  return true;
}

bool spleval(GlobalSystem& system, int index, Point x, double& value) {
  return Value("spleval", system, index, x, value);
}

bool splevalv(GlobalSystem& system, int index, SeparateInputs x, double& value) {
  // The list becomes a span over its own elements, which live until the caller's full expression
  // ends, so the span must not be stored.
  return Value("splevalv", system, index, x, value);
}

bool splevald(GlobalSystem& system, int index, int direction, Point x, double& value) {
  return Derivative("splevald", system, index, direction, x, value);
}

bool splevalvd(GlobalSystem& system, int index, int direction, SeparateInputs x, double& value) {
  return Derivative("splevalvd", system, index, direction, x, value);
}

bool splevald2(GlobalSystem& system, int index, int first, int second, Point x, double& value) {
  return SecondDerivative("splevald2", system, index, first, second, x, value);
}

bool splevalvd2(GlobalSystem& system, int index, int first, int second, SeparateInputs x, double& value) {
  return SecondDerivative("splevalvd2", system, index, first, second, x, value);
}

bool splevalalld(GlobalSystem& system, int index, Point x, std::span<double> derivatives) {
  return AllDerivatives("splevalalld", system, index, 1, x, derivatives);
}

bool splevalvalld(GlobalSystem& system, int index, SeparateInputs x, SeparateResults derivatives) {
  return AllDerivatives("splevalvalld", system, index, 1, x, derivatives);
}

bool splevalalld2(GlobalSystem& system, int index, Point x, std::span<double> derivatives) {
  return AllDerivatives("splevalalld2", system, index, 2, x, derivatives);
}

bool splevalvalld2(GlobalSystem& system, int index, SeparateInputs x, SeparateResults derivatives) {
  return AllDerivatives("splevalvalld2", system, index, 2, x, derivatives);
}

bool splevali(GlobalSystem& system, int index, Point x, double& value) {
  SplineNd* spline = Find("splevali", system, index, x);
  if (!spline) return false;
  // Integral looks at the first effective axis only. A grid of three axes passes if two of them
  // have a single point, but x still needs all three inputs.
  if (spline->effectiveDimension() > 1) {
    return Refuse("\n\nCall to splevali with spline of dimension greater than 1.\n");
  }
  if (spline->kind() == SplineNd::Kind::cubic) return Refuse("\n\nCall to splevali for cubic spline.\n");
  value = spline->Integral(system.discontinuity, x);
  return true;
}

bool splextrapol(GlobalSystem& system, int index, Point x) {
  SplineNd* spline = Find("splextrapol", system, index, x);
  // The spline remembers the side it saw, so asking twice about the same outside point in a free
  // state gives true and then false. False can also mean that the call was refused.
  return spline && spline->StartsExtrapolating(system.discontinuity, x);
}

}  // namespace qel
