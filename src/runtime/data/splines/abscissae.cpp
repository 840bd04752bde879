/*
 * Turns an argument into an interval and, on a periodic axis, into an equivalent argument within
 * one period. Walking and bisection give the same interval for ordinary numbers, so callers choose
 * between them by how far the argument is likely to have moved. LocateOnAxis joins the steps: it
 * folds, searches from the caller's word, and then either stores what it found or stays with the
 * word and reports the change. What is remembered between calls lives with the caller, in the
 * word, the period count and the discontinuity state.
 */
#include "runtime/data/splines/abscissae.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/core/numbers.hpp"
#include "runtime/data/splines/refusal.hpp"

namespace qel {
namespace {

double Period(Abscissae points) { return points.back() - points.front(); }

// The negated comparison makes NaN count as below, so a walk with NaN would run down to -1.
// IntervalNear therefore sends NaN to the bisection.
bool IsBelow(double x, Abscissae points, int interval) { return interval >= 0 && !(points[interval] <= x); }
bool IsAbove(double x, Abscissae points, int interval) {
  return interval < LastIndex(points) && points[interval + 1] <= x;
}

struct Folded {
  double x;
  double periods;
};

Folded Fold(double x, Abscissae points) {
  if (IsBadNumber(x)) return {std::numeric_limits<double>::quiet_NaN(), 0};
  if (points.size() < 2) return {x, 0};
  const double period = Period(points);
  // Truncation goes towards zero, so an argument below the first abscissa comes out one period too
  // low. With points from 0 to 10, -3 gives 0 periods and -3, which the next step turns into 7 and
  // -1 periods.
  const double periods = std::trunc((x - points.front()) / period);
  Folded folded{x - periods * period, periods};
  if (folded.x < points.front()) folded = {folded.x + period, folded.periods - 1};
  // A tiny negative remainder plus the period can round to the last abscissa itself, which belongs
  // to the next period: with points from 0 to 10, -1e-20 becomes 10 and then 0.
  if (folded.x >= points.back()) folded = {folded.x - period, folded.periods + 1};
  // Rounding leaves it outside next to the end of a period, and where x is too large to resolve one.
  if (!(points.front() <= folded.x && folded.x < points.back())) folded.x = points.front();
  return folded;
}

}  // namespace

// Needs at least one point. With NaN every comparison is false, so the upper bound shrinks until 0
// is returned.
int FindInterval(double x, Abscissae points) {
  if (x < points.front()) return -1;
  int low = 0;
  int high = LastIndex(points);
  if (points[high] <= x) return high;
  // Throughout the loop points[low] <= x < points[high] for a number x, so the bounds end as
  // neighbours around it.
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    (points[middle] <= x ? low : high) = middle;
  }
  return low;
}

int ClampInterval(int word, Abscissae points) { return std::clamp(word, -1, LastIndex(points)); }

bool TrackInterval(double x, Abscissae points, int& word) {
  int interval = ClampInterval(word, points);
  while (IsBelow(x, points, interval)) --interval;
  while (IsAbove(x, points, interval)) ++interval;
  // The comparison is with the word as it came in, so a word that only had to be clamped counts as
  // changed too.
  return std::exchange(word, interval) != interval;
}

bool RecheckInterval(double x, Abscissae points, int& word) {
  int interval = ClampInterval(word, points);
  if (IsBelow(x, points, interval) || IsAbove(x, points, interval)) interval = FindInterval(x, points);
  return std::exchange(word, interval) != interval;
}

// The word is a copy here, so the caller's own word stays as it was.
int IntervalNear(int word, double x, Abscissae points) {
  if (word == unsetInterval || std::isnan(x)) return FindInterval(x, points);
  TrackInterval(x, points, word);
  return word;
}

double ReducePeriodic(double x, Abscissae points) { return Fold(x, points).x; }

double ReducePeriodicCounted(DiscontinuityState& state, double x, Abscissae points, std::optional<double>& periods,
                             bool lockable) {
  const Folded folded = Fold(x, points);
  if (std::isnan(folded.x)) return folded.x;
  // A count that was never stored is taken even while locked, as there is nothing yet to hold on
  // to.
  if (!lockable || state.IsFree() || !periods) periods = folded.periods;
  if (*periods == folded.periods) return folded.x;
  state.ReportDisconChange(true);
  // With points from 0 to 10 and 0 periods remembered, a locked 10.5 folds to 0.5 with 1 period,
  // but 10.5 is returned and the change reported.
  return x - *periods * Period(points);
}

double NearestImage(double folded, Abscissae points, int interval) {
  // Needs at least two points. The outer intervals -1 and n-1 are measured from the end segment
  // next to them.
  const int lower = std::clamp(interval, 0, LastIndex(points) - 1);
  const double offset = folded - (points[lower] + points[lower + 1]) / 2;
  const double period = Period(points);
  // With points 0, 1, ..., 10 and interval 9 the middle is 9.5. A folded 0.2 lies 9.3 below it,
  // more than half a period, so 10.2 is returned.
  return offset > period / 2 ? folded - period : offset < -period / 2 ? folded + period : folded;
}

bool ReportKnotTime(DiscontinuityState& state, double x, Abscissae points, int found, bool isTimeAxis) {
  if (!isTimeAxis || found < 0) return true;
  if (points[found] <= x) state.ReportTimeDiscon(points[found]);
  return false;
}

AxisPosition LocateOnAxis(DiscontinuityState& state, double x, Abscissae points, bool periodic, bool lockable,
                          int& word) {
  if (periodic) x = ReducePeriodic(x, points);
  const int found = IntervalNear(word, x, points);
  if (!lockable) return {found, x};
  // An unset word takes the interval even while locked. From then on a locked evaluation has
  // something to keep.
  if (state.IsFree() || word == unsetInterval) word = found;
  const int kept = ClampInterval(word, points);
  if (found == kept) return {found, x};
  state.ReportDisconChange(true);
  return {kept, periodic ? NearestImage(x, points, kept) : x};
}

// Equal neighbours and NaN clear both flags, so they are found as well: 1, 2, 2 gives position 1.
// Fewer than two points pass.
std::optional<std::size_t> CheckStrictlyMonotonic(std::span<const double> points) {
  bool rising = true;
  bool falling = true;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    rising &= points[i + 1] > points[i];
    falling &= points[i + 1] < points[i];
    if (!rising && !falling) return i;
  }
  return std::nullopt;
}

bool RequireStrictlyMonotonic(std::span<const double> points, const char* complaint) {
  const auto at = CheckStrictlyMonotonic(points);
  return !at || Refuse("\n\n%s strictly monotonic (see items %zu and %zu which values are %g and %g).\n\n", complaint,
                       *at + 1, *at + 2, points[*at], points[*at + 1]);
}

}  // namespace qel
