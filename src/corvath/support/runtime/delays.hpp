// Delays and transported profiles as model code uses them: by number, in the instance that is being evaluated.
#pragma once

#include "corvath/support/runtime/delay_buffer.hpp"

namespace corvath {

// Values at the two ends of the window [position, position + 1].
struct WindowValues {
  double low;
  double high;

  bool operator==(const WindowValues&) const = default;
};

// A delay of `size` slots that has held one value ever since long before the start time. Returns its number.
int registerDelay(double maxDelay, double size, double startTime, double initialValue);

// A delay whose points form a grid of one value over [start, start + 1].
int registerProfileDelay(double size, double start, double value);

// Of the two values given, the one at the entry end is stored and handed back; the result's other value is read from
// the delay. A number that is not registered stores nothing and hands both values back.
void storeDelay(WindowValues values, double position, DelayEnd entry, int number);
WindowValues interpolateDelay(WindowValues values, double position, DelayEnd entry, int number);
WindowValues storeAndInterpolateDelay(WindowValues values, double position, DelayEnd entry, int number);

void resetDelayCounters();

}  // namespace corvath
