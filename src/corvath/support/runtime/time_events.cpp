#include "corvath/support/runtime/time_events.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "corvath/support/runtime/messages.hpp"

namespace corvath {
namespace {

constexpr double nonePendingFrom = 1e30;
constexpr double mergeTolerance = 6 * DBL_EPSILON;  // both relative to |time| + the time scale
constexpr double sampleTolerance = 5e-14;
constexpr double lastCountableInstant = 0x1p53;  // adding 1 no longer changes a double from here on

void RequirePositiveInterval(bool positive) {
  if (!positive) runtimeError("Sample did not have positive sample interval");
}

double Instant(const SampleClock& clock, double number) { return clock.start + (number - 1) * clock.interval; }

// Sets the counter to the first instant that is not in the past. It moves back only when forced.
void StartCounter(InstanceDataBlock& block, double time, const SampleClock& clock, bool forced) {
  double& timeScale = block.solverRealBlock.timeScale;
  timeScale = std::max(std::abs(clock.start), timeScale);
  const double number = sampleIndex(std::max(clock.start, time), clock.start, clock.interval);
  double& counter = block.sampleCounter[clock.slot];
  if (forced || number > counter) counter = number;
}

// The first instant after the time, given one that is not. It bisects, because a time's rounding error alone can span
// billions of instants.
double FirstInstantAfter(double time, const SampleClock& clock, double passed) {
  double pending = lastCountableInstant;
  if (Instant(clock, pending) <= time) runtimeError("Sample interval is too small for the sample counter to advance");
  while (pending - passed > 1) {
    const double middle = passed + std::floor((pending - passed) / 2);
    (Instant(clock, middle) <= time ? passed : pending) = middle;
  }
  return pending;
}

// Counts on to the first instant after the time, as the next counter, and tells whether any was passed.
bool CountInstants(InstanceDataBlock& block, double time, const SampleClock& clock) {
  const double reached = time + sampleTolerance * (std::abs(time) + block.solverRealBlock.timeScale);
  const double number = block.sampleCounter[clock.slot];
  const bool due = Instant(clock, number) <= reached;
  block.nextSampleCounter[clock.slot] = due ? FirstInstantAfter(reached, clock, number) : number;
  block.nextSampleActive[clock.slot] = true;
  return due;
}

void ProposeNextInstant(InstanceDataBlock& block, const SampleClock& clock) {
  setNextTimeEvent(Instant(clock, block.nextSampleCounter[clock.slot]), block);
}

// Starts a trigger's counter where that is needed, and tells whether the trigger is to be examined.
bool PrepareTrigger(InstanceDataBlock& block, double time, const SampleClock& clock, SampleMode mode, bool event) {
  RequirePositiveInterval(clock.interval > 0);
  if (mode == SampleMode::skip) return false;
  const bool forced = mode == SampleMode::initialize;
  if (forced || (event && block.sampleCounter[clock.slot] == 0)) StartCounter(block, time, clock, forced);
  return event;
}

}  // namespace

void setNextTimeEvent(double time, InstanceDataBlock& block) {
  SolverRealBlock& reals = solverRealBlockOf(block);
  double& next = reals.nextTimeEvent;
  double& earliest = block.earliestEventProposal;
  const double tolerance = mergeTolerance * (std::abs(time) + reals.timeScale);

  if (next >= nonePendingFrom) earliest = next;
  if (time >= next + tolerance) return;
  if (time < earliest) {
    earliest = time;
    if (next > time + tolerance) next = time;
  } else if (time <= earliest + tolerance && time > next) {
    next = time;
  }
}

void setNextTimeEventDefault(double time) { setNextTimeEvent(time, StandInInstanceData()); }

double sampleIndex(double time, double start, double interval) { return std::ceil((time - start) / interval) + 1; }

bool modelSample(InstanceDataBlock& block, double time, const SampleClock& clock, bool initialize, bool event) {
  RequirePositiveInterval(clock.interval > 0);
  if (initialize || (event && !block.sampleActive[clock.slot])) StartCounter(block, time, clock, initialize);
  if (!event) return false;
  const bool fired = CountInstants(block, time, clock);
  block.sampleCounter[clock.slot] = block.nextSampleCounter[clock.slot];
  ProposeNextInstant(block, clock);
  return fired;
}

bool sampleTrigger(InstanceDataBlock& block, double time, const SampleClock& clock, SampleMode mode, bool event) {
  if (!PrepareTrigger(block, time, clock, mode, event)) return false;
  const bool fired = CountInstants(block, time, clock);
  ProposeNextInstant(block, clock);
  return fired;
}

bool subsampleTrigger(InstanceDataBlock& block, double time, const SampleClock& clock, int shift, int factor,
                      SampleMode mode, bool event) {
  RequirePositiveInterval(factor > 0);
  if (!PrepareTrigger(block, time, clock, mode, event)) return false;
  const bool fired = CountInstants(block, time, clock);

  // Here instants count from 0, and those at first + periods * factor are the trigger's.
  const double lastReached = block.nextSampleCounter[clock.slot] - 2;
  const double first = factor - 1.0 - shift;
  const double periods = std::floor((0.1 + lastReached - first) / factor);
  const double lastOwn = periods * factor + first;
  setNextTimeEvent(clock.start + (lastOwn + factor) * clock.interval, block);
  return fired && lastOwn == lastReached && periods >= 0;
}

void AcceptSamples(InstanceDataBlock& block) {
  block.sampleActive = block.nextSampleActive;
  for (std::size_t slot = 0; slot < maxSampleOperators; ++slot) {
    if (block.sampleActive[slot]) block.sampleCounter[slot] = block.nextSampleCounter[slot];
  }
}

}  // namespace corvath
