// Finding an argument among strictly increasing abscissae, on open and on periodic axes.
//
// An interval is -1 below the first abscissa, n-1 at or above the last, and otherwise i with x[i] <= x < x[i+1]. An
// interval word keeps the interval from one evaluation to the next: a search starts there, and while discontinuities
// are locked the evaluation stays there and only reports that it would move.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "runtime/core/discontinuity.hpp"

namespace qel {

using Abscissae = std::span<const double>;

inline constexpr int unsetInterval = -2;

inline int LastIndex(Abscissae points) { return static_cast<int>(points.size()) - 1; }

// By bisection.
int FindInterval(double x, Abscissae points);

// These move the word to the interval of x, by walking and by bisection, and tell whether it changed.
bool TrackInterval(double x, Abscissae points, int& word);
bool RecheckInterval(double x, Abscissae points, int& word);

// The interval of x, searched from the word if that is set. NaN lies in interval 0 whatever the word, so that it flows
// into the result instead of passing for a point beyond a held end.
int IntervalNear(int word, double x, Abscissae points);

// The nearest interval that exists, whatever a caller's word holds.
int ClampInterval(int word, Abscissae points);

// x less whole periods, in [first abscissa, last abscissa). NaN if x is not finite; one point has no period.
double ReducePeriodic(double x, Abscissae points);

// The same, with the number of periods remembered. A lockable evaluation keeps that number while discontinuities are
// locked, so its result may lie outside the range.
double ReducePeriodicCounted(DiscontinuityState& state, double x, Abscissae points, std::optional<double>& periods,
                             bool lockable);

// Of a folded argument and its images one period up and down, the one nearest to the interval. This lets a frozen
// interval continue across the end of the period.
double NearestImage(double folded, Abscissae points, int interval);

// A locked evaluation at x has found itself in another interval. On a time axis the knot before x is reported as the
// time of the discontinuity. True if instead the change is still to be reported as one at an unknown time.
bool ReportKnotTime(DiscontinuityState& state, double x, Abscissae points, int found, bool isTimeAxis);

struct AxisPosition {
  int interval;
  double x;  // folded, on a periodic axis
};

// Where to evaluate. Only a lockable evaluation writes the word, or is held by it.
AxisPosition LocateOnAxis(DiscontinuityState& state, double x, Abscissae points, bool periodic, bool lockable,
                          int& word);

// The position of the first pair of neighbours that keeps the points from strictly rising or strictly falling.
std::optional<std::size_t> CheckStrictlyMonotonic(std::span<const double> points);

// False after a message that starts with the complaint and names that pair.
bool RequireStrictlyMonotonic(std::span<const double> points, const char* complaint);

// Of strictly monotonic points.
inline bool IsDecreasing(std::span<const double> points) { return points.back() < points.front(); }

}  // namespace qel
