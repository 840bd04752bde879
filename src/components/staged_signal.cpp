#include "components/staged_signal.hpp"

#include <cmath>

#include "runtime/core/messages.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {
namespace {

// The stage at a time, in a pass through the stages that is late by `shift`. The ends are compared exactly as they are
// reported: otherwise rounding could leave a solver that restarts at one in the stage before it.
int FindStage(const StagedSignal& signal, double time, double shift) {
  int stage = 0;
  while (stage <= signal.StagesInUse() && !(time < shift + signal.endTimes[stage])) ++stage;
  return stage;
}

double ValueOnLine(const StagedSignal& signal, int k, double time) {
  if (k == 0) return signal.stage(1).startValue;
  if (k > signal.StagesInUse()) return signal.stage(signal.StagesInUse()).endValue;
  const auto [startValue, endValue, duration] = signal.stage(k);
  return (time - signal.endTimes[k - 1]) / duration * (endValue - startValue) + startValue;
}

void WarnOfLastStage(const StagedSignal& signal, double time) {
  const int last = signal.StagesInUse();
  MessageFprintf(stderr, "\nEntering into stage %d which has not been defined (t=%gs).", last + 1, time);
  MessageFprintf(stderr, "\nThe stages are set for time up to %gs.", signal.endTimes[last]);
  MessageFprintf(stderr, "\nOutput value will remain constant to %g.", signal.stage(last).endValue);
  MessageFprintf(stderr, "\nWarning in %s instance %d\n", signal.type.code, signal.number);
}

double RunOnce(const Evaluation& evaluation, StagedSignal& signal) {
  const int last = signal.StagesInUse();
  int& stage = signal.currentStage;
  if (evaluation.IsFree()) {
    stage = FindStage(signal, evaluation.time, 0);
    if (stage > last && last < StagedSignal::mostStages && !signal.warned) {
      WarnOfLastStage(signal, evaluation.time);
      signal.warned = true;
    }
  } else if (stage <= last && evaluation.time >= signal.endTimes[stage]) {
    evaluation.discontinuity().ReportTimeDiscon(signal.endTimes[stage]);
  }
  return ValueOnLine(signal, stage, evaluation.time);
}

// The number of periods that have ended, when the first ends at `firstEnd`. The quotient can be out by one.
double CountPeriods(double time, double firstEnd, double period) {
  const double periods = std::floor((time - firstEnd) / period) + 1;
  if (time >= periods * period + firstEnd) return periods + 1;
  return time < (periods - 1) * period + firstEnd ? periods - 1 : periods;
}

double RunCyclically(const Evaluation& evaluation, StagedSignal& signal) {
  const double time = evaluation.time;
  if (time < signal.startTime()) {
    evaluation.discontinuity().ReportTimeDiscon(signal.startTime());
    return signal.stage(1).startValue;
  }

  const int last = signal.StagesInUse();
  const double period = signal.endTimes[last] - signal.endTimes[0];
  const bool inFirstPeriod = time >= signal.endTimes[0] && time < signal.endTimes[last];
  const double periods = inFirstPeriod ? 0 : CountPeriods(time, signal.endTimes[last], period);
  if (evaluation.IsFree()) signal.periods = periods;

  // Rounding can leave a gap between the end of one period and the start of the next. It belongs to stage 1.
  const double shift = signal.periods * period;
  const int stage = std::max(FindStage(signal, time, shift), 1);
  if (evaluation.IsFree()) signal.currentStage = stage;

  if (stage != signal.currentStage || periods != signal.periods) {
    evaluation.discontinuity().ReportTimeDiscon(shift + signal.endTimes[std::min(signal.currentStage, last)]);
  }
  return ValueOnLine(signal, signal.currentStage, time - shift);
}

}  // namespace

void UD00_init(StagedSignal& signal) {
  ParameterCheck check(signal);
  signal.endTimes[0] = signal.startTime();
  for (int k = 1; k <= std::min(signal.numberOfStages(), StagedSignal::mostStages); ++k) {
    const double duration = signal.stage(k).duration;
    signal.endTimes[k] = signal.endTimes[k - 1] + duration;
    const bool empty = signal.endTimes[k] <= signal.endTimes[k - 1];
    check.FailIf(empty, "Stage %d has duration %g\nThis is not possible", k, duration);
    if (empty) break;
  }
  check.RequireRange(signal.numberOfStages(), 1, StagedSignal::mostStages, "number of stages");
  check.RequireRange(signal.cyclic(), 1, 2, "cyclic");
  check.Conclude();

  signal.timedStages = signal.numberOfStages();
  signal.currentStage = 0;
  signal.periods = 0;
  signal.warned = false;
}

double UD00_calc(const Evaluation& evaluation, StagedSignal& signal) {
  return signal.cyclic() == 2 ? RunCyclically(evaluation, signal) : RunOnce(evaluation, signal);
}

}  // namespace qel
