#include "runtime/core/run_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "runtime/core/at_end.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

using Count = RunStatistics::Count;

Count Sum(std::span<const Count> counts) { return std::accumulate(counts.begin(), counts.end(), Count{0}); }

double Log10OrZero(double step) { return step > 0 ? std::log10(step) : 0; }

long long Printable(Count count) { return static_cast<long long>(count); }

void PrintStepsByOrder(const char* format, std::span<const Count> counts) {
  for (int order = 1; order <= std::ssize(counts); ++order) {
    if (counts[order - 1] != 0) MessagePrintf(format, order, Printable(counts[order - 1]));
  }
}

}  // namespace

// Sets the period to about a minute's evaluations, once enough time has passed to tell how many that is.
void RunStatistics::CheckPeriodic(GlobalSystem& system) {
  const int seconds = RunPeriodic(system);
  if (seconds == 0) {
    lastPeriodicRun = functionEvaluations;
  } else if (seconds >= 5) {
    checkPeriod = (functionEvaluations - lastPeriodicRun) * 60 / seconds;
    if (checkPeriod == 0) checkPeriod = usualCheckPeriod;
  }
  nextCheck = (functionEvaluations / checkPeriod + 1) * checkPeriod;
}

Count RunStatistics::GetSuccessfulStepCount() const { return (adamsActive ? Sum(adamsSteps) : 0) + Sum(bdfSteps); }

std::array<double, 12> RunStatistics::GetAdamsStepCounts() const {
  std::array<double, 12> counts{};
  if (adamsActive) std::ranges::copy(adamsSteps, counts.begin());
  return counts;
}

std::array<double, 5> RunStatistics::GetBdfStepCounts() const {
  std::array<double, 5> counts{};
  std::ranges::copy(bdfSteps, counts.begin());
  return counts;
}

double RunStatistics::GetLog10LastStep() const { return Log10OrZero(lastStep); }
double RunStatistics::GetLog10MinStep() const { return Log10OrZero(minStep); }
double RunStatistics::GetLog10MaxStep() const { return Log10OrZero(maxStep); }

void ResetRunStatistics(GlobalSystem& system) { system.statistics = {}; }

void PrintRunStatistics(GlobalSystem& system) {
  const RunStatistics& statistics = system.statistics;
  MessagePrintf("\n\n----------------------- Run statistics -----------------------\n");
  MessagePrintf("\nNumber of function evaluations  %lld\n", Printable(statistics.functionEvaluations));
  MessagePrintf("Number of Jacobian evaluations  %lld\n\n", Printable(statistics.jacobianEvaluations));
  if (statistics.adamsActive) {
    PrintStepsByOrder("Number of Adams steps order %d  %lld\n", statistics.adamsSteps);
    MessagePrintf("Total number of Adams steps is %lld\n\n", Printable(Sum(statistics.adamsSteps)));
  }
  PrintStepsByOrder("Number of BDF steps order %d   %lld\n", statistics.bdfSteps);
  MessagePrintf("Total number of BDF steps is  %lld\n\n", Printable(Sum(statistics.bdfSteps)));
  MessagePrintf("Total number of successful steps   %lld\n", Printable(statistics.GetSuccessfulStepCount()));

  const RunStatistics untouched;
  const bool driverStepped =
      statistics.driverMaxStep != untouched.driverMaxStep || statistics.driverMinStep != untouched.driverMinStep;
  if (driverStepped) {
    MessagePrintf("Maximum integration step used      %g\n", statistics.driverMaxStep);
    MessagePrintf("Minimum integration step used      %g\n", statistics.driverMinStep);
  }
  MessagePrintf("Discontinuities processed          %lld\n", Printable(statistics.discontinuities));

  PerfLogStepControl(system);
  PerfLogDiscontinuities(system);
  ClosePerfFile(system);
  if (driverStepped) PrintStepControlReport(system);
  MessagePrintf("\n\n--------------------------------------------------------------\n");
}

}  // namespace qel
