// Pacing and the diagnostics files, as a run of the variable-step solver feeds them.

#include <cmath>

#include "runtime/core/limits.hpp"
#include "runtime/solvers/step_observer.hpp"
#include "tests/runtime/solvers/problem_fixture.hpp"

namespace qel {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

// The clock is a static variable, so the two lambdas need no capture. Waiting is the one thing
// that moves it, so the test itself takes no real time, and an elapsed time of 2.5 s shows that
// the run asked for that much waiting in all.
TEST(RunMonitor, HoldsARunToTheWallClock) {
  static double now = 0;
  Problem problem({1}, Decay);
  problem.system.realTime = RealTimeRecord({[] { return now; }, [](double seconds) { now += seconds; }});
  SetRealTime(problem.system, RealTimeMode::keepPace, 1);
  problem.system.realTime.StartRealTime();
  ASSERT_TRUE(problem.Run(2.5));
  EXPECT_NEAR(problem.system.realTime.GetRealTimeState().elapsed, 2.5, 1e-3);
}

TEST(RunMonitor, ThePerformanceFileOfARunAccountsForItsStepsAndKinks) {
  // Only the second state moves, and its slope has a kink at each of the sine's three zeros.
  int sign = 1;
  Problem problem({0, 0}, [&](const Point& p) {
    p.dy[0] = 0;
    // The argument t + 0.5 passes π, 2π and 3π at t = 2.64, 5.78 and 8.92. The next zero, at
    // 12.07, lies beyond the end of the run at 10.
    p.dy[1] = absdis(p.events, std::sin(p.t + 0.5), sign);
  });
  GlobalSystem& system = problem.system;
  const test::ScratchDirectory directory;
  SetRunFileNames(system.runFiles, directory.Path("run"));
  system.discLog.DISCLOG_SetParam(1);
  OpenPerfFile(system, 0, 10);
  ASSERT_TRUE(problem.Run(10));
  PrintRunStatistics(system);

  const int steps = system.controlledStepCounts[1];
  // Index 1 is the state that the file and the printout call 2. Up to ten successful steps may go
  // without being charged to it.
  EXPECT_GE(steps, system.statistics.GetSuccessfulStepCount() - 10);
  const std::string file = test::ReadFile(GetPerfFileName(system.runFiles));
  // The time field is 25 characters wide, as in 000001.00000000000000e+01 for t = 10.
  EXPECT_THAT(file, testing::ContainsRegex("</header>\nSC;[-+.e0-9]{25};2,1 \nSC;"));
  EXPECT_THAT(file, HasSubstr(platform::Format("2,%d \nDISC;000001.00000000000000e+01;TEST-1,3 ", steps)));
  EXPECT_THAT(file, EndsWith("\n</qelperf>\n"));
  EXPECT_THAT(problem.printed.output, HasSubstr(platform::Format("State  2 controlled step %5d times\n", steps)));
}

TEST(RunMonitor, LogsOnceInAThousandSteps) {
  TestRuntime runtime;
  GlobalSystem& system = runtime.system;
  const test::ScratchDirectory directory;
  SetRunFileNames(system.runFiles, directory.Path("run"));
  system.discLog.DISCLOG_SetParam(1);
  OpenPerfFile(system, 0, 1);
  // No solver runs here. Within 1500 rounds the step count is written at 1 and again at 1001, the
  // discontinuity count at 1000 alone.
  for (int step = 1; step <= 1500; ++step) {
    CountControlledStep(system, 1);
    system.discLog.CountDiscLogEntry(DisconMessageType::component, "STOP", 1);
    RunMonitor().AfterAcceptedStep(system, step);
  }
  EXPECT_THAT(test::ReadFile(GetPerfFileName(system.runFiles)), EndsWith("</header>\n"
                                                                         "SC;000000.00000000000000e+00;1,1 \n"
                                                                         "DISC;000000.00000000000000e+00;STOP-1,1000 \n"
                                                                         "SC;000000.00000000000000e+00;1,1001 \n"));
}

}  // namespace
}  // namespace qel
