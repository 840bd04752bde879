// The interpolating cubic spline of one curve, with natural, clamped or periodic ends.
//
// Left and right mean the smallest and the largest abscissa, in whichever order the points were given.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/data/splines/node_slopes.hpp"

namespace qel {

struct CurveEnd {
  int indicator = 1;  // beyond this end: 1 follows the tangent; a cubic spline continues its end segment otherwise
  CubicEnd condition = CubicEnd::natural;  // or givenSlope; on the left also cyclic, which then governs both ends
  double slope = 0;
};

class CubicSpline {
 public:
  static constexpr const char* kindName = "cubic";

  // y has a value for each x. Nothing, after a message, when the data are refused.
  static std::optional<CubicSpline> Create(std::span<const double> x, std::span<const double> y, const CurveEnd& left,
                                           const CurveEnd& right);

  bool cyclic() const { return cyclic_; }

  double Value(double x) const;
  double Slope(double x) const;

  // The only quantity with kinks, so the only one that keeps its interval, in the caller's word, while locked.
  double Curvature(DiscontinuityState& state, double x, int& word) const;

 private:
  CubicSpline(std::span<const double> x, std::span<const double> y, const CurveEnd& left, const CurveEnd& right);

  void SolveSecondDerivatives(const CurveEnd& left, const CurveEnd& right);
  AxisPosition Locate(double x) const;
  // The knot along whose tangent the curve runs in that interval, if it does.
  std::optional<int> TangentKnot(int interval) const;
  int SegmentOf(int interval) const;
  double SegmentSlope(int interval, double x) const;

  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> y2_;  // second derivatives
  bool cyclic_;
  bool tangentLeft_;
  bool tangentRight_;
};

// The same by index. Creation gives -1 when the data are refused; evaluation with an invalid index ends the run.
int splinit_(GlobalSystem& system, std::span<const double> x, std::span<const double> y, const CurveEnd& left,
             const CurveEnd& right);
double getspl(GlobalSystem& system, int index, double x);
double getspd(GlobalSystem& system, int index, double x);
// Ends the run for a periodic spline.
double getsp2(GlobalSystem& system, int index, double x, int& word);
void freespl(GlobalSystem& system, int index);

}  // namespace qel
