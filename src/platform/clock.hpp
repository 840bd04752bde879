// The operating system's clocks, in seconds.
#pragma once

namespace platform {

struct CpuTimes {
  double user;
  double kernel;
};

// The processor time that the process has used.
CpuTimes ProcessCpuTimes();

// Time since an arbitrary origin; never steps back.
double MonotonicSeconds();

// The same with a resolution of milliseconds, and cheap enough to read in every model evaluation.
double CoarseMonotonicSeconds();

void SleepSeconds(double seconds);

}  // namespace platform
