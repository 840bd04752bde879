// The processor time and the elapsed time of a run.
#pragma once

#include <optional>
#include <string>

namespace qel {

enum class TimerMode { start = 0, read = 1, report = 2 };

class RunTimer {
 public:
  // Processor seconds since the start, or 0 without one. A report also prints them on stdout.
  double CpuTimer(TimerMode mode);

  // As of the last CpuTimer call.
  double GetLastCpuTime() const { return last_.processor; }
  double GetLastElapsedTime() const { return last_.elapsed; }

 private:
  struct Seconds {
    double processor = 0;
    double elapsed = 0;
  };

  std::optional<Seconds> start_;
  Seconds last_;
};

// The text of the report, such as "\nTotal CPU time: 125 seconds (2 min 5 seconds)".
std::string DescribeCpuTime(double seconds);

}  // namespace qel
