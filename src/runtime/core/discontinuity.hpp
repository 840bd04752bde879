// What components, models and solvers tell each other about branch changes.
//
// A variable-step solver must not step across a kink. So it evaluates the model with every branch locked, and a
// component only reports that it would now choose another; the solver then locates that time and restarts there with a
// free evaluation. Components that know their switching times in advance report those instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "runtime/core/call_flag.hpp"
#include "runtime/core/discon_messages.hpp"

namespace qel {

struct GlobalSystem;

class DiscontinuityState {
 public:
  // The mode is the kind of evaluation that is running; the status starts equal to it and rises with each report.
  void SetDisconModeAndStatus(CallFlag flag) { mode_ = status_ = flag; }
  CallFlag GetDisconMode() const { return mode_; }
  CallFlag GetDisconStatus() const { return status_; }
  bool IsFree() const { return mode_ == CallFlag::free; }

  // For components. Reports count only in a recording evaluation.

  void ReportDisconChange(bool change) { ReportDisconChangeSmooth(change, false); }
  void ReportDisconChangeSmooth(bool change, bool smooth) {
    if (mode_ == CallFlag::recording && change) RaiseStatus(smooth);
  }

  // The stored value, which follows the new one only in a free evaluation.
  int LockDiscreteValue(int value, int& stored);

  // A switching time that is known. One in the future limits the step; one inside the step ends it.
  void ReportTimeDiscon(double time) {
    if (mode_ == CallFlag::recording) RecordTimeDiscon(time);
  }

  // For a component that names the outcome itself. It counts in any evaluation, and must be one that a solver knows.
  void SetSubmodelDisconFlag(CallFlag flag) { status_ = flag; }

  // Asks the solver for a shorter step, because this one led to a value that the component cannot handle.
  void RequestPanicStepReduction();

  // For the model's frame.

  // The time of the running evaluation. Setting it forgets what the last evaluation reported.
  void SetDisconTime(double time) {
    time_ = time;
    disconReported_ = smoothReported_ = false;
    if (!pendingHeld_) pendingEventTime_ = noEvent;
  }
  double GetDisconTime() const { return time_; }

  // Reports what ends the solver's step from outside the model: a changed parameter, or the communication step's end.
  void CheckStepEndDiscon(double stepEnd, bool stabilising) {
    if (stabilising) parameterChanged_ = false;
    if (mode_ == CallFlag::recording) RecordStepEnd(stepEnd);
  }

  // The flags of one evaluation, as its components are checked one after the other.
  struct EvaluationFlags {
    CallFlag entry;
    CallFlag block = entry;   // what the components are handed
    CallFlag merged = entry;  // what the solver gets back
    bool panicRecorded = false;
  };

  // Whether a component has had anything to say since the mode and the status were set.
  bool HasReport() const { return (status_ != mode_) | panicRequested_; }

  // Leaves a message for what the named component reported, and merges its flag into the evaluation's.
  void CheckSubmodelDisconFlag(EvaluationFlags& flags, std::string_view name, int instance);

  // For solvers.

  void BeginDisconStep(double stepStart, double finalTime) {
    stepStart_ = stepStart;
    nextTimeEvent_ = finalTime;
    disconReported_ = smoothReported_ = false;
    smoothAtStepEnd_ = true;
  }
  double GetDisconStepStart() const { return stepStart_; }
  double GetNextTimeEvent() const { return nextTimeEvent_; }
  double StepsToNextTimeEvent(double time, double step) const {
    return nextTimeEvent_ > time ? (nextTimeEvent_ - time) / step : 0;
  }

  // The located times; asking for one that was not reported is fatal.
  double GetTimeDiscon() const;
  double GetTimeSmoothDiscon() const;
  bool SmoothDisconInRange(double from, double to) const {
    return smoothReported_ && from <= smoothTime_ && smoothTime_ <= to;
  }

  // The earliest time asked for with RequestTimeEvent; infinite when there is none.
  double GetPendingEventTime() const { return pendingEventTime_; }
  bool PendingEventInRange(double from, double to) const {
    return from <= pendingEventTime_ && pendingEventTime_ <= to;
  }
  void HoldPendingEventTime() { pendingHeld_ = true; }
  bool IsPendingEventHeld() const { return pendingHeld_; }
  void ClearPendingEventTime() {
    pendingHeld_ = false;
    pendingEventTime_ = noEvent;
  }

  void SetStepEndIsDiscon(bool isDiscon) { stepEndIsDiscon_ = isDiscon; }
  bool GetStepEndIsDiscon() const { return stepEndIsDiscon_; }
  void DisableStepEndSmoothDiscon() { smoothAtStepEnd_ = false; }

  void SetParamChangeDiscon() { parameterChanged_ = true; }
  void ClearParamChangeDiscon() { parameterChanged_ = false; }
  bool GetParamChangeDiscon() const { return parameterChanged_; }

  bool IsPanicStepRequested() const { return panicRequested_; }
  bool TakePanicStepRequest() { return std::exchange(panicRequested_, false); }
  int GetPanicRequestCount() const { return panicCount_; }  // of distinct times

  DisconMessages messages;

 private:
  friend bool RequestTimeEvent(GlobalSystem& system, double time);

  static constexpr double noEvent = std::numeric_limits<double>::infinity();

  void RaiseStatus(bool smooth);
  bool IsInsideStep(double eventTime);
  void RecordTimeDiscon(double time);
  void RecordStepEnd(double stepEnd);
  void AddMessageFor(CallFlag flag, std::string_view name, int instance);

  CallFlag mode_ = CallFlag::free;
  CallFlag status_ = CallFlag::free;
  bool panicRequested_ = false;
  bool disconReported_ = false;
  bool smoothReported_ = false;
  bool pendingHeld_ = false;
  bool stepEndIsDiscon_ = true;
  bool smoothAtStepEnd_ = true;
  bool parameterChanged_ = false;
  double time_ = 0;
  double stepStart_ = 0;
  double disconTime_ = 0;
  double smoothTime_ = 0;
  double nextTimeEvent_ = 0;
  double pendingEventTime_ = noEvent;
  int panicCount_ = 0;
  double lastPanicTime_ = 0;
};

// Asks the solver for an evaluation at exactly this time. True in that evaluation, and in the first of a run.
bool RequestTimeEvent(GlobalSystem& system, double time);

// Sets `changed` to whether any input differs from the one held. The first two steps of a run leave it as it is.
void DetectInputChange(std::span<const double> held, std::span<const double> inputs, std::int64_t stepCount,
                       bool& changed);

}  // namespace qel
