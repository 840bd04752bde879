/*
 * Turns the system's split times, whole seconds plus a fraction, into doubles.
 */
#include "platform/clock.hpp"

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// The fraction is in microseconds: 2 s and 500000 µs give 2.5.
double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + 1e-6 * time.tv_usec; }

// Here the fraction is in nanoseconds, hence the different factor.
double Read(clockid_t clock) {
  timespec time{};
  clock_gettime(clock, &time);
  return static_cast<double>(time.tv_sec) + 1e-9 * time.tv_nsec;
}

}  // namespace

CpuTimes ProcessCpuTimes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {Seconds(usage.ru_utime), Seconds(usage.ru_stime)};
}

double MonotonicSeconds() { return Read(CLOCK_MONOTONIC); }

double CoarseMonotonicSeconds() { return Read(CLOCK_MONOTONIC_COARSE); }

// A duration of zero or less does not wait.
void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace platform
