/*
 * Finds a zero of a function of one variable inside a bracket whose ends have values of opposite
 * sign. nlsolv evaluates and checks the ends, nlsolvb is given their values, and both hand over to
 * RootSearch. That narrows the bracket with parabolas through its ends and an estimate, and falls
 * back to regula falsi and then bisection when progress is poor. It never returns to an earlier
 * method.
 */
#include "runtime/linalg/scalar_roots.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/linalg/solver_switches.hpp"

namespace qel {
namespace {

struct Point {
  double x;
  double f;
};

// Zero has the same sign as nothing, not even another zero.
bool SameSign(double a, double b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// The zero within [a, b] of the parabola through three points.
std::optional<double> ParabolaRoot(Point a, Point m, Point b) {
  const double left = m.x - a.x;
  const double whole = b.x - a.x;
  const double right = b.x - m.x;
  if (left == 0 || whole == 0 || right == 0) return std::nullopt;
  // These are the Lagrange weights, summed into the coefficients of the parabola. The points (0,
  // -4), (1, -3) and (3, 5) give -4/3, 3/2 and 5/6, hence x*x - 4, and the root 2 lies in [0, 3].
  const double ca = a.f / (left * whole);
  const double cm = -m.f / (left * right);
  const double cb = b.f / (whole * right);
  const double quadratic = ca + cm + cb;
  const double linear = -(m.x + b.x) * ca - (a.x + b.x) * cm - (a.x + m.x) * cb;
  const double constant = a.x * m.x * cb + a.x * b.x * cm + m.x * b.x * ca;
  const double discriminant = linear * linear - 4 * quadratic * constant;
  // A zero quadratic coefficient means that the points lie on a line, which is left to regula
  // falsi.
  if (quadratic == 0 || IsBadNumber(quadratic) || discriminant < 0 || IsBadNumber(discriminant)) return std::nullopt;
  for (const double sign : {1.0, -1.0}) {
    const double root = (-linear + sign * std::sqrt(discriminant)) / (2 * quadratic);
    if (a.x <= root && root <= b.x) return root;
  }
  return std::nullopt;
}

// Needs a.x < b.x and values of opposite sign. Holds the function by reference, so it must outlive
// the search.
class RootSearch {
 public:
  RootSearch(const ScalarFunction& f, Point a, Point b) : f_(f), a_(a), b_(b) {}

  Root Run(double estimate, int maxIterations) {
    if (!IsInside(estimate)) estimate = midpoint();
    // Only the midpoint can be an end here, and only when no number lies between the two ends.
    if (IsEnd(estimate)) return {estimate, true};
    estimate_ = At(estimate);
    if (estimate_.f == 0) return {estimate, true};

    for (int iteration = 0; iteration < maxIterations; ++iteration) {
      const double oldWidth = width();
      if (!Step()) return {midpoint(), true};
      if (const std::optional<double> root = ExactRoot()) return {*root, true};
      // A step must shrink the bracket by about a thousandth to keep its method. From 1 to 0.9995
      // is too little, as 1 < 1.0005.
      if (oldWidth < 1.001 * width()) FallBack();
      // The tolerance is relative to the larger end, so it scales with the size of x.
      if (width() <= 1000 * MachEps() * std::max(std::abs(a_.x), std::abs(b_.x))) return {midpoint(), true};
    }
    return {estimate_.x, false};
  }

 private:
  enum class Mode { quadratic, regulaFalsi, bisection };

  double midpoint() const { return (a_.x + b_.x) / 2; }
  double width() const { return b_.x - a_.x; }
  bool IsInside(double x) const { return a_.x < x && x < b_.x; }
  bool IsEnd(double x) const { return x == a_.x || x == b_.x; }
  Point At(double x) const { return {x, f_(x)}; }
  // Replaces the end whose sign the point shares, which keeps the zero bracketed. A point with
  // value 0 shares no sign and becomes b_, where ExactRoot finds it.
  void Narrow(Point point) { (SameSign(point.f, a_.f) ? a_ : b_) = point; }

  void FallBack() {
    // The estimate's value is already computed, so it is used to narrow the bracket before the
    // later methods abandon it.
    if (mode_ == Mode::quadratic) Narrow(estimate_);
    mode_ = mode_ == Mode::quadratic ? Mode::regulaFalsi : Mode::bisection;
  }

  // A kind of step that fails hands over to the next at once. False when the bracket cannot be split any more.
  bool Step() {
    if (mode_ == Mode::quadratic) QuadraticStep();
    if (mode_ == Mode::regulaFalsi) RegulaFalsiStep();
    if (mode_ == Mode::bisection) {
      if (IsEnd(midpoint())) return false;
      Narrow(At(midpoint()));
    }
    // Only x is set, as the place to report if the iterations run out; the value beside it is
    // stale.
    if (mode_ != Mode::quadratic) estimate_.x = midpoint();
    return true;
  }

  void QuadraticStep() {
    const std::optional<double> root = ParabolaRoot(a_, estimate_, b_);
    if (!root) {
      mode_ = Mode::regulaFalsi;
      return;
    }
    Narrow(estimate_);
    estimate_ = At(*root);
    // An estimate on an end would give the next parabola two equal points, so the method changes
    // now.
    if (IsEnd(*root)) FallBack();
  }

  void RegulaFalsiStep() {
    // Where the line through the ends crosses zero: (0, -1) and (4, 3) give 0 + (-4) * (-1) / 4 =
    // 1.
    const double root = a_.x + (a_.x - b_.x) * a_.f / (b_.f - a_.f);
    if (IsBadNumber(root) || IsEnd(root)) {
      FallBack();
    } else {
      Narrow(At(root));
    }
  }

  std::optional<double> ExactRoot() const {
    if (a_.f == 0) return a_.x;
    if (mode_ == Mode::quadratic && estimate_.f == 0) return estimate_.x;
    if (b_.f == 0) return b_.x;
    return std::nullopt;
  }

  const ScalarFunction& f_;
  Point a_;
  Point b_;
  Point estimate_{};  // its value is known only in the quadratic mode
  Mode mode_ = Mode::quadratic;
};

Root Search(const char* name, const ScalarFunction& f, Point a, double estimate, Point b, int maxIterations) {
  const Root root = RootSearch(f, a, b).Run(estimate, maxIterations);
  if (!root.ok) MessageFprintf(stderr, "Convergence not obtained in %s using %d iterations\n", name, maxIterations);
  return root;
}

}  // namespace

Root nlsolv(double xl, double estimate, double xr, const ScalarFunction& f, int maxIterations) {
  if (maxIterations < 1) {
    MessageFprintf(stderr, "Error detected in nlsolv. max must be positive.\n");
    return {estimate, false};
  }
  Point a{xl, f(xl)};
  // The ends are tested before the check for distinct ends, so a zero at xl == xr still counts as
  // found.
  if (a.f == 0) return {xl, true};
  Point b{xr, f(xr)};
  if (b.f == 0) return {xr, true};
  if (xl == xr) {
    MessageFprintf(stderr, "Error detected in nlsolv. xl and xr must be distinct.\n");
    return {estimate, false};
  }
  if (SameSign(a.f, b.f)) {
    MessageFprintf(stderr, "Error detected in nlsolv.\n");
    MessageFprintf(stderr, "func(xl) and func(xr) have the same sign.\n");
    return {estimate, false};
  }
  // RootSearch needs ascending ends; exchanging whole points keeps each value with its x.
  if (xr < xl) std::swap(a, b);
  return Search("nlsolv", f, a, estimate, b, maxIterations);
}

// The caller must pass xl < xr, and fl and fr as the values of f there, with opposite signs unless
// one is zero.
Root nlsolvb(double xl, double estimate, double xr, double fl, double fr, const ScalarFunction& f, int maxIterations) {
  if (fl == 0) return {xl, true};
  if (fr == 0) return {xr, true};
  return Search("nlsolvb", f, {xl, fl}, estimate, {xr, fr}, maxIterations);
}

}  // namespace qel
