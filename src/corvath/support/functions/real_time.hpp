// The stopwatch of models that follow the wall clock.
#pragma once

#include <optional>

namespace corvath {

// Whole milliseconds since the library was loaded.
double wallClockMilliseconds();

// Without a start, takes the clock's reading as the start and returns that reading, in milliseconds. With one, returns
// the seconds since then.
double realTimeClock(std::optional<double>& start);

// realTimeClock with one start for the whole process.
double realTimeSinceFirstCall();

}  // namespace corvath
