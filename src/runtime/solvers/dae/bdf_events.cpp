/*
 * Settles an accepted step: it asks the model whether something switched, locates the event if so,
 * and serves the samples and linearisations up to there. The solution at times within the step is
 * interpolated from the history into the same y and y' that the corrector filled. Whoever needs
 * them at a given time must therefore interpolate last, and moved_ records that they have been
 * overwritten.
 */
#include "runtime/solvers/dae/bdf_events.hpp"

#include "runtime/core/results_file.hpp"
#include "runtime/solvers/analysis/implicit_linearisation.hpp"

namespace qel {

BdfEvents::BdfEvents(BdfState& state, const Rules& rules)
    : state(state),
      rules_(rules),
      observers_(state.system.Get<StepObservers>()),
      schedule_(GetLASpecification(state.system)) {}

std::optional<double> BdfEvents::FinishStep(double stepStart, RestartRecord& restarts, double& printTime,
                                            const LeftSide& left) {
  moved_ = false;
  CheckStepEnd(restarts);
  if (!ReportsDiscontinuity(state.report)) {
    ServeUntil(stepStart, state.work.time, printTime);
    // Without any interpolation the corrector's own values are still in place and are kept.
    if (moved_) Interpolate(state.work.time);
    return std::nullopt;
  }

  const EventBracket event = Locate(stepStart);
  // Serving stops at the left side, since the solution beyond it is discarded. It also overwrites
  // y and y', so both sides of the event are interpolated afterwards.
  ServeUntil(stepStart, event.left, printTime);
  left.time = event.left;
  state.history.Interpolate(event.left, left.y, left.yp);
  Interpolate(event.right);
  if (rules_.periodicAnalysis) observers_.Notify(&StepObserver::AfterRollBack, state.system, event.right);
  return event.right;
}

void BdfEvents::Interpolate(double t) {
  state.history.Interpolate(t, state.y, state.yp);
  moved_ = true;
}

SolutionPoint BdfEvents::At(double time) {
  Interpolate(time);
  return {time, state.y, state.yp};
}

// The first step after a discontinuity is not checked: it lets the solution get clear of the switching point.
void BdfEvents::CheckStepEnd(RestartRecord& restarts) {
  if (++restarts.stepsSinceDiscontinuity == 1) return;
  state.report = Record(state.work.time);
  // A timed discontinuity leaves here too, so it does not count towards the consecutive restarts.
  if (state.report != CallFlag::discontinuity && state.report != CallFlag::smoothDiscontinuity) return;

  ChangeDetector& changes = state.system.context.changes;
  // More than two steps since the last discontinuity end the series. A count of exactly 2 means
  // that the first step checked after a restart has failed again: the second such restart in a row
  // forces updates, and reaching the limit is a failure.
  if (restarts.stepsSinceDiscontinuity > 2) {
    changes.ReleaseForcedUpdates();
    restarts.consecutiveRestarts = 0;
  } else if (++restarts.consecutiveRestarts == 2) {
    changes.ForceUpdates();
  } else if (restarts.consecutiveRestarts >= rules_.restartLimit) {
    FailOnConsecutiveRestarts(state.system.discontinuity, restarts.consecutiveRestarts);
  }
  restarts.stepsSinceDiscontinuity = 0;
}

EventBracket BdfEvents::Locate(double stepStart) {
  DiscontinuityState& discontinuity = state.system.discontinuity;
  const double end = state.work.time;
  // Asked for at once, as the next evaluation forgets it.
  const double knownTime = state.report == CallFlag::timedDiscontinuity ? discontinuity.GetTimeDiscon() : end;
  bool smooth = state.report == CallFlag::smoothDiscontinuity;
  BeforeSearch(stepStart);

  if (state.report == CallFlag::timedDiscontinuity) {
    Interpolate(knownTime);
    const CallFlag before = ReportBeforeTimedEvent(discontinuity, knownTime, [this](double t) { return Record(t); });
    // Nothing changed ahead of the known time, so no search is needed. Otherwise an earlier change
    // has to be dealt with first, by bisection or as a smooth one.
    if (!ReportsDiscontinuity(before)) return BracketOfTimedEvent(knownTime);
    smooth = rules_.smoothChangeHidesTimedEvent && before == CallFlag::smoothDiscontinuity;
  }
  // Both sides are the end of the step, so the whole step is kept and the restart is from there.
  if (smooth) return {end, end};
  return BisectEvent(discontinuity, {stepStart, end}, [this](double t) {
    Interpolate(t);
    return Record(t);
  });
}

void BdfEvents::ServeUntil(double stepStart, double limit, double& printTime) {
  if (state.system.discontinuity.PendingEventInRange(stepStart, limit)) HandleStepEndEvents(limit, printTime);
  WriteDueLinearisations(limit);
}

void BdfEvents::HandleStepEndEvents(double limit, double& printTime) {
  GlobalSystem& system = state.system;
  const auto catchUp = [&](double sampleTime) {
    const double interval = system.context.settings.GetCommunicationInterval();
    // Outputs due before the sample are written first, which keeps them in order of time. An
    // interval that is not positive skips the loop, which could not be relied on to advance.
    while (interval > 0 && printTime < LessSlack(sampleTime)) {
      Interpolate(printTime);
      OutputAtTimeFunction(system, printTime, state.y, state.yp);
      printTime = FollowingPrintTime(printTime, interval);
    }
    WriteDueLinearisations(sampleTime);
  };
  ServePendingEvents(system, limit, catchUp, [&](double t, CallFlag flag) {
    Interpolate(t);
    system.implicitEquations->Residual(system, t, state.y, state.yp, state.delta, flag);
    return flag;
  });
}

void BdfEvents::WriteDueLinearisations(double limit) {
  GlobalSystem& system = state.system;
  ForEachDueLATime(system, schedule_, limit, [&](double t) {
    const SolutionPoint point = At(t);
    WriteImplicitLinearAnalysisFile(system, point);
    observers_.Notify(&StepObserver::AfterScheduledLinearisation, system, point);
  });
  DenseOutput& solution = *this;
  // An observer can ask for the solution at other times through At, which moves y and y'.
  // FinishStep puts them right afterwards.
  if (rules_.periodicAnalysis) observers_.Notify(&StepObserver::AfterAdvance, system, solution, limit);
}

}  // namespace qel
