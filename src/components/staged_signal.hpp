// UD00, a signal made of up to eight stages, each a straight line, run once or over and over.
//
// The times at which the stages end are fixed at the start of a run. Their values and slopes are live.
#pragma once

#include <algorithm>
#include <array>

#include "runtime/model/component.hpp"

namespace qel {

inline constexpr Parameter stagedSignalParameters[] = {
    {ParamType::real, "start_time", "time at which stage 1 begins", "s", "0"},
    {ParamType::real, "stage1_start_value", "output at the start of stage 1", "", "0"},
    {ParamType::real, "stage1_end_value", "output at the end of stage 1", "", "0"},
    {ParamType::real, "stage1_duration", "duration of stage 1", "s", "1e+06"},
    {ParamType::real, "stage2_start_value", "output at the start of stage 2", "", "0"},
    {ParamType::real, "stage2_end_value", "output at the end of stage 2", "", "0"},
    {ParamType::real, "stage2_duration", "duration of stage 2", "s", "1e+06"},
    {ParamType::real, "stage3_start_value", "output at the start of stage 3", "", "0"},
    {ParamType::real, "stage3_end_value", "output at the end of stage 3", "", "0"},
    {ParamType::real, "stage3_duration", "duration of stage 3", "s", "1e+06"},
    {ParamType::real, "stage4_start_value", "output at the start of stage 4", "", "0"},
    {ParamType::real, "stage4_end_value", "output at the end of stage 4", "", "0"},
    {ParamType::real, "stage4_duration", "duration of stage 4", "s", "1e+06"},
    {ParamType::real, "stage5_start_value", "output at the start of stage 5", "", "0"},
    {ParamType::real, "stage5_end_value", "output at the end of stage 5", "", "0"},
    {ParamType::real, "stage5_duration", "duration of stage 5", "s", "1e+06"},
    {ParamType::real, "stage6_start_value", "output at the start of stage 6", "", "0"},
    {ParamType::real, "stage6_end_value", "output at the end of stage 6", "", "0"},
    {ParamType::real, "stage6_duration", "duration of stage 6", "s", "1e+06"},
    {ParamType::real, "stage7_start_value", "output at the start of stage 7", "", "0"},
    {ParamType::real, "stage7_end_value", "output at the end of stage 7", "", "0"},
    {ParamType::real, "stage7_duration", "duration of stage 7", "s", "1e+06"},
    {ParamType::real, "stage8_start_value", "output at the start of stage 8", "", "0"},
    {ParamType::real, "stage8_end_value", "output at the end of stage 8", "", "0"},
    {ParamType::real, "stage8_duration", "duration of stage 8", "s", "1e+06"},
    {ParamType::integer, "number_of_stages", "number of stages (1 to 8)", "", "8"},
    {ParamType::integer, "cyclic", "cyclic (1 no, 2 yes)", "", "1"},
};
constexpr ComponentType UD00{"UD00", stagedSignalParameters};

// Stages are counted from 1. Stage 0 is the time before them, and the one after the last is the time after them.
struct StagedSignal : Component<stagedSignalParameters> {
  static constexpr int mostStages = 8;

  struct Stage {
    double startValue;
    double endValue;
    double duration;
  };

  using Component::Component;

  double startTime() const { return Real("start_time"); }
  Stage stage(int k) const { return {reals[3 * k - 2], reals[3 * k - 1], reals[3 * k]}; }
  int numberOfStages() const { return Integer("number_of_stages"); }
  int cyclic() const { return Integer("cyclic"); }

  // A host may change the number during a run, but only the stages that it started with have an end time.
  int StagesInUse() const { return std::clamp(numberOfStages(), 1, timedStages); }

  std::array<double, mostStages + 1> endTimes{};  // a stage's end belongs to the next
  int timedStages = 1;
  int currentStage = 0;
  double periods = 0;  // completed; a whole number
  bool warned = false;
};

void UD00_init(StagedSignal& signal);

// The output. A locked evaluation extends the current stage's line, and reports the stage's end once it has passed.
double UD00_calc(const Evaluation& evaluation, StagedSignal& signal);

}  // namespace qel
