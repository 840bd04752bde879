// The mode of a run that is coupled to a flow solver, and that coupling's request to end the running step early.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/core/run_files.hpp"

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

  // Names the coupling's data-path file; false, and no name, if that would be too long.
  bool SetRunModeDataPath(std::string_view baseName, std::optional<std::string_view> suffix);
  // In mode 1, a missing name is first made from the run's own.
  const std::optional<std::string>& GetRunModeDataPath(const RunFileNames& files);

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
  std::optional<std::string> dataPath_;
  bool stop_ = false;
  double stopTime_ = 0;
};

}  // namespace qel
