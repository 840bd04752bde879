// Interpolation in families: z(x, y) from curves over x that each belong to one y, and w(x, y, z) from such families
// that each belong to one z. The curves need not share their abscissae.
//
// Each level evaluates the two members on either side of its own coordinate and joins them by a line. A lockable
// evaluation keeps that pair while discontinuities are locked, and reports that it would take another.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/data/splines/cubic_spline.hpp"
#include "runtime/data/splines/linear_spline.hpp"
#include "runtime/data/splines/segments.hpp"

namespace qel {

// In Evaluate, direction 0 gives the value and direction k the derivative by the k-th coordinate.

struct Curve {
  static constexpr std::size_t dimension = 1;

  double Evaluate(DiscontinuityState& state, int direction, std::span<const double> point, bool lockable);

  std::variant<LinearSpline, CubicSpline> spline;
};

template <class Member>
class Family {
 public:
  static constexpr std::size_t dimension = Member::dimension + 1;

  // At least two members with distinct parameters, in any order. Only the upper end makes the parameter periodic.
  Family(std::span<const double> parameters, std::vector<Member> members, AxisEnds ends) : ends_(ends) {
    std::vector<std::size_t> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&](std::size_t i) { return parameters[i]; });
    for (const std::size_t i : order) {
      parameters_.push_back(parameters[i]);
      members_.push_back(std::move(members[i]));
    }
    words_.fill(unsetInterval);
  }

  double Evaluate(DiscontinuityState& state, int direction, std::span<const double> point, bool lockable) {
    const bool periodic = ends_.above == OutOfRange::periodic;
    const Blend blend(parameters_,
                      LocateOnAxis(state, point[dimension - 1], parameters_, periodic, lockable, words_[direction]),
                      ends_);
    const bool across = direction == dimension;
    const auto member = [&](int i) { return members_[i].Evaluate(state, across ? 0 : direction, point, lockable); };
    return across ? blend.Slope(member) : blend.Value(member);
  }

 private:
  std::vector<double> parameters_;
  std::vector<Member> members_;
  AxisEnds ends_;
  std::array<int, dimension + 1> words_;  // by direction, so that a derivative does not disturb the value's
};

using MultipleSpline = Family<Curve>;
using MultipleSpline3d = Family<MultipleSpline>;

struct CurveFamilyView {
  std::span<const int> pointsPerCurve;
  std::span<const double> x;       // curve after curve
  std::span<const double> y;       // one for each curve
  std::span<const double> values;  // one for each x
};

struct CurveStackView {
  CurveFamilyView curves;  // slice after slice
  std::span<const int> curvesPerSlice;
  std::span<const double> z;  // one for each slice, strictly monotonic
};

struct FamilySettings {
  // Of every curve. A linear one takes only the indicators.
  CurveEnd left;
  CurveEnd right;
  // OutOfRange numbers for y, and for z too.
  int top = 1;
  int bottom = 1;
  int splineType = 0;  // 0 linear curves, 1 cubic curves
};

// Nothing, after a message, when the data are refused.
std::optional<MultipleSpline> CreateMultipleSpline(const CurveFamilyView& data, const FamilySettings& settings);
std::optional<MultipleSpline3d> CreateMultipleSpline3d(const CurveStackView& data, const FamilySettings& settings);

// The same by index, until the end of the run. Creation gives -1 when the data are refused; evaluation with an invalid
// index ends the run.

int msplinit_(GlobalSystem& system, const CurveFamilyView& data, const FamilySettings& settings);
double getmspl_(GlobalSystem& system, int index, double x, double y, bool lockable);
double getmspdx_(GlobalSystem& system, int index, double x, double y, bool lockable);
double getmspdy_(GlobalSystem& system, int index, double x, double y, bool lockable);

int m3dsplinit_(GlobalSystem& system, const CurveStackView& data, const FamilySettings& settings);
double getm3dspl_(GlobalSystem& system, int index, double x, double y, double z, bool lockable);
double getm3dspdx_(GlobalSystem& system, int index, double x, double y, double z, bool lockable);
double getm3dspdy_(GlobalSystem& system, int index, double x, double y, double z, bool lockable);
double getmspdz_(GlobalSystem& system, int index, double x, double y, double z, bool lockable);

}  // namespace qel
