#include "runtime/solvers/ode/step_events.hpp"

#include <algorithm>

#include "runtime/core/results_file.hpp"
#include "runtime/solvers/analysis/linearisation.hpp"
#include "runtime/solvers/events.hpp"
#include "runtime/solvers/ode/corrector.hpp"

namespace qel {
namespace {

// From the sixth restart in a row, every write of a state counts as a change, which may break the cycle.
constexpr int restartsBeforeForcing = 5;

class StepEvents {
 public:
  StepEvents(LsodaWorkspace& work, LsodaCall& call)
      : work_(work),
        call_(call),
        system_(work.system),
        discontinuity_(work.system.discontinuity),
        start_(work.stepper.stepStart),
        end_(work.history.time) {}

  void FinishSmoothStep() {
    CheckLateDiscontinuity(end_);
    LineariseUntil(end_);
    work_.observers.Notify(&StepObserver::AfterAdvance, system_, work_, end_);
  }

  void HandleDiscontinuity(CallFlag report) {
    const EventBracket event = Locate(report);
    CheckLateDiscontinuity(event.left);
    WriteOutputsUpTo(event.left);
    if (call_.printAtDiscontinuities) Output(std::min(event.left, call_.criticalTime));
    // The bracket of a smooth change may be the whole step, whose interpolant is lost at the restart.
    WriteOutputsUpTo(event.right);
    LineariseUntil(event.right);

    call_.t = call_.resume ? call_.intervalEnd : event.right;
    call_.resumeTime = call_.resume ? end_ : event.right;
    Interpolate(call_.t);
    if (call_.resume) Evaluate(call_.t, CallFlag::locked);
    work_.observers.Notify(&StepObserver::AfterAdvance, system_, work_, call_.t);
  }

 private:
  void Interpolate(double t) { intdy(work_.history, t, 0, call_.y); }

  CallFlag Evaluate(double t, CallFlag flag) {
    system_.equations->ModelCalc(system_, work_.derivatives, call_.y, t, flag);
    return flag;
  }

  CallFlag ReportAt(double t) {
    Interpolate(t);
    return Evaluate(t, CallFlag::recording);
  }

  // Location.

  EventBracket Locate(CallFlag report) {
    call_.resume = false;
    if (report == CallFlag::timedSmoothDiscontinuity) return LocateSmoothIntervalEnd();
    if (report == CallFlag::timedDiscontinuity) {
      const double time = discontinuity_.GetTimeDiscon();
      RestoreBranches();
      return LocateUpTo(time);
    }
    RestoreBranches();
    CountRestart();
    return Search(end_, report);
  }

  // Minimal handling lets the branches run free during the step.
  void RestoreBranches() {
    if (!call_.minimalDisconHandling) return;
    Interpolate(start_);
    Evaluate(start_, CallFlag::free);
  }

  // The step needs no restart if nothing else happens anywhere in it.
  EventBracket LocateSmoothIntervalEnd() {
    const double time = discontinuity_.GetTimeSmoothDiscon();
    RestoreBranches();
    discontinuity_.DisableStepEndSmoothDiscon();
    call_.resume = !ReportsDiscontinuity(ReportAt(end_));
    return LocateUpTo(time);
  }

  // An event at that time is known, but another may come before it.
  EventBracket LocateUpTo(double time) {
    Interpolate(time);
    const CallFlag report =
        ReportBeforeTimedEvent(discontinuity_, time, [&](double t) { return Evaluate(t, CallFlag::recording); });
    if (ReportsDiscontinuity(report)) call_.resume = false;
    const EventBracket event = ReportsDiscontinuity(report) ? Search(time, report) : BracketOfTimedEvent(time);
    // Where the first step passes the end of a short interval, falling short of that end is all there is of chatter.
    if (event.right < time) {
      CountRestart();
    } else {
      work_.consecutiveRestarts = 0;
    }
    return event;
  }

  // A smooth change is not worth locating.
  EventBracket Search(double right, CallFlag report) {
    if (report == CallFlag::smoothDiscontinuity) return {start_, right};
    return BisectEvent(discontinuity_, {start_, right}, [&](double t) { return ReportAt(t); });
  }

  void CountRestart() {
    ChangeDetector& changes = system_.context.changes;
    if (work_.stepsSinceStart == 1) {
      const int count = ++work_.consecutiveRestarts;
      if (count > restartsBeforeForcing) changes.ForceUpdates();
      if (count >= system_.context.settings.GetMaxConsecutiveRestarts()) {
        FailOnConsecutiveRestarts(discontinuity_, count);
      }
    } else {
      changes.ReleaseForcedUpdates();
      work_.consecutiveRestarts = 0;
    }
    work_.stepsSinceStart = 0;
  }

  // What is due within the step.

  void Output(double t) { OutputAtTimeFunction(system_, t, work_.At(t).unknowns, work_.corrections); }

  // One that rounding has put just beyond the time counts as at it: no later interval may come to write it.
  void WriteOutputsUpTo(double time) {
    while (work_.history.step > 0 && LessSlack(call_.target) <= time) {
      if (LessSlack(call_.target) <= call_.criticalTime) Output(std::min(call_.target, time));
      call_.target = call_.FollowingTarget();
    }
  }

  void WriteOutputsBefore(double time) {
    while (call_.target < LessSlack(time)) {
      Output(call_.target);
      const double next = call_.FollowingTarget();
      if (next > call_.criticalTime) return;
      call_.target = next;
    }
  }

  void LineariseUntil(double limit) {
    ForEachDueLATime(system_, work_.schedule, limit, [&](double t) {
      const SolutionPoint point = work_.At(t);
      WriteLinearAnalysisFile(system_, t, point.unknowns);
      work_.observers.Notify(&StepObserver::AfterScheduledLinearisation, system_, point);
    });
  }

  // A sample time that a component asked for is known only once the step that contains it has been accepted.
  void CheckLateDiscontinuity(double limit) {
    if (!discontinuity_.PendingEventInRange(start_, limit)) return;
    const auto catchUp = [&](double sampleTime) {
      ForEachDueLATime(system_, work_.schedule, sampleTime,
                       [&](double t) { WriteLinearAnalysisFile(system_, t, work_.At(t).unknowns); });
      WriteOutputsBefore(sampleTime);
    };
    ServePendingEvents(system_, limit, catchUp, [&](double t, CallFlag flag) {
      return evalfunc(work_, call_, work_.corrections, work_.At(t).unknowns, t, flag);
    });
  }

  LsodaWorkspace& work_;
  LsodaCall& call_;
  GlobalSystem& system_;
  DiscontinuityState& discontinuity_;
  double start_;
  double end_;
};

}  // namespace

void FinishSmoothStep(LsodaWorkspace& work, LsodaCall& call) { StepEvents(work, call).FinishSmoothStep(); }

void HandleDiscontinuity(LsodaWorkspace& work, LsodaCall& call, CallFlag report) {
  StepEvents(work, call).HandleDiscontinuity(report);
}

}  // namespace qel
