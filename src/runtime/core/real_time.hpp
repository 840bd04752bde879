// Pacing a run against the wall clock: after each step the solver sleeps until the clock has caught up. It is off
// unless SetRealTime switches it on, which no FMI call does.
#pragma once

#include <optional>

#include "platform/clock.hpp"

namespace qel {

struct GlobalSystem;

struct WallClock {
  double (*now)() = platform::MonotonicSeconds;
  void (*sleep)(double seconds) = platform::SleepSeconds;
};

enum class RealTimeMode { measureOnly, keepPace };

// In seconds of the wall clock.
struct RealTimeState {
  double elapsed;
  double wait;  // 0 when the run is behind
};

class RealTimeRecord {
 public:
  explicit RealTimeRecord(WallClock clock = {}) : clock_(clock) {}

  bool active() const { return active_; }

  void StartRealTime() { start_ = clock_.now(); }
  double ElapsedRealSeconds() const { return clock_.now() - start_; }
  // The time elapsed until now, and the last wait.
  RealTimeState GetRealTimeState() const;

  // After a variable step that reached the time. The time scale does not apply.
  void RealTimeWait(double time, double finalTime) {
    if (active_ && mode_ == RealTimeMode::keepPace) [[unlikely]] {
      WaitUntil(time < finalTime ? time : finalTime, ElapsedRealSeconds());
    }
  }

  // Once in each evaluation of a fixed-step run; those for the inner stages of a Runge-Kutta step do not count.
  // Nothing unless pacing is active.
  std::optional<RealTimeState> RealTimeStepWait(double fixedStep, bool innerStage);

 private:
  friend void SetRealTime(GlobalSystem& system, RealTimeMode mode, double timeScale);

  void WaitUntil(double due, double elapsed);

  WallClock clock_;
  bool active_ = false;
  RealTimeMode mode_ = RealTimeMode::measureOnly;
  double timeScale_ = 0;
  double start_ = 0;
  double simulatedTotal_ = 0;  // of the fixed steps so far
  double wait_ = 0;
};

// Holds until the end of the run. The scale is in seconds of the wall clock per simulated second.
void SetRealTime(GlobalSystem& system, RealTimeMode mode, double timeScale);

}  // namespace qel
