/*
 * Drives a run step by step and writes a record at the first step end that reaches an output time.
 * Intervals are classed by how near they come to a whole number of steps, then kept, shortened or
 * lengthened. The evaluation after a step, recorded or not, also supplies the slope from which the
 * next step starts.
 */
#include "runtime/solvers/fixed_step_run.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/messages.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/solvers/fixed_step.hpp"

namespace qel {
namespace {

// An interval as a number of steps.
struct StepRatio {
  StepRatio(double interval, double h) : ratio(interval / h), fraction(ratio - std::floor(ratio)), h(h) {}

  bool isWhole() const { return fraction <= 1e-6; }
  // In doubles 0.3 / 0.1 is 2.9999999999999996, so three whole steps show up as a fraction near 1.
  bool isJustShortOfWhole() const { return fraction > 0.999999; }
  // Short enough that rounding cannot put the output a step late.
  double shortenedInterval() const { return ratio * h * 0.99999999; }

  // Has to stay declared before fraction, which is initialised from it.
  double ratio;
  double fraction;
  double h;
};

double CheckedPrintInterval(double printInterval, double h) {
  const StepRatio steps(printInterval, h);
  if (printInterval >= h && steps.isJustShortOfWhole()) return steps.shortenedInterval();
  if (printInterval < h || !steps.isWhole()) WarnStepNotSubmultiple(h, printInterval);
  return printInterval;
}

}  // namespace

double AlignStepToInterval(const IntegrationSettings& settings, double h, double interval) {
  const double communication = settings.GetCommunicationInterval();
  const StepRatio steps(communication, h);
  if (interval == communication || steps.isWhole()) return communication;
  // For a communication interval of 0.1 and h = 0.03 the ratio is 3.33, so output comes every 4
  // steps, at intervals of 0.12.
  return steps.isJustShortOfWhole() ? steps.shortenedInterval() : h * std::ceil(steps.ratio);
}

OutputSchedule NextFixedStepOutputTime(const IntegrationSettings& settings, double t, double finalTime,
                                       double printInterval, double h) {
  const double interval = AlignStepToInterval(settings, h, printInterval);
  return {.next = std::min(finalTime, t + interval), .interval = interval};
}

void EvaluateAndRecord(GlobalSystem& system, std::span<double> derivatives, std::span<double> y, double t) {
  system.context.timer.CpuTimer(TimerMode::read);
  system.runFlags.SetInOutput();
  EvaluateFreely(system, derivatives, y, t);
  system.runFlags.ClearInOutput();
  WriteResultsRecord(system, t);
}

void FixedStepRun(GlobalSystem& system, int order, double& t, double finalTime, double printInterval,
                  std::span<double> y, std::span<double> work, FixedStepFamily family, double h) {
  const IntegrationSettings& settings = system.context.settings;
  FixedStepData& data = system.Get<FixedStepData>();
  const auto step = family == FixedStepFamily::adamsBashforth ? AdamsBashforthStep : RungeKuttaStep;

  system.context.timer.CpuTimer(TimerMode::start);
  printInterval = CheckedPrintInterval(printInterval, h);
  OutputAtTimeFunction(system, t, y, work.first(y.size()), CallFlag::free);
  OutputSchedule output = NextFixedStepOutputTime(settings, t, finalTime, printInterval, h);

  // A remainder of 1e-10 of an interval or less counts as rounding and gets no further step. The
  // step is not cut to fit the end: from 0 to 1 with h = 0.3 the run stops at 1.2.
  while (finalTime >= t && (finalTime - t) / output.interval > 1e-10) {
    if (const double flagged = system.runFlags.getfixedtimestep(); flagged > 0) h = flagged;
    step(system, data, order, t, h, y, work);
    if (!output.IsDue(t)) {
      EvaluateFreely(system, work, y, t);
      continue;
    }
    EvaluateAndRecord(system, work, y, t);
    // A step may pass several output times but writes one record: from next = 0.1 with an interval
    // of 0.1, t = 0.35 moves next to 0.4.
    output.interval = AlignStepToInterval(settings, h, printInterval);
    while (output.interval > 0 && output.IsDue(t)) output.next += output.interval;
    // Without this cap the run could end before the next output time and leave its last point
    // unrecorded.
    output.next = std::min(output.next, finalTime);
  }
}

void WarnStepNotSubmultiple(double h, double interval) {
  MessagePrintf("\n\nFixed step integration:\n");
  MessagePrintf("   The step size (%g) is not an integer submultiple\n", h);
  MessagePrintf("   of the communication interval (%g).\n", interval);
  MessagePrintf("   Output will occur at the next integration step after\n");
  MessagePrintf("   the communication time.\n\n");
}

}  // namespace qel
