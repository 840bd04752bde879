// Where the variable-step driver meets its host: the ends of intervals, records, snapshots and the kinds of run.

#include <cmath>

#include "runtime/core/slave.hpp"
#include "runtime/core/state_status.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/ode/lsoda.hpp"
#include "tests/runtime/solvers/problem_fixture.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pointwise;
using Vector = std::vector<double>;

// Replaces the whole specification, so anything set in it earlier is lost.
void ScheduleLinearisation(GlobalSystem& system, double time) {
  GetLASpecification(system) = {.times = {time}, .scheduled = true};
  NextLATime(system, 0);
}

// The slope of the second state is max(t - 0.29, 0), so the state itself is ramp squared over 2: 0
// at 0.1, 5e-5 at 0.3 and 0.73205 at 1.5. The switch lies only 0.01 before the end of the second
// interval.
TEST(Intervals, EndWhereTheyAreAskedToUnderMinimalHandling) {
  for (const bool inputsChange : {true, false}) {
    int rising = 0;
    Problem problem({1, 0}, [&](const Point& p) {
      Decay(p);
      p.dy[1] = p.events.LockDiscreteValue(p.t > 0.29, rising) * (p.t - 0.29);
    });
    problem.system.options.minDiscontinuityHandling = 1;
    problem.system.inputsChanged = inputsChange;
    problem.Start();
    for (const double end : {0.1, 0.3, 1.5}) {
      ASSERT_TRUE(problem.StepTo(end));
      const double ramp = std::max(end - 0.29, 0.0);
      EXPECT_THAT(problem.system.variables, Pointwise(DoubleNear(2e-6), {std::exp(-end), ramp * ramp / 2})) << end;
    }
  }
}

// With slope 1 the state reaches 0.5 at time 0.5, and slope 3 over the remaining 99.5 takes it to
// 299. A change that took effect even slightly late would miss that by more than 1e-9.
TEST(Intervals, AChangeAfterASmoothEndActsAtOnce) {
  for (const bool byInput : {true, false}) {
    double parameter = 1;
    Problem problem({0}, [&](const Point& p) { p.dy[0] = parameter + p.system.inputs[0]; });
    GlobalSystem& system = problem.system;
    system.inputs = {0};
    system.inputsChanged = false;
    problem.Start();
    ASSERT_TRUE(problem.StepTo(0.5));
    (byInput ? system.inputs[0] : parameter) += 2;
    // The solver can't see a captured variable change, so this one has to be announced. The input
    // changes without notice, while inputsChanged is still false.
    if (!byInput) system.discontinuity.SetParamChangeDiscon();
    ASSERT_TRUE(problem.StepTo(100));
    EXPECT_NEAR(system.states[0], 0.5 + 3 * 99.5, 1e-9);
  }
}

TEST(Intervals, EveryStepFinalRestartsAlthoughTheInputsStayTheSame) {
  Problem problem({1}, Decay);
  problem.system.inputsChanged = false;
  SetEveryStepFinal(problem.context);
  problem.Start();
  for (const double end : {1, 2, 3}) ASSERT_TRUE(problem.StepTo(end));
  EXPECT_EQ(problem.system.statistics.discontinuities, 3u);
}

TEST(Intervals, ChatterIsFatalEvenWhereEveryStepPassesTheEnd) {
  int sign = 0;
  Problem problem({0}, [&](const Point& p) {
    // The slope points back to 0 from both sides: above it the state falls, at or below it the
    // state rises, so each switch brings on the next.
    p.dy[0] = -1e-6 * p.events.LockDiscreteValue(p.y[0] > 0 ? 1 : -1, sign);
    // Ends the run if the expected fatal error doesn't come.
    p.system.stopRequested = p.system.statistics.discontinuities > 100;
  });
  EXPECT_THAT(problem.FatalMessageOf([&] { problem.Run(1e-6); }), HasSubstr("20 consecutive restarts"));
}

// A heavily damped body that is pushed on by next to nothing, far from the origin. Its speed never turns negative.
TEST(Intervals, AStiffCreepBelowRoundingIsNoChatter) {
  // The speed settles at 1e-12 / 1e4 = 1e-16 with a time constant of 1e-4. Over 0.05 the position
  // would gain about 5e-18, far less than the spacing of doubles near 270, which is about 6e-14.
  Problem problem({0, 270}, [](const Point& p) {
    p.events.ReportDisconChange(p.y[0] < 0);
    if (p.events.IsFree()) p.y[0] = std::max(p.y[0], 0.0);
    p.dy[0] = 1e-12 - 1e4 * p.y[0];
    p.dy[1] = p.y[0];
  });
  ASSERT_TRUE(problem.Run(0.05));
  EXPECT_NEAR(problem.system.states[0], 0, 1e-12);
}

TEST(Intervals, AKinkInEachOfManyShortOnesIsNoChatter) {
  int stair = 0;
  Problem problem({0}, [&](const Point& p) {
    // Adding 0.5 before the cut puts the jumps at 0.5e-6, 1.5e-6 and so on, one in the middle of
    // each interval. That makes 50 in all, more than the 20 consecutive restarts that count as
    // chatter.
    p.dy[0] = 1e-9 * p.events.LockDiscreteValue(static_cast<int>(p.t * 1e6 + 0.5), stair);
  });
  problem.Start();
  for (int i = 1; i <= 50; ++i) ASSERT_TRUE(problem.StepTo(i * 1e-6));
  EXPECT_EQ(stair, 50);
}

TEST(Intervals, RestartFromALargeStateUnderAnAbsoluteErrorTest) {
  Problem problem({1e5}, Decay);
  problem.system.options.errorTestType = ErrorTestType::absolute;
  problem.Start();
  for (const double end : {0.1, 0.2}) ASSERT_TRUE(problem.StepTo(end)) << problem.printed.errors;
  EXPECT_NEAR(problem.system.states[0], 1e5 * std::exp(-0.2), 2e-6);
}

TEST(Records, AreWrittenOnBothSidesOfADiscontinuityIfAskedFor) {
  const test::ScratchDirectory directory;
  int slope = 0;
  Problem problem({0}, [&](const Point& p) { p.dy[0] = p.events.LockDiscreteValue(p.t > 0.3 ? 2 : 1, slope); });
  GlobalSystem& system = problem.system;
  system.options.restartOutput = 1;
  system.options.restartMessage = 0;
  problem.StoreResults(directory);
  // The state is 0.6999998 at this time, 2e-7 short of the final 0.3 + 2 * 0.2 = 0.7. The last
  // check, to 1e-12, can therefore tell the two points apart.
  ScheduleLinearisation(system, 0.4999999);
  ASSERT_TRUE(problem.Run(0.5));
  EXPECT_THAT(problem.RecordedTimes(), ElementsAre(0, 0, 0.3, std::nextafter(0.3, 1), 0.5));
  EXPECT_THAT(problem.printed.output, HasSubstr("TEST instance 1 discontinuity at Time = 0.3\n"));
  // The linearisation came after the last record, and must not leave its point behind.
  EXPECT_NEAR(system.variables[0], 0.7, 1e-12);
}

TEST(Records, AndLinearisationsInsideTheStepOfASmoothChangeAreKept) {
  const test::ScratchDirectory directory;
  bool beyond = false;
  Problem problem({0}, [&](const Point& p) {
    // The flag follows the time only in a free evaluation, so the mismatch reported below persists
    // through the others until then.
    if (p.events.IsFree()) beyond = p.t > 0.105;
    p.events.ReportDisconChangeSmooth(beyond != (p.t > 0.105), true);
    p.dy[0] = 2 * p.t;
  });
  problem.system.options.printInterval = 1e-3;
  problem.system.options.finalTime = 0.5;
  problem.StoreResults(directory);
  // This is both the switching time and a print time, so record, linearisation and event meet at
  // one point.
  ScheduleLinearisation(problem.system, 0.105);
  ASSERT_TRUE(problem.Run(0.5));
  EXPECT_EQ(problem.system.statistics.discontinuities, 2u);
  EXPECT_NEAR(problem.system.states[0], 0.25, 1e-8);

  Vector grid;
  for (int i = 0; i <= 500; ++i) grid.push_back(i * 1e-3);
  EXPECT_THAT(problem.RecordedTimes(), Pointwise(DoubleNear(1e-12), grid));
  const std::string file = test::ReadFile(directory.Path("run.jac0"));
  EXPECT_NEAR(std::stod(file.substr(file.rfind(' '))), 0.105 * 0.105, 1e-8);
}

TEST(Records, OneAtTheEndOfAnIntervalIsWrittenInThatIntervalAndNeverAgain) {
  for (const double start : {0, 3, -1}) {
    for (const int recordsPerInterval : {1, 10}) {
      const test::ScratchDirectory directory;
      Problem problem({1}, Decay);
      problem.system.options.printInterval = 0.1 / recordsPerInterval;
      problem.StoreResults(directory);
      problem.Start(start);
      for (int i = 1; i <= 8; ++i) {
        ASSERT_TRUE(problem.StepTo(start + 0.1 * i));
        // Counting after each interval catches a record that slips into the next one. Ends such as
        // 0.1 * 3 = 0.30000000000000004 are not exact, yet with 10 records per interval the count
        // there must be 31.
        ASSERT_EQ(std::ssize(problem.RecordedTimes()), 1 + i * recordsPerInterval) << "from " << start;
      }
    }
  }
}

TEST(Records, APrintTimeWithinRoundingOfARestartIsWrittenOnce) {
  const test::ScratchDirectory directory;
  Problem problem({1}, Decay);
  problem.StoreResults(directory);
  ASSERT_TRUE(problem.Run(0.75));
  const double printTime = std::nextafter(0.75, 1);
  // Moves the next record to the first double after the restart. The one after that is due a print
  // interval later, at 1.75, so none is written at 1.
  SetIntegrateNextOutputTime(problem.system, printTime);
  ASSERT_TRUE(problem.StepTo(1));
  EXPECT_THAT(problem.RecordedTimes(), ElementsAre(0, printTime));
  EXPECT_NEAR(GetIntegrateNextOutputTime(problem.system), 1.75, 1e-12);
}

TEST(Records, ThoseBeforeASampleAreWrittenBeforeItIsTaken) {
  const test::ScratchDirectory directory;
  int samples = 0;
  Vector seen;
  Problem problem({0}, [&](const Point& p) {
    // Once the pending sample is due it is counted, and the call below asks for the next one.
    // Samples fall at 0, 0.47 and 0.94, so the records at 0, 0.2 and 0.4 see a count of 1, those
    // at 0.6 and 0.8 see 2, and those at 1 and 1.2 see 3.
    if (RequestTimeEvent(p.system, 0.47 * samples)) ++samples;
    RequestTimeEvent(p.system, 0.47 * samples);
    if (p.system.runFlags.IsInOutput()) seen.push_back(samples);
    p.dy[0] = 0;
  });
  problem.system.options.printInterval = 0.2;
  problem.StoreResults(directory);
  ASSERT_TRUE(problem.Run(1.3));
  EXPECT_THAT(seen, ElementsAre(1, 1, 1, 2, 2, 3, 3));
}

TEST(Snapshots, ASlaveThatIsSetBackRepeatsItsRunAndItsRecords) {
  const test::ScratchDirectory directory;
  Problem problem({1}, Decay);
  GlobalSystem& system = problem.system;
  system.inputsChanged = false;
  system.options.printInterval = 0.4;
  problem.context.Get<SlaveState>().running = true;
  problem.StoreResults(directory);
  ASSERT_TRUE(problem.Run(1));

  problem.context.switches.RequestSnapshot();
  ASSERT_TRUE(problem.StepTo(1.7));
  // The records at 1.2 and 1.6 must be dropped here, or the repeat would write them twice. The
  // restore must also set back system.time, because StepTo takes the start of the next step from
  // it.
  DiscardSlaveResults(system);
  RestoreLsodaSnapshot(system);
  EXPECT_EQ(system.time, 1);
  ASSERT_TRUE(problem.StepTo(2.1));
  FlushSlaveResults(system);
  EXPECT_NEAR(system.states[0], std::exp(-2.1), 1e-6);
  EXPECT_THAT(problem.RecordedTimes(), Pointwise(DoubleNear(1e-12), Vector{0, 0.4, 0.8, 1.2, 1.6, 2}));
}

TEST(Stabilising, IsFollowedByItsRecordItsLinearisationAndTheDynamicRun) {
  const test::ScratchDirectory directory;
  Problem problem({1, 8}, [](const Point& p) {
    p.dy[0] = p.y[1] - p.y[0] * p.y[0] * p.y[0];
    p.dy[1] = 1;
  });
  GlobalSystem& system = problem.system;
  SetRunType(system, RunType::stabilizing | RunType::dynamic);
  // Holds the second state at 8. Its derivative is 1 everywhere, so it has no steady value of its
  // own. The first state then settles where its cube is 8, at 2.
  SetLockedStates(system, std::vector{0, 1});
  problem.StoreResults(directory);
  ScheduleLinearisation(system, 0);
  problem.Start();
  EXPECT_THAT(system.states, Pointwise(DoubleNear(1e-6), {2, 8}));
  EXPECT_THAT(system.derivatives, Pointwise(DoubleNear(1e-5), {0, 1}));
  EXPECT_THAT(problem.RecordedTimes(), ElementsAre(0));
  EXPECT_THAT(test::ReadFile(directory.Path("run.jac0")), HasSubstr("8.00000000000000e+00\n"));

  ASSERT_TRUE(problem.StepTo(0.5));
  EXPECT_NEAR(system.states[1], 8.5, 1e-9);
}

}  // namespace
}  // namespace qel
