// Time events, and the sample operators that propose them.
//
// The driver clears the pending time event when an event evaluation starts, and the equations then propose their next
// instants again. The instants of a sample clock are numbered from 1.
#pragma once

#include <cstddef>

#include "corvath/support/runtime/instance_data.hpp"

namespace corvath {

// Keeps the earliest proposal. Proposals that differ from it only by rounding merge into the latest of them, so that
// all are due at the event.
void setNextTimeEvent(double time, InstanceDataBlock& block);

// The same on the block that serves code running for no instance.
void setNextTimeEventDefault(double time);

// The number of the first instant at or after the time.
double sampleIndex(double time, double start, double interval);

struct SampleClock {
  double start;
  double interval;
  std::size_t slot;  // in the block's sample arrays
};

// The sample operator: whether an instant has been reached in this event evaluation. It moves its counter past the
// time, and so fires once for each instant. `initialize` sets the counter from the time.
bool modelSample(InstanceDataBlock& block, double time, const SampleClock& clock, bool initialize, bool event);

enum class SampleMode { normal, initialize, skip };

// Like modelSample, but the counter stays, so it fires in every pass until AcceptSamples.
bool sampleTrigger(InstanceDataBlock& block, double time, const SampleClock& clock, SampleMode mode, bool event);

// A trigger for every factor-th instant of the clock, starting with instant factor - shift.
bool subsampleTrigger(InstanceDataBlock& block, double time, const SampleClock& clock, int shift, int factor,
                      SampleMode mode, bool event);

// For the driver, when an event evaluation has completed: what the operators found in it becomes current.
void AcceptSamples(InstanceDataBlock& block);

}  // namespace corvath
