#include "runtime/core/discontinuity.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/exit.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

[[noreturn]] void FailWithoutReport(const char* utility, const char* request) {
  MessageFprintf(stderr, "Utility %s reports the following error:\n", utility);
  MessageFprintf(stderr, "Request for time of %s when none has been reported.\n", request);
  MessageFprintf(stderr, "This error is fatal.\n");
  SystemExit(1);
}

// A known time outranks an unknown one, and a kink a smooth change.
CallFlag Merge(CallFlag sofar, CallFlag reported) {
  using enum CallFlag;
  const bool timed = sofar == timedDiscontinuity || sofar == timedSmoothDiscontinuity;
  switch (reported) {
    case discontinuity:
      return timed ? sofar : reported;
    case smoothDiscontinuity:
      return timed || sofar == discontinuity || sofar == componentDiscontinuity ? sofar : reported;
    case componentDiscontinuity:
      return sofar == discontinuity ? sofar : reported;
    case timedDiscontinuity:
    case timedSmoothDiscontinuity:
      return reported;
    default:
      return sofar;
  }
}

double JustBefore(double time) {
  const double earlier = -2 * std::abs(time) - 1;
  return nextnum(nextnum(time, earlier), earlier);
}

}  // namespace

void DiscontinuityState::RaiseStatus(bool smooth) {
  if (status_ == CallFlag::recording || status_ == CallFlag::smoothDiscontinuity) {
    status_ = smooth ? CallFlag::smoothDiscontinuity : CallFlag::discontinuity;
  }
}

int DiscontinuityState::LockDiscreteValue(int value, int& stored) {
  if (IsFree()) stored = value;
  if (mode_ == CallFlag::recording && value != stored) status_ = CallFlag::discontinuity;
  return stored;
}

// An event that is still ahead is not inside the step, but the step must not pass it.
bool DiscontinuityState::IsInsideStep(double eventTime) {
  if (eventTime > time_) {
    nextTimeEvent_ = std::min(nextTimeEvent_, eventTime);
    return false;
  }
  return eventTime > stepStart_;
}

void DiscontinuityState::RecordTimeDiscon(double time) {
  if (!IsInsideStep(time)) return;
  if (smoothReported_ && time > smoothTime_) {
    disconReported_ = false;
  } else if (smoothReported_ || !disconReported_ || time < disconTime_) {
    disconTime_ = time;
    disconReported_ = true;
    smoothReported_ = false;
    status_ = CallFlag::timedDiscontinuity;
  }
}

void DiscontinuityState::RecordStepEnd(double stepEnd) {
  if (parameterChanged_) {
    RecordTimeDiscon(nextnum(stepStart_, 2 * std::abs(stepStart_) + 0.1));
  } else if (stepEndIsDiscon_) {
    RecordTimeDiscon(stepEnd);
  } else if (smoothAtStepEnd_ && IsInsideStep(stepEnd)) {
    if (disconReported_ && disconTime_ <= stepEnd) {
      smoothReported_ = false;
      return;
    }
    if (disconReported_ || !smoothReported_ || stepEnd < smoothTime_) smoothTime_ = stepEnd;
    smoothReported_ = true;
    disconReported_ = false;
    status_ = CallFlag::timedSmoothDiscontinuity;
  }
}

double DiscontinuityState::GetTimeDiscon() const {
  if (!disconReported_) FailWithoutReport("GetTimeDiscon", "discontinuity");
  return disconTime_;
}

double DiscontinuityState::GetTimeSmoothDiscon() const {
  if (!smoothReported_) FailWithoutReport("GetTimeSmoothDiscon", "smooth discontinuity");
  return smoothTime_;
}

void DiscontinuityState::RequestPanicStepReduction() {
  panicRequested_ = true;
  if (panicCount_ == 0 || time_ > lastPanicTime_) {
    ++panicCount_;
    lastPanicTime_ = time_;
  }
}

void DiscontinuityState::CheckSubmodelDisconFlag(EvaluationFlags& flags, std::string_view name, int instance) {
  // After a panic request the step is lost anyway, so nothing further is of interest.
  if (flags.panicRecorded) return;
  if (panicRequested_) {
    flags.panicRecorded = true;
    if (!messages.suspended()) messages.AddDisconMessage(DisconMessageType::panic, name, instance);
    return;
  }

  if (flags.block < flags.entry || flags.block > CallFlag::timedSmoothDiscontinuity) {
    MessageFprintf(stderr, "Submodel has set discontinuity flag to incorrect value %d\n",
                   static_cast<int>(flags.block));
    MessageFprintf(stderr, "Old value was %d\n", static_cast<int>(flags.merged));
    MessageFprintf(stderr, "Terminating program\n\n");
    SystemExit(1);
  }
  if (flags.block < CallFlag::discontinuity) return;

  if (!messages.suspended()) AddMessageFor(flags.block, name, instance);
  flags.merged = Merge(flags.merged, flags.block);
  flags.block = flags.entry;
}

void DiscontinuityState::AddMessageFor(CallFlag flag, std::string_view name, int instance) {
  if (flag != CallFlag::timedDiscontinuity && flag != CallFlag::timedSmoothDiscontinuity) {
    messages.AddDisconMessage(DisconMessageType::component, name, instance);
    return;
  }
  const double located = flag == CallFlag::timedDiscontinuity ? GetTimeDiscon() : GetTimeSmoothDiscon();
  DisconMessage& message = parameterChanged_
                               ? messages.AddDisconMessage(DisconMessageType::inputChange, "DYNAMIC_INPUT_CHANGE", 0)
                               : messages.AddDisconMessage(DisconMessageType::component, name, instance);
  // Stamped early, the message survives the evaluation at the located time itself.
  message.time = JustBefore(located);
}

bool RequestTimeEvent(GlobalSystem& system, double time) {
  DiscontinuityState& state = system.discontinuity;
  if (system.firstEvaluation || (state.pendingHeld_ && state.time_ == time)) return true;
  if (state.mode_ == CallFlag::recording) state.pendingEventTime_ = std::min(state.pendingEventTime_, time);
  return false;
}

void DetectInputChange(std::span<const double> held, std::span<const double> inputs, std::int64_t stepCount,
                       bool& changed) {
  if (stepCount < 2) return;
  // The correction points away from the new value, so any difference counts, however small.
  changed =
      !std::ranges::equal(held, inputs, [](double old, double input) { return old + (old - input) / 5 == input; });
}

}  // namespace qel
