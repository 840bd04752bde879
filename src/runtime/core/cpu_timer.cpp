#include "runtime/core/cpu_timer.hpp"

#include <cmath>

#include "platform/c_locale.hpp"
#include "platform/clock.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

double RunTimer::CpuTimer(TimerMode mode) {
  const auto [user, kernel] = platform::ProcessCpuTimes();
  const Seconds now{user + kernel, platform::MonotonicSeconds()};
  if (mode == TimerMode::start) start_ = now;
  if (start_) last_ = {now.processor - start_->processor, now.elapsed - start_->elapsed};
  if (mode == TimerMode::report) MessagePrintf("%s.\n", DescribeCpuTime(last_.processor).c_str());
  return last_.processor;
}

std::string DescribeCpuTime(double seconds) {
  std::string text = platform::Format("\nTotal CPU time: %g seconds", seconds);
  const int minutes = static_cast<int>(seconds / 60);
  const double rest = std::fmod(seconds, 60);
  if (seconds > 3600) {
    text += platform::Format(" (%d hours %d min %g seconds)", minutes / 60, minutes % 60, rest);
  } else if (seconds > 60) {
    text += platform::Format(" (%d min %g seconds)", minutes, rest);
  }
  return text;
}

}  // namespace qel
