#include "corvath/support/functions/real_time.hpp"

#include <cmath>
#include <mutex>

#include "platform/clock.hpp"

namespace corvath {
namespace {

const double loadSeconds = platform::MonotonicSeconds();

constinit std::optional<double> realTimeStart;
constinit std::mutex realTimeStartLock;

}  // namespace

double wallClockMilliseconds() { return std::floor(1000 * (platform::MonotonicSeconds() - loadSeconds)); }

double realTimeClock(std::optional<double>& start) {
  const double reading = wallClockMilliseconds();
  return start ? 0.001 * (reading - *start) : start.emplace(reading);
}

double realTimeSinceFirstCall() {
  const std::lock_guard lock(realTimeStartLock);
  return realTimeClock(realTimeStart);
}

}  // namespace corvath
