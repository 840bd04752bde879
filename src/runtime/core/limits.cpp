/*
 * Brings a value into a periodic range and takes a signed square root, both in forms that a solver
 * can hold on one branch. A free evaluation updates the count or branch that the caller stores. A
 * locked one computes with the stored one and tells the discontinuity state whether the argument
 * has left it.
 */
#include "runtime/core/limits.hpp"

#include "runtime/core/exit.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

// Beyond this a double no longer counts every period.
constexpr double largestExactCount = 0x1p52;

// Brings `wrapped`, which is the value less `wraps` periods, into the range.
double Wrap(double value, double wrapped, double low, double high, double& wraps) {
  const double period = high - low;
  // More than a period outside, one correction is not enough, so the count is rebuilt from the
  // value. In [0, 10], 25 with no wraps leaves a rest of 5 and a count of 2.
  if (wrapped > high + period || wrapped < low - period || std::abs(wraps) > largestExactCount) {
    double rest = std::fmod(value - low, period);
    // fmod takes the sign of the value, so a negative rest moves up a period. A multiple reached
    // from above stays on the high end: 30 gives 10 with 2 wraps.
    if (rest < 0 || (rest == 0 && wrapped > high)) rest += period;
    wraps = std::round((value - low - rest) / period);
    return std::fmin(low + rest, high);
  }
  if (wrapped > high) {
    wraps += 1;
    return std::fmin(wrapped - period, high);
  }
  if (wrapped < low) {
    wraps -= 1;
    return std::fmax(wrapped + period, low);
  }
  return wrapped;
}

}  // namespace

double modulo(GlobalSystem& system, double x, double offset, double low, double high, double& wraps, bool lockable) {
  const double period = high - low;
  if (period <= 0) return x;
  const double value = x + offset;
  if (!std::isfinite(value) || !std::isfinite(period)) return value;

  if (system.firstEvaluation) wraps = std::trunc(value / period);
  const double wrapped = value - wraps * period;
  if (!lockable || system.discontinuity.IsFree()) return Wrap(value, wrapped, low, high, wraps);
  // The count stays as it is here, so a locked result may lie outside the range and remains
  // continuous.
  system.discontinuity.ReportDisconChange(wrapped > high || wrapped < low);
  return wrapped;
}

double lsqrta(DiscontinuityState& state, double x, double xcrit, int& branch, bool lockable) {
  if (xcrit <= 0) {
    MessageFprintf(stderr, "\nThe value of xcrit must be strictly positive\n");
    MessageFprintf(stderr, "xcrit = %g", xcrit);
    MessageFprintf(stderr, "\nTerminating program.\n");
    SystemExit(1);
  }
  // The formulas meet at the limit: with xcrit 4, an x of 4 gives 2 by either. NaN fails both
  // tests and takes the linear branch.
  const int wanted = x >= xcrit ? 1 : x < -xcrit ? -1 : 0;
  if (!lockable || state.IsFree()) branch = wanted;
  state.ReportDisconChange(branch != wanted && !std::isnan(x));
  return branch == 0 ? x / std::sqrt(xcrit) : branch * std::sqrt(std::abs(x));
}

}  // namespace qel
