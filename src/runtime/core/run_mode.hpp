// The mode of a run that is coupled to a flow solver, and that coupling's request to end the running step early.
#pragma once

#include <utility>

namespace qel {

class RunModeRecord {
 public:
  // 0 is none.
  void SetRunMode(int mode) { mode_ = mode; }
  void SetRunMode2(int first, int second) {
    mode_ = 2;
    integers_ = {first, second};
  }
  bool IsRunModeSet() const { return mode_ != 0; }
  bool IsRunMode1() const { return mode_ == 1; }
  bool IsRunMode2() const { return mode_ == 2; }
  std::pair<int, int> GetRunModeInts() const { return integers_; }

  // The stop counts in mode 2 only.
  void SetRunModeStop(double time) {
    stop_ = true;
    stopTime_ = time;
  }
  bool GetRunModeStopFlag() const { return stop_ && IsRunMode2(); }
  double GetRunModeStopTime() const { return stopTime_; }

 private:
  int mode_ = 0;
  std::pair<int, int> integers_;
  bool stop_ = false;
  double stopTime_ = 0;
};

}  // namespace qel
