/*
 * Integrates tabulated columns and finds the real roots of monic cubics and quartics within an
 * interval. The root finders cut the interval at the turning points and then look for a sign
 * change in each piece. For a quartic the turning points are themselves roots of its slope, found
 * in the same way from the inflections.
 */
#include "components/machine_numerics.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/messages.hpp"
#include "runtime/linalg/scalar_roots.hpp"

namespace qel {
namespace {

// A single point is continued as a constant.
std::vector<double> Continued(std::span<const double> points, int extraPoints) {
  std::vector<double> line(points.begin(), points.end());
  // Each new point repeats the last step: 1, 2, 4 with two extra points goes on with 6 and 8. The
  // list must not be empty, which emd_cumtrapz_ ensures by returning early.
  for (int i = 0; i < extraPoints; ++i) line.push_back(2 * line.back() - line[line.size() > 1 ? line.size() - 2 : 0]);
  return line;
}

bool IsInterval(const char* finder, double xmin, double xmax) {
  if (xmin < xmax) return true;
  MessageFprintf(stderr, "\nError in %s", finder);
  MessageFprintf(stderr, "\nxmin must me lower than xmax");
  return false;
}

// The function must be monotonic between neighbouring brackets, so that each interval holds at most one root.
std::vector<double> RootsBetween(std::span<const double> brackets, const ScalarFunction& f, int maxIterations) {
  std::vector<double> roots;
  for (std::size_t i = 0; i + 1 < brackets.size(); ++i) {
    const double left = brackets[i];
    const double right = brackets[i + 1];
    // A product of zero counts as well, so a root exactly on an end of the interval is kept.
    if (f(left) * f(right) <= 0) roots.push_back(nlsolv(left, (left + right) / 2, right, f, maxIterations).x);
  }
  return roots;
}

}  // namespace

CumulativeTable emd_cumtrapz_(std::span<const double> axis, std::span<const double> values, int extraPoints) {
  if (axis.empty()) return {};
  CumulativeTable table{Continued(axis, extraPoints), {}};
  const std::vector<double>& x = table.axis;
  // Values after the last full column are ignored: seven values on an axis of three points make
  // two columns.
  for (; values.size() >= axis.size(); values = values.subspan(axis.size())) {
    const std::vector<double> y = Continued(values.first(axis.size()), extraPoints);
    table.integrals.push_back(0);
    for (std::size_t i = 1; i < x.size(); ++i) {
      // On the axis 0, 1, 3 the column 2, 4, 4 gives 0, 3, 11.
      table.integrals.push_back(table.integrals.back() + (y[i] + y[i - 1]) / 2 * (x[i] - x[i - 1]));
    }
  }
  return table;
}

void emd_insertroot_(double x, std::vector<double>& brackets) {
  // A value equal to a bracket is not inserted, so no interval gets zero width.
  const auto left = std::ranges::adjacent_find(brackets, [x](double low, double high) { return low < x && x < high; });
  if (left != brackets.end()) brackets.insert(left + 1, x);
}

std::vector<double> emd_rootpoly3_(const MonicCubic& p, double xmin, double xmax, int maxIterations) {
  if (!IsInterval("emd_rootpoly3_", xmin, xmax)) return {};

  // A negative discriminant gives NaN, which is not inserted.
  const double spread = std::sqrt(p.p2 * p.p2 - 3 * p.p1);
  std::vector brackets{xmin, xmax};
  // These are the zeros of 3x² + 2·p2·x + p1. For x³ - 3x the spread is 3 and they are 1 and -1.
  for (const double turningPoint : {(-p.p2 + spread) / 3, (-p.p2 - spread) / 3}) {
    emd_insertroot_(turningPoint, brackets);
  }
  const auto cubic = [&](double x) { return emd_poly3_(p, x); };
  return RootsBetween(brackets, cubic, maxIterations);
}

std::vector<double> emd_rootpoly4_(const MonicQuartic& p, double xmin, double xmax, int maxIterations) {
  if (!IsInterval("emd_rootpoly4_", xmin, xmax)) return {};

  // From the second derivative, 12x² + 6·p3·x + 2·p2. For x⁴ - 6x² the spread is 12 and the
  // inflections are -1 and 1. If it is NaN, the slope is monotonic and keeps its single interval.
  const double spread = std::sqrt(9 * p.p3 * p.p3 - 24 * p.p2);
  std::vector slopeBrackets{xmin, xmax};
  for (const double inflection : {(-3 * p.p3 - spread) / 12, (-3 * p.p3 + spread) / 12}) {
    emd_insertroot_(inflection, slopeBrackets);
  }

  const auto slope = [&](double x) { return emd_dpoly4_(p, x); };
  std::vector brackets{xmin, xmax};
  for (const double turningPoint : RootsBetween(slopeBrackets, slope, maxIterations)) {
    emd_insertroot_(turningPoint, brackets);
  }
  const auto quartic = [&](double x) { return emd_poly4_(p, x); };
  return RootsBetween(brackets, quartic, maxIterations);
}

}  // namespace qel
