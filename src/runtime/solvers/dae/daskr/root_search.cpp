/*
 * Finds the first time at which one of a set of functions of the solution reaches or crosses zero,
 * using interpolated values rather than new steps. The record's left values belong to its
 * searchedTo, and both move together. Start or LeaveRoot first gets them away from zero, then
 * DRCHEK evaluates the far end and lets DROOTS close in on the first crossing. Times may run
 * backwards, so comparisons and moves take their sign from h.
 */
#include "runtime/solvers/dae/daskr/root_search.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/linalg/solver_switches.hpp"

namespace qel {
namespace {

bool HasZero(std::span<const double> values) { return std::ranges::find(values, 0.0) != values.end(); }

// Strict on both sides: a zero at either end is no crossing and has to be tested for by itself.
// Comparing signs also avoids a product that could underflow to zero.
bool Crosses(double from, double to) { return (from < 0 && to > 0) || (from > 0 && to < 0); }

int DirectionFrom(double value) { return value < 0 ? 1 : -1; }

// Of the functions that change sign, the one whose chord does so first.
std::optional<std::size_t> FirstCrossing(std::span<const double> from, std::span<const double> to) {
  std::optional<std::size_t> first;
  double furthestFromEnd = -1;
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (!Crosses(from[i], to[i])) continue;
    // The share of the interval between the chord's zero and the right end. From -1 to 3 it is 3/4
    // and from -3 to 1 it is 1/4, so the first of these crosses earlier.
    if (const double fromEnd = to[i] / (to[i] - from[i]); !first || fromEnd > furthestFromEnd) {
      first = i;
      furthestFromEnd = fromEnd;
    }
  }
  return first;
}

// A point at least half the resolution inside the interval, as a fraction of it; else the search could creep.
double KeepInside(double fraction, double width, double resolution) {
  const double margin = 0.5 * resolution / width;
  const double inset = std::max(margin, 0.1);
  // Written as a negation so that a NaN is moved inside too. With width 10 and resolution 1 the
  // margin is 0.05, so 0.01 becomes 0.1 and 0.99 becomes 0.9.
  if (!(fraction >= margin)) return inset;
  return fraction > 1 - margin ? 1 - inset : fraction;
}

}  // namespace

RootSearch::RootSearch(const RootFunctions& functions, const RootRecord& record, DenseOutput& solution, double tn,
                       double h)
    : functions_(functions),
      record_(record),
      solution_(solution),
      h_(h),
      resolution_(100 * MachEps() * (std::abs(tn) + std::abs(h))) {
  // Each new search starts with no directions, so those set later belong to its own root.
  std::ranges::fill(record_.directions, 0);
}

void RootSearch::Evaluate(double t, std::span<double> values) {
  const SolutionPoint point = solution_.At(t);
  functions_(t, point.unknowns, point.derivatives, values);
  ++record_.evaluations;
}

RootOutcome RootSearch::Start() {
  Evaluate(record_.searchedTo, record_.left);
  if (!HasZero(record_.left)) return RootOutcome::none;
  // Moves on by a tenth of the step, or by the resolution if that is more, in the direction of h.
  // With h = -2 the move is normally -0.2.
  record_.searchedTo += std::max(resolution_ / std::abs(h_), 0.1) * h_;
  Evaluate(record_.searchedTo, record_.left);
  return HasZero(record_.left) ? RootOutcome::illDefined : RootOutcome::none;
}

RootOutcome RootSearch::LeaveRoot() {
  // Borrows the trial array, which is free until DROOTS runs.
  const std::span<double> atRoot = record_.trial;
  Evaluate(record_.searchedTo, record_.left);
  if (!HasZero(record_.left)) return RootOutcome::none;
  std::ranges::copy(record_.left, atRoot.begin());
  record_.searchedTo += qel_d_sign(resolution_, h_);
  Evaluate(record_.searchedTo, record_.left);

  RootOutcome outcome = RootOutcome::none;
  for (std::size_t i = 0; i < atRoot.size(); ++i) {
    // Passes over a function that is nonzero after the small move and has not changed sign. One
    // that has just left zero is among these, as a zero is no crossing.
    if (record_.left[i] != 0 && !Crosses(atRoot[i], record_.left[i])) continue;
    // Zero both before and after the move, so the function has not left its root.
    if (atRoot[i] == 0) return RootOutcome::illDefined;
    record_.directions[i] = DirectionFrom(atRoot[i]);
    outcome = RootOutcome::found;
  }
  return outcome;
}

RootOutcome RootSearch::DRCHEK(double end) {
  // Nothing lies beyond what was searched already; the factor h makes this hold for both
  // directions.
  if ((end - record_.searchedTo) * h_ <= 0) return RootOutcome::none;
  Evaluate(end, record_.right);
  // DROOTS also leaves in right the values at the time it returns, on which the loop below relies.
  record_.searchedTo = DROOTS(end);

  RootOutcome outcome = RootOutcome::none;
  for (std::size_t i = 0; i < record_.left.size(); ++i) {
    if (record_.right[i] == 0 || Crosses(record_.left[i], record_.right[i])) {
      record_.directions[i] = DirectionFrom(record_.left[i]);
      outcome = RootOutcome::found;
    }
    record_.left[i] = record_.right[i];
  }
  return outcome;
}

// The Illinois method: regula falsi, in which an end that stays put twice running loses weight. Narrows the interval
// around the first root, if there is one, and returns its right end.
double RootSearch::DROOTS(double end) {
  double start = record_.searchedTo;
  double leftWeight = 1;
  std::optional<bool> keptLeftBefore;
  while (std::abs(end - start) > resolution_) {
    const std::optional<std::size_t> first = FirstCrossing(record_.left, record_.right);
    // No sign change is left to narrow, so the end stands, even if a function is exactly zero
    // there.
    if (!first) break;
    const double fromEnd = record_.right[*first] / (record_.right[*first] - leftWeight * record_.left[*first]);
    const double t = end - (end - start) * KeepInside(fromEnd, std::abs(end - start), resolution_);
    Evaluate(t, record_.trial);

    // The left part is preferred whenever it holds a crossing, so that the earliest root is not
    // lost. A zero at the trial point becomes the right end.
    const bool keepLeft = FirstCrossing(record_.left, record_.trial) || HasZero(record_.trial);
    (keepLeft ? end : start) = t;
    std::ranges::copy(record_.trial, (keepLeft ? record_.right : record_.left).begin());
    // With values -1 and 1 the first point is halfway. Had the left end just stayed twice, its
    // weight of 0.5 would give 1 / 1.5, two thirds of the way back from the end. Doubling the left
    // weight has the effect of halving the right one. The first pass has no predecessor and keeps
    // 1.
    leftWeight = keptLeftBefore != keepLeft ? 1 : leftWeight * (keepLeft ? 0.5 : 2);
    keptLeftBefore = keepLeft;
  }
  return end;
}

}  // namespace qel
