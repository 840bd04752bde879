/*
 * Finds the interval that holds t and blends the ordinates at its ends into a value or a slope.
 * The look-ups share Locate: while the state is free it updates the caller's word, and while
 * locked it keeps the word and leaves the crossing to ReportCrossing. The resulting Blend fetches
 * ordinates through a callback, so the two-dimensional case can nest one blend in another.
 */
#include "runtime/data/splines/table_lookup.hpp"

#include "runtime/data/splines/segments.hpp"

namespace qel {
namespace {

enum class Crossings { maySmooth, neverSmooth };

void ReportCrossing(DiscontinuityState& state, double t, Abscissae points, int kept, Crossings crossings) {
  const int found = IntervalNear(kept, t, points);
  if (found == kept) return;
  // How far t has passed the end of the kept interval: with points 0, 1, 2, kept 0 and t = 1.5 it
  // is 0.5 against a tolerance of 2e-8, so not smooth.
  const double overshoot = found < kept ? points[kept] - t : t - points[kept + 1];
  const double tolerance = (points.back() - points.front()) / 1e8;
  state.ReportDisconChangeSmooth(true, crossings == Crossings::maySmooth && overshoot <= tolerance);
}

Blend Locate(DiscontinuityState& state, double t, Abscissae points, int& word, bool extrapolate, Crossings crossings) {
  const OutOfRange end = extrapolate ? OutOfRange::extrapolate : OutOfRange::hold;
  // One point makes no interval, so nothing is searched or reported and the word stays as it is.
  if (points.size() == 1) return {points, {0, t}, {end, end}};
  if (state.IsFree()) word = FindInterval(t, points);
  const int interval = ClampInterval(word, points);
  if (!state.IsFree()) ReportCrossing(state, t, points, interval, crossings);
  return {points, {interval, t}, {end, end}};
}

}  // namespace

double TableInterp1d(DiscontinuityState& state, double t, Abscissae abscissae, std::span<const double> ordinates,
                     int& word, bool extrapolate) {
  return Locate(state, t, abscissae, word, extrapolate, Crossings::maySmooth).Value([&](int i) {
    return ordinates[i];
  });
}

double TableSlope1d(DiscontinuityState& state, double t, Abscissae abscissae, std::span<const double> ordinates,
                    int& word, bool extrapolate) {
  return Locate(state, t, abscissae, word, extrapolate, Crossings::maySmooth).Slope([&](int i) {
    return ordinates[i];
  });
}

double TableInterp2d(DiscontinuityState& state, double tx, double ty, Abscissae x, Abscissae y,
                     std::span<const double> table, int& xWord, int& yWord, bool extrapolate) {
  // With one point along an axis the table varies along the other alone, as in one dimension.
  const Crossings crossings = x.size() == 1 || y.size() == 1 ? Crossings::maySmooth : Crossings::neverSmooth;
  const Blend alongX = Locate(state, tx, x, xWord, extrapolate, crossings);
  const Blend alongY = Locate(state, ty, y, yWord, extrapolate, crossings);
  return alongY.Value([&](int j) { return alongX.Value([&](int i) { return table[j * x.size() + i]; }); });
}

}  // namespace qel
