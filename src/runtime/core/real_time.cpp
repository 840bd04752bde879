#include "runtime/core/real_time.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/at_end.hpp"
#include "runtime/core/global_system.hpp"

namespace qel {

RealTimeState RealTimeRecord::GetRealTimeState() const { return {ElapsedRealSeconds(), wait_}; }

std::optional<RealTimeState> RealTimeRecord::RealTimeStepWait(double fixedStep, bool innerStage) {
  if (!active_) return std::nullopt;
  const double elapsed = ElapsedRealSeconds();
  if (mode_ == RealTimeMode::keepPace && !innerStage) {
    simulatedTotal_ += fixedStep;
    WaitUntil(simulatedTotal_ * timeScale_, elapsed);
  }
  return RealTimeState{elapsed, wait_};
}

void RealTimeRecord::WaitUntil(double due, double elapsed) {
  wait_ = std::max(0.0, due - elapsed);
  const double wholeMilliseconds = std::trunc(wait_ * 1000);
  if (wholeMilliseconds > 0) clock_.sleep(wholeMilliseconds / 1000);
}

void SetRealTime(GlobalSystem& system, RealTimeMode mode, double timeScale) {
  RealTimeRecord& record = system.realTime;
  if (!record.active_) InstallAtEnd(system, [&record](int) { record = RealTimeRecord(record.clock_); });
  record.active_ = true;
  record.mode_ = mode;
  record.timeScale_ = timeScale;
}

}  // namespace qel
