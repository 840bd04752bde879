// What every variable-step solver does about events inside a step that it has accepted. All of it works on the step's
// interpolant, so no step is taken again.
#pragma once

#include <cmath>
#include <concepts>
#include <utility>

#include "runtime/core/global_system.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/linalg/solver_switches.hpp"

namespace qel {

inline bool ReportsDiscontinuity(CallFlag flag) { return flag > CallFlag::recording; }

// Print times are sums of intervals, so they are compared with other times only to this relative accuracy.
inline constexpr double printTimeSlack = 0.999999999999;

// Earlier by that much, on either side of 0.
inline double LessSlack(double time) { return time < 0 ? time / printTimeSlack : time * printTimeSlack; }

// The print time after this one. It is later even where the interval is lost to rounding.
inline double FollowingPrintTime(double time, double interval) {
  return std::fmax(time + interval, nextnum(time, HUGE_VAL));
}

// Reads the print interval, which a component may have changed; one that is not positive is fatal. Only a new interval
// may bring the next print time forward. The same one would bring it to a record already written.
inline void TakeUpPrintInterval(IntegrationSettings& settings, double time, double& interval, double& nextPrintTime) {
  double aligned = nextPrintTime;
  const double present = settings.CheckCommunicationInterval(time, aligned, MachEps());
  if (std::exchange(interval, present) != present) nextPrintTime = aligned;
}

// The old branches hold up to the left time; the solver restarts at the right one.
struct EventBracket {
  double left;
  double right;
};

// Narrows the bracket to neighbouring doubles, unless a smooth change ends the search sooner. reportAt(t) interpolates
// the solution at t and returns what a recording evaluation there reports.
EventBracket BisectEvent(DiscontinuityState& state, EventBracket bracket, std::invocable<double> auto reportAt) {
  for (;;) {
    // Not quite the middle: located times, and so stored results, depend on this divisor.
    const double middle = bracket.left + (bracket.right - bracket.left) / 1.99999;
    const bool splits = bracket.left < middle && middle < bracket.right;
    if (!splits) return bracket;
    const CallFlag report = reportAt(middle);
    if (report == CallFlag::recording) {
      state.messages.RestoreDisconMessage();
      bracket.left = middle;
    } else {
      bracket.right = middle;
      if (report == CallFlag::smoothDiscontinuity) return bracket;
    }
  }
}

// What is reported just before an event whose time is known. If that is no discontinuity, the event is the first in
// the step and BracketOfTimedEvent holds. reportAt(t) evaluates at t with the solution of the event's time.
CallFlag ReportBeforeTimedEvent(DiscontinuityState& state, double eventTime, std::invocable<double> auto reportAt) {
  const double justBefore = nextnum(eventTime, -HUGE_VAL);
  state.SetDisconTime(justBefore);
  return reportAt(justBefore);
}

inline EventBracket BracketOfTimedEvent(double eventTime) { return {eventTime, nextnum(eventTime, HUGE_VAL)}; }

// Warns, once for a context, if what was reported at the end time shows that the sample caused a discontinuity.
void CheckReportAfterSample(GlobalSystem& system, double sampleTime, double end, CallFlag report);

// Gives components the evaluations that they asked for with RequestTimeEvent, from the pending one up to the end time.
// catchUp(t) writes what is due before t; evaluateAt(t, flag) interpolates, evaluates and returns the report.
void ServePendingEvents(GlobalSystem& system, double end, std::invocable<double> auto catchUp,
                        std::invocable<double, CallFlag> auto evaluateAt) {
  DiscontinuityState& state = system.discontinuity;
  double sampleTime = 0;
  do {
    state.HoldPendingEventTime();
    sampleTime = state.GetPendingEventTime();
    catchUp(sampleTime);
    evaluateAt(sampleTime, CallFlag::locked);
    state.ClearPendingEventTime();
    CheckReportAfterSample(system, sampleTime, end, evaluateAt(end, CallFlag::recording));
  } while (state.PendingEventInRange(sampleTime, end));
}

// The model chatters: each restart meets a discontinuity at once.
[[noreturn]] void FailOnConsecutiveRestarts(const DiscontinuityState& state, int count);

// Why a solver gives up after one panic step reduction too many.
void PrintPanicAdvice(const DiscontinuityState& state, double time, double step);

}  // namespace qel
