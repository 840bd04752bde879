// Constant, multilinear or cubic interpolation in a table on a grid of one to eight axes.
//
// Points and directions are in the caller's order of axes; here directions count from 0. An axis of a single point
// plays no part. A spline made with the discontinuity flag stays in its cell while discontinuities are locked and
// reports the crossing instead; a cubic one does so only for second derivatives, as all else is smooth.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "runtime/core/context.hpp"
#include "runtime/core/discontinuity.hpp"
#include "runtime/data/splines/abscissae.hpp"
#include "runtime/data/splines/cubic_cells.hpp"
#include "runtime/data/splines/grid.hpp"

namespace qel {

// Each list has two entries for every axis: its lower end, then its upper end.
struct SplineSettings {
  // Constant: 1 hold, 2 cyclic. Linear: 1 or 4 extrapolate, 2 hold, 3 cyclic. Cubic: a CubicEnd.
  std::vector<int> boundaryIndicators;
  std::vector<int> extrapolationModes;  // cubic: 1 along the tangent, 2 along the end cell's cubic
  std::vector<double> boundaryValues;   // cubic: the given slopes
  int discontinuityFlag = 0;            // 0 or 1
};

class SplineNd {
 public:
  enum class Kind { constant, linear, cubic };

  // These copy the table. Nothing, after a message, when it or the settings are refused.
  static std::optional<SplineNd> Constant(const GridView& grid, const SplineSettings& settings);
  static std::optional<SplineNd> Linear(const GridView& grid, const SplineSettings& settings);
  // The older revision keeps a spline of one effective axis as its second derivatives at the knots. That is the same
  // curve, rounded differently. The other methods make no such spline, as their second derivatives jump.
  static std::optional<SplineNd> Cubic(const GridView& grid, const SplineSettings& settings, Revision revision,
                                       CoefficientMethod method = CoefficientMethod::spline);

  Kind kind() const { return kind_; }
  std::size_t dimension() const { return dimension_; }
  std::size_t effectiveDimension() const { return axes_.size(); }

  double Value(DiscontinuityState& state, std::span<const double> x) { return value_(*this, state, x.data()); }

  // The derivatives of a constant spline are 0.
  double Derivative(DiscontinuityState& state, std::size_t direction, std::span<const double> x);
  double SecondDerivative(DiscontinuityState& state, std::size_t first, std::size_t second, std::span<const double> x);

  // Where a linear spline holds its end value this gives the end cell's slope, and Derivative gives 0.
  void Gradient(DiscontinuityState& state, std::span<const double> x, std::span<double> derivatives);
  // The upper triangle, row by row.
  void Hessian(DiscontinuityState& state, std::span<const double> x, std::span<double> derivatives);

  // Of the polyline through the points of a constant or linear spline of one effective axis, from 0 to x.
  double Integral(DiscontinuityState& state, std::span<const double> x);

  // Whether the point has just left the range of an axis.
  bool StartsExtrapolating(DiscontinuityState& state, std::span<const double> x);

  // Puts the caller's axis order[k] at position k. False for a cubic spline, or if the order is no permutation.
  bool Reorder(std::span<const int> order);

  // These two address the effective axes by position, and give false for what lies outside the stored table.
  bool SetPoint(std::span<const int> indices, double value);
  // The knots of a time axis are reported as times of discontinuity. A cyclic axis cannot be one.
  bool SetTimeAxis(int position, bool isTime);

 private:
  struct Axis {
    std::vector<double> points;
    std::size_t input;   // its position among the caller's axes
    std::size_t stride;  // among the values
    bool cyclic;
    // Beyond such an end the argument is clamped: the value is held, or continued along the tangent by a cubic.
    bool clampsBelow;
    bool clampsAbove;
    bool isTime = false;

    // Carried from one evaluation to the next.
    int kept = unsetInterval;
    std::optional<double> periods;
    int side = 0;  // -1 below the range and 1 above it, when StartsExtrapolating last looked

    // Of the running evaluation.
    int cell = 0;
    bool clamped = false;
    double argument = 0;  // folded
    double at = 0;        // and clamped
  };

  // The arguments for which an axis stays in the kept cell, so that nothing need be searched, stored or reported.
  struct Window {
    std::size_t input = 0;
    std::size_t stride = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = 0;
  };

  using ValueFunction = double (*)(SplineNd&, DiscontinuityState&, const double* x);
  using Directions = std::initializer_list<const Axis*>;  // of differentiation; an axis may be named twice

  static constexpr std::size_t maxWindowAxes = 4;

  SplineNd(Kind kind, const GridView& grid, std::span<const int> indicators, bool lockable);
  static std::optional<SplineNd> CreateSplineNd(Kind kind, const GridView& grid, std::span<const int> indicators,
                                                bool lockable);
  void Thin();
  void FitCubics(const SplineSettings& settings, CoefficientMethod method);
  void KeepKnotCurvatures();
  void PrepareEvaluation();

  void Locate(DiscontinuityState& state, const double* x, bool keepsCell);
  void LocateForOrder(DiscontinuityState& state, const double* x, int derivativeOrder);
  const Axis* AxisOf(std::size_t direction) const;

  static double AnyValue(SplineNd& spline, DiscontinuityState& state, const double* x);
  template <std::size_t axisCount>
  static double ValueInWindows(SplineNd& spline, DiscontinuityState& state, const double* x);
  template <std::size_t axisCount>
  double InterpolateWindows(const double* corner, const double* x) const;

  double Multilinear(Directions directions) const;
  double CellCubic(Directions directions) const;
  double SegmentCubic(Directions directions) const;
  double ExtrapolatedCubic(const Axis* direction) const;
  double FirstDerivativeAlong(const Axis* axis) const;
  double SecondDerivativeAlong(const Axis* first, const Axis* second) const;

  ValueFunction value_ = AnyValue;
  std::array<Window, maxWindowAxes> windows_;
  std::size_t lowestCorner_ = 0;  // of the cell last located
  std::vector<double> values_;

  Kind kind_;
  bool lockable_;
  std::size_t dimension_;
  std::vector<Axis> axes_;  // the effective ones; at least one
  std::vector<std::size_t> cornerOffsets_;
  std::vector<double> integrals_;  // from 0 to each point, made at the first use
  // A cubic spline has one of these two.
  std::vector<double> coefficients_;  // of every cell
  std::vector<double> curvatures_;    // the second derivative at every knot
};

}  // namespace qel
