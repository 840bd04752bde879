// Scalar functions with a kink or a jump, in forms that a variable-step solver can step through.
//
// Each keeps its branch in a word that the caller stores between evaluations. A free evaluation chooses the branch from
// the argument. A locked one computes with the stored branch, and reports when the argument asks for another. The
// smooth forms round the kink off instead and need no memory.
#pragma once

#include <cmath>

#include "runtime/core/discontinuity.hpp"

namespace qel {

// x limited to [low, high]. The branch is 1 at high, -1 at low and 0 between.
inline double dlimit(DiscontinuityState& state, double x, double low, double high, int& branch) {
  if (state.IsFree()) {
    branch = x >= high ? 1 : x <= low ? -1 : 0;
  } else {
    state.ReportDisconChange(branch == 1 ? x < high : branch == -1 ? x > low : x >= high || x <= low);
  }
  return branch == 1 ? high : branch == -1 ? low : x;
}

// min(x, limit). The branch is 1 at the limit and 0 below.
inline double LockedMin(DiscontinuityState& state, double x, double limit, int& branch) {
  if (state.IsFree()) {
    branch = x >= limit ? 1 : 0;
  } else {
    state.ReportDisconChange(branch == 1 ? x < limit : x >= limit);
  }
  return branch == 1 ? limit : x;
}

// |x|. The branch is the sign, 1 at zero.
inline double absdis(DiscontinuityState& state, double x, int& sign) {
  if (state.IsFree()) {
    sign = x >= 0 ? 1 : -1;
  } else {
    state.ReportDisconChange(sign == 1 ? x < 0 : !(x < 0));
  }
  return sign == 1 ? x : -x;
}

// x + offset, brought into [low, high] by whole periods, which `wraps` counts. Both ends belong to the range: the value
// stays on the end that it reached. Unless it is lockable, it wraps in locked evaluations too.
double modulo(GlobalSystem& system, double x, double offset, double low, double high, double& wraps, bool lockable);
inline double ModuloLocked(GlobalSystem& system, double x, double offset, double low, double high, double& wraps) {
  return modulo(system, x, offset, low, high, wraps, true);
}

// sign(x)·√|x|, but linear for |x| < xcrit so that the slope stays finite. The branch is 0 there, else the sign. An
// xcrit that is not positive is fatal.
double lsqrta(DiscontinuityState& state, double x, double xcrit, int& branch, bool lockable);
inline double LsqrtaLocked(DiscontinuityState& state, double x, double xcrit, int& branch) {
  return lsqrta(state, x, xcrit, branch, true);
}

// min(x, limit), with a parabola that meets both lines in value and slope within `width` of the limit.
inline double SmoothUpperLimit(double x, double limit, double width) {
  if (x <= limit - width) return x;
  if (x >= limit + width) return limit;
  const double into = x - (limit - width);
  return x - into * into / (4 * width);
}

inline double SmoothLowerLimit(double x, double limit, double width) { return -SmoothUpperLimit(-x, -limit, width); }

inline double SmoothLimit(double x, double low, double high, double width) {
  return SmoothLowerLimit(SmoothUpperLimit(x, high, width), low, width);
}

inline double SmoothAbs(double x, double width) {
  if (x >= width) return x;
  if (x <= -width) return -x;
  return x * x / (2 * width) + width / 2;
}

// The nearest whole number; halves go up, so -2.5 gives -2.
inline double RoundHalfUp(double x) { return std::ceil(x) - x > 0.5 ? std::floor(x) : std::ceil(x); }

}  // namespace qel
