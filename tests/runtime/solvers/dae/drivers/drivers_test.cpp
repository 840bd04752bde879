/*
 * Drives small implicit systems with known solutions through two DAE drivers, one that covers a
 * whole run in a single call and one that a co-simulation calls interval by interval, with both
 * the direct and the iterative solver. A Driven problem owns the unknowns and lends them to the
 * driver through its DaeProblem, so a test reads the results straight from y. Interval stepping
 * needs Init first, and t then carries the start of the next interval from call to call. Tests
 * compare end values with exact or tabulated solutions, and check recorded times, messages and
 * counters.
 */
#include <cmath>
#include <filesystem>

#include "runtime/core/slave.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/dae/daskr/daskr.hpp"
#include "runtime/solvers/dae/drivers/co_simulation.hpp"
#include "runtime/solvers/dae/drivers/solver_setup.hpp"
#include "runtime/solvers/dae/drivers/whole_run.hpp"
#include "tests/runtime/solvers/dae/implicit_problem.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::HasSubstr;
using testing::Pointwise;
using Times = std::vector<double>;

// The drivers are left to find the derivatives.
class Driven : public ImplicitProblem {
 public:
  // Zeroing yp discards the rates that came with the case, such as Robertson's -0.04 and 0.04, so
  // a test passes only if the driver finds them again.
  Driven(ImplicitCase equations, bool iterative, double tolerance = 1e-7) : ImplicitProblem(std::move(equations)) {
    std::ranges::fill(yp, 0.0);
    system.options.tolerance = tolerance;
    system.runFlags.SetIterativeSolver(iterative);
    StoreResults(directory);
  }

  void Init(double finalTime, double printInterval) {
    context.settings.SetFinalTime(finalTime);
    DIntegrateInit(system, problem, t, finalTime, printInterval);
  }

  // The old t becomes the start of the interval, and t moves to the end even if the driver fails
  // or stops early. After StepTo(0.5), StepTo(1) covers 0.5 to 1. A test that goes back in time
  // must reset t itself.
  bool StepTo(double end, IntervalStart start = IntervalStart::continued) {
    return DIntegrateStep(system, problem, std::exchange(t, end), end, start);
  }

  // Starts at 0 whatever t holds, and leaves t as it is. Mind the order of the tolerances: they
  // are fetched as absolute, relative and handed over as relative, absolute.
  bool WholeRun(double end, double printInterval) {
    std::vector<double> absolute(y.size()), relative(y.size());
    context.settings.GetStateTolerances(system.options, absolute, relative);
    context.settings.SetCommunicationInterval(printInterval);
    return DIntegrate(system, problem, 0, end, {relative, absolute});
  }

  // The search for starting values writes records of its own.
  Times TimesAfterStart() const {
    Times times = RecordedTimes();
    // Removes however many records lie at exactly 0, but insists on at least one, so a run that
    // starts elsewhere can't use this.
    EXPECT_GT(std::erase(times, 0), 0);
    return times;
  }

  test::ScratchDirectory directory;
  DaeProblem problem{.stateCount = system.explicitStateCount, .y = y, .yp = yp, .algebraic = algebraic};
  double t = 0;
};

// x' = u - x, with an algebraic copy of x and the integral of that.
ImplicitCase Lag(std::function<double(const ImplicitPoint&)> input = [](auto&) { return 0.0; }) {
  // With no input the solution is y[0] = exp(-t), y[1] = 1 - exp(-t) and y[2] = y[0]. The starting
  // y[2] = 0 contradicts x = 1, so the search for starting values has to raise it to 1 first.
  return {{1, 0, 0},
          {0, 0, 0},
          [input](const ImplicitPoint& p) {
            p.r[0] = input(p) - p.y[0] - p.yp[0];
            p.r[1] = p.y[2] - p.yp[1];
            p.r[2] = p.y[0] - p.y[2];
          },
          1};
}

// The last two both go through DIntegrateStep and differ in the IntervalStart passed with the
// intervals.
enum class Driver { wholeRun, continued, restarted };

class EveryDriver : public testing::TestWithParam<std::tuple<Driver, bool>> {
 protected:
  const Driver driver = std::get<0>(GetParam());
  const bool iterative = std::get<1>(GetParam());

  // The communication points of a co-simulation are the print times.
  bool RunTo(Driven& run, double end, int intervals) const {
    if (driver == Driver::wholeRun) return run.WholeRun(end, end / intervals);
    run.Init(end, end / intervals);
    const IntervalStart start = driver == Driver::restarted ? IntervalStart::consistent : IntervalStart::continued;
    for (int k = 1; k <= intervals; ++k) {
      // Multiplying before dividing makes the last interval land on the end itself: 40 in 4
      // intervals gives 10, 20, 30 and 40.
      if (!run.StepTo(end * k / intervals, start)) return false;
    }
    return true;
  }
};

INSTANTIATE_TEST_SUITE_P(DaeDrivers, EveryDriver,
                         testing::Combine(testing::Values(Driver::wholeRun, Driver::continued, Driver::restarted),
                                          testing::Bool()));

TEST_P(EveryDriver, SolvesRobertson) {
  Driven run(Robertson(), iterative, 1e-8);
  ASSERT_TRUE(RunTo(run, 40, 4)) << run.printed.errors;
  // The ratio is compared because y[1] is about 9e-6 at the end, and an absolute bound of 1e-4
  // would accept even zero for it.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(run.y[i] / robertsonAt40[i], 1, 1e-4);
  EXPECT_THAT(run.TimesAfterStart(), Pointwise(DoubleNear(1e-12), Times{10, 20, 30, 40}));
  EXPECT_LE(run.system.statistics.GetSuccessfulStepCount(), 400);
  EXPECT_FALSE(run.system.statistics.adamsActive);
  EXPECT_EQ(run.printed.errors, "");
}

TEST_P(EveryDriver, SolvesThePendulum) {
  Driven run(Pendulum(), iterative);
  // A wrong force on purpose. At rest in the horizontal position the last equation gives 0, and
  // the driver must correct the 3 before it integrates.
  run.y[4] = 3;
  ASSERT_TRUE(RunTo(run, 1, 2)) << run.printed.errors;
  EXPECT_NEAR(run.y[0], pendulumXAt1, 2e-4);
  EXPECT_NEAR(run.y[1], pendulumYAt1, 2e-4);
  EXPECT_NEAR(run.y[4], pendulumForceAt1, 2e-4);
  EXPECT_LE(run.system.statistics.GetSuccessfulStepCount(), 300);
}

TEST_P(EveryDriver, RecordsBothSidesOfEachLanding) {
  Driven run(BouncingBall(), iterative);
  run.problem.printAtDiscontinuities = true;
  ASSERT_TRUE(RunTo(run, 2, 1)) << run.printed.errors;
  const auto& at = ballLandings;
  // The ball falls for sqrt(2 / 9.81) = 0.4515 s, and the later flights last 0.7224 s and 0.5780
  // s. A fourth landing would come at about 2.21, after the end, so three landings give six
  // records, and the final time adds one.
  EXPECT_THAT(run.TimesAfterStart(), Pointwise(DoubleNear(1e-5), Times{at[0], at[0], at[1], at[1], at[2], at[2], 2}));
  EXPECT_EQ(run.system.statistics.discontinuities, 3);
  EXPECT_THAT(run.printed.output, HasSubstr("TEST"));
}

TEST_P(EveryDriver, EndsOnTimeAmongAComponentsSamples) {
  int samples = 0;
  Driven run(Lag([&](const ImplicitPoint& p) {
               // When the sample at samples * 1e-3 is due, the next one is requested in the same
               // evaluation. Multiplying the count keeps rounding errors from adding up. Samples
               // start at time 0, so the count at the end is 1000 or one off, depending on whether
               // the sample at 1 itself is taken.
               if (RequestTimeEvent(p.system, samples * 1e-3)) RequestTimeEvent(p.system, ++samples * 1e-3);
               return 0.0;
             }),
             iterative);
  ASSERT_TRUE(RunTo(run, 1, 4));
  EXPECT_NEAR(samples, 1000, 1);
  EXPECT_NEAR(run.y[0], std::exp(-1), 1e-5);
  EXPECT_THAT(run.TimesAfterStart(), Pointwise(DoubleNear(1e-12), Times{0.25, 0.5, 0.75, 1}));
}

TEST_P(EveryDriver, GoesOnPastTheSolversStepBudget) {
  Driven run(Lag(), iterative);
  // This cap forces at least 1000 steps in the single interval, so the driver has to keep calling
  // the solver until the end is reached.
  run.problem.maxStep = 1e-3;
  ASSERT_TRUE(RunTo(run, 1, 1));
  EXPECT_NEAR(run.y[1], 1 - std::exp(-1), 1e-6);
  EXPECT_EQ(run.system.statistics.driverMaxStep, 1e-3);
}

TEST_P(EveryDriver, ReportsAFailureOfTheSolver) {
  // No step past 0.3 can succeed, however small, so the solver must give up in the middle of the
  // interval.
  Driven run(Lag([](const ImplicitPoint& p) { return p.t > 0.3 ? NAN : 0; }), iterative);
  EXPECT_FALSE(RunTo(run, 1, 1));
  EXPECT_THAT(run.printed.errors, HasSubstr(iterative ? "DASKR" : "DASSL"));
  EXPECT_THAT(run.printed.errors, testing::EndsWith("Did not complete the solution\n"));
}

TEST_P(EveryDriver, WarnsOfAStabilisingRunThatFindsNoRest) {
  // The input cancels -x and leaves x' = 1 + x * x, which has no real zero and hence no
  // equilibrium. The driver still returns true, and nothing is recorded after the start.
  Driven run(Lag([](const ImplicitPoint& p) { return p.y[0] + 1 + p.y[0] * p.y[0]; }), iterative);
  SetRunType(run.system, RunType::stabilizing);
  EXPECT_TRUE(RunTo(run, 1, 1));
  EXPECT_THAT(run.printed.errors, HasSubstr("run may have been unsuccessful.\nExamine results carefully!\n"));
  EXPECT_EQ(run.RecordedTimes(), Times{0});
}

TEST_P(EveryDriver, WritesTheLinearModelOfAStabilisedStart) {
  Driven run(Lag(), iterative);
  SetRunType(run.system, RunType::stabilizing);
  LASpecification& specification = GetLASpecification(run.system);
  // The model is due at time 0, where the stabilised x has already moved from 1 to its rest at 0.
  specification = {.stateCount = 2, .implicitCount = 1, .times = {0}, .firstUse = 0, .scheduled = true};
  EXPECT_TRUE(RunTo(run, 1, 1));
  EXPECT_NEAR(run.y[0], 0, 1e-6);
  EXPECT_TRUE(std::filesystem::exists(run.directory.Path("run.jac0")));
}

TEST(DaeCoSimulation, RestartsAfterASwitchAtTheEndOfAnInterval) {
  for (const bool iterative : {false, true}) {
    // The switch needs t strictly above 0.5, so an interval that ends on 0.5 leaves it to the next
    // one, while the next larger double is already past it.
    for (const double end : {0.5, std::nextafter(0.5, 1)}) {
      double input = 0;
      Driven run(Lag([&](const ImplicitPoint& p) {
                   // The input may change in a free evaluation alone. Until it does, the time 0.5
                   // goes on being reported as a discontinuity.
                   if (p.events.IsFree()) p.system.context.changes.UpdateIfChanged(input, p.t > 0.5 ? 1.0 : 0.0);
                   if (input == 0) p.events.ReportTimeDiscon(0.5);
                   return input;
                 }),
                 iterative);
      run.Init(1, 10);
      ASSERT_TRUE(run.StepTo(end) && run.StepTo(1)) << run.printed.errors;
      // From exp(-0.5) = 0.6065 the state rises towards 1 for half a second: 1 - 0.3935 * 0.6065 =
      // 0.7613. The switch must count once, neither lost nor repeated at the boundary.
      EXPECT_NEAR(run.y[0], 1 + (std::exp(-0.5) - 1) * std::exp(-0.5), 1e-5);
      EXPECT_EQ(run.system.statistics.discontinuities, 1);
    }
  }
}

TEST(DaeCoSimulation, EndsAtTheFinalTimeOrOnRequest) {
  Driven run(Lag(), false);
  // Before Init the setter has no effect, the getter gives 1e-30, and a step fails.
  SetDIntegrateNextOutputTime(run.system, 5);
  EXPECT_EQ(GetDIntegrateNextOutputTime(run.system), 1e-30);
  EXPECT_FALSE(run.StepTo(0));
  run.Init(9, 0.4);
  // Replaces the final time 9 given to Init.
  SetDIntegrateFinalTime(run.system, 1);

  run.system.stopRequested = true;
  // Called directly so that run.t stays 0 for the steps below. A requested stop counts as success
  // and leaves y at its starting value.
  EXPECT_TRUE(DIntegrateStep(run.system, run.problem, 0, 3, IntervalStart::continued));
  EXPECT_EQ(run.y[0], 1);
  run.system.stopRequested = false;
  // The first interval crosses the final time and ends there, and the second begins beyond it and
  // changes nothing. That is why y is exp(-1), and why 1 has a record although it is no multiple
  // of 0.4.
  EXPECT_TRUE(run.StepTo(3) && run.StepTo(4));
  EXPECT_NEAR(run.y[0], std::exp(-1), 1e-5);
  EXPECT_THAT(run.TimesAfterStart(), Pointwise(DoubleNear(1e-12), Times{0.4, 0.8, 1}));
}

TEST(DaeCoSimulation, RecordsTheEndOfAnIntervalOnlyWithTheDiscontinuities) {
  for (const bool withDiscontinuities : {false, true}) {
    Driven run(Lag(), true);
    run.problem.printAtDiscontinuities = withDiscontinuities;
    run.Init(1, 0.4);
    ASSERT_TRUE(run.StepTo(0.5));
    // 0.5 is not a print time for an interval of 0.4, so its record depends on the flag alone.
    EXPECT_THAT(run.TimesAfterStart(),
                Pointwise(DoubleNear(1e-12), withDiscontinuities ? Times{0.4, 0.5} : Times{0.4}));
  }
}

TEST(DaeCoSimulation, RepeatsAnIntervalFromASnapshot) {
  Driven run(Lag(), true);
  run.system.states = run.y;
  // The solver now works on the system's states, so restoring the snapshot also puts back the
  // unknowns it continues from.
  run.problem.y = run.system.states;
  run.Init(2, 0.3);
  ASSERT_TRUE(run.StepTo(0.5));
  SaveDasslSnapshot(run.system, 0.5);
  ASSERT_TRUE(run.StepTo(1.5));
  RestoreDasslSnapshot(run.system);
  // StepTo had already moved t to 1.5, and the snapshot knows nothing of that field.
  run.t = run.system.time;
  // The output time goes back too. At 0.5 the record at 0.3 was done and 0.6 was next.
  EXPECT_NEAR(GetDIntegrateNextOutputTime(run.system), 0.6, 1e-12);
  ASSERT_TRUE(run.StepTo(1)) << run.printed.errors;
  EXPECT_NEAR(run.system.states[0], std::exp(-1), 1e-5);
}

TEST(DaeCoSimulation, ServesAMastersSnapshotAndStopsAtItsDiscontinuity) {
  Driven run(BouncingBall(), false);
  run.Init(2, 0.3);
  ASSERT_TRUE(run.StepTo(0.1));
  run.context.Get<SlaveState>().running = true;
  run.context.switches.RequestSnapshot();
  run.context.runMode.SetRunMode(2);
  run.context.runMode.SetRunModeStop(0);
  // The interval ends early, at the landing near 0.45, and still succeeds. The snapshot has the
  // time 0.1 because it is taken before the interval advances.
  ASSERT_TRUE(run.StepTo(2));
  EXPECT_EQ(CreateStateSnapshot(run.system).time, 0.1);
  EXPECT_FALSE(run.context.switches.IsSnapshotRequested());
  EXPECT_EQ(run.system.statistics.discontinuities, 1);
  // The impact speed 9.81 * 0.4515 = 4.43 times 0.8 gives 3.54 upwards, so the driver stops with
  // the state after the jump, not before it.
  EXPECT_NEAR(run.y[1], 0.8 * 9.81 * ballLandings[0], 1e-4);
}

// Where the co-simulation driver meets its host.

// Whether the model is told where the interval ends, and what it then reports there.
enum class End { unreported, kink, smooth };

class EveryIntervalEnd : public testing::TestWithParam<std::tuple<End, IntervalStart, bool>> {
 protected:
  const End kind = std::get<0>(GetParam());
  const IntervalStart start = std::get<1>(GetParam());
  const bool iterative = std::get<2>(GetParam());

  bool StepTo(Driven& run, double end) const {
    // 1e30 lies beyond the end of every interval used here, so in that case the model gets no hint
    // of where the interval stops.
    run.system.targetTime = kind == End::unreported ? 1e30 : end;
    run.system.discontinuity.SetStepEndIsDiscon(kind == End::kink);
    return run.StepTo(end, start);
  }
};

INSTANTIATE_TEST_SUITE_P(DaeCoSimulation, EveryIntervalEnd,
                         testing::Combine(testing::Values(End::unreported, End::kink, End::smooth),
                                          testing::Values(IntervalStart::continued, IntervalStart::consistent),
                                          testing::Bool()));

TEST_P(EveryIntervalEnd, LeavesTheModelsVariablesAtThatTime) {
  for (const bool minimal : {false, true}) {
    for (const bool restartOutput : {false, true}) {
      Driven run(Lag(), iterative);
      run.problem.minimalDisconHandling = minimal;
      run.problem.printAtDiscontinuities = restartOutput;
      // A record at 0.4999 and a linearisation at 0.6999 fall 1e-4 before the interval ends 0.5
      // and 0.7. If the variables were left from the record, x would be off by 6e-5, far more than
      // the 2e-6 allowed.
      run.Init(2, 0.4999);
      GetLASpecification(run.system) = {.stateCount = 2, .implicitCount = 1, .times = {0.6999}, .scheduled = true};
      NextLATime(run.system, 0);
      for (const double end : {0.5, 0.7, 1.5}) {
        ASSERT_TRUE(StepTo(run, end)) << run.printed.errors;
        EXPECT_NEAR(run.y[0], std::exp(-end), 2e-6) << end;
        EXPECT_THAT(run.system.variables, testing::ElementsAreArray(run.y)) << end;
      }
    }
  }
}

TEST_P(EveryIntervalEnd, LetsAChangedParameterActAtOnce) {
  double parameter = 0;
  Driven run(Lag([&](const ImplicitPoint& p) {
               // Ends a run that restarts forever, so that a failure shows up as a wrong result
               // instead of a hanging test.
               p.system.stopRequested = p.system.statistics.discontinuities > 100;
               return parameter;
             }),
             iterative);
  run.Init(2, 1);
  ASSERT_TRUE(StepTo(run, 0.5));
  parameter = 1;
  // The parameter changes between two calls, where the solver cannot see it. Its history still
  // describes x' = -0.61, while the new slope is 0.39.
  run.system.discontinuity.SetParamChangeDiscon();
  ASSERT_TRUE(StepTo(run, 1)) << run.printed.errors;
  EXPECT_NEAR(run.y[0], 1 + (std::exp(-0.5) - 1) * std::exp(-0.5), 2e-6);
}

TEST_P(EveryIntervalEnd, HasItsRecordInThatIntervalAndNeverAgain) {
  // Sums such as 3 + 0.1 * i are rounded differently from the print times, so a record due at an
  // interval's end could slip into the next interval or appear twice.
  for (const double first : {0, 3, -1}) {
    for (const int recordsPerInterval : {1, 10}) {
      Driven run(Lag(), iterative);
      run.t = first;
      run.Init(first + 0.1 * 8, 0.1 / recordsPerInterval);
      const auto atStart = std::ssize(run.RecordedTimes());
      for (int i = 1; i <= 8; ++i) {
        ASSERT_TRUE(StepTo(run, first + 0.1 * i)) << run.printed.errors;
        ASSERT_EQ(std::ssize(run.RecordedTimes()) - atStart, i * recordsPerInterval) << "from " << first;
      }
    }
  }
}

TEST_P(EveryIntervalEnd, HasOneRecordAtTheFinalTimeOfALongRun) {
  // 1.0 / 3000 has no exact binary form, so an error that grows with the number of records could
  // lose the last one or add another just before the end.
  for (const int records : {1000, 3000}) {
    Driven run(Lag(), iterative);
    run.Init(1, 1.0 / records);
    ASSERT_TRUE(StepTo(run, 1));
    EXPECT_EQ(run.TimesAfterStart().size(), records);
  }
}

TEST_P(EveryIntervalEnd, DoesNotHideChatterInAShortInterval) {
  int sign = 0;
  Driven run(Lag([&](const ImplicitPoint& p) {
               p.system.stopRequested = p.system.statistics.discontinuities > 100;
               // The y[0] terms cancel and leave x' = -1e-6 * sign. The state is pushed back to
               // zero from both sides, so the sign flips without end.
               return p.y[0] - 1e-6 * p.events.LockDiscreteValue(p.y[0] > 0 ? 1 : -1, sign);
             }),
             iterative);
  run.y[0] = 0;
  run.Init(1, 1);
  EXPECT_THAT(run.FatalMessageOf([&] { StepTo(run, 1e-6); }), HasSubstr("20 consecutive restarts"));
}

TEST_P(EveryIntervalEnd, TakesAKinkInEachOfManyShortIntervalsForNoChatter) {
  int stair = 0;
  Driven run(Lag([&](const ImplicitPoint& p) {
               // Rounding to the nearest whole number puts one switch in the middle of each
               // interval, the first at 0.5e-6. Fifty in a row exceed the 20 restarts that count
               // as chatter, but here time advances between them.
               return p.y[0] + 1e-9 * p.events.LockDiscreteValue(static_cast<int>(p.t * 1e6 + 0.5), stair);
             }),
             iterative);
  run.Init(1, 1);
  for (int i = 1; i <= 50; ++i) ASSERT_TRUE(StepTo(run, i * 1e-6));
  EXPECT_EQ(stair, 50);
}

TEST(DaeWholeRun, PutsItsLastRecordAtTheEnd) {
  // A regular record at 0.2 would lie only 5e-6 before the end, and the end takes its place. A run
  // shorter than the print interval still gets one record.
  for (const auto& [end, times] : {std::pair{0.200005, Times{0.1, 0.200005}}, {0.05, Times{0.05}}}) {
    Driven run(Lag(), false);
    ASSERT_TRUE(run.WholeRun(end, 0.1));
    EXPECT_THAT(run.TimesAfterStart(), Pointwise(DoubleNear(1e-12), times));
    EXPECT_NEAR(run.y[0], std::exp(-end), 1e-5);
  }
}

TEST(DaeWholeRun, TakesTheDirectMethodForTwoUnknowns) {
  Driven run({{1, 0}, {0, 0}, [](const ImplicitPoint& p) { p.r[0] = -p.y[1] - p.yp[0], p.r[1] = p.y[0] - p.y[1]; }, 1},
             true);
  ASSERT_TRUE(run.WholeRun(1, 1));
  EXPECT_THAT(run.printed.errors, HasSubstr("An automatic switch to direct algorithm"));
  EXPECT_FALSE(run.system.runFlags.UseIterativeSolver());

  // A second run of the system adds to the counts of the first.
  const auto steps = run.system.statistics.GetSuccessfulStepCount();
  ASSERT_TRUE(run.WholeRun(1e-3, 1));
  EXPECT_GT(run.system.statistics.GetSuccessfulStepCount(), steps);
}

TEST(DaeSolverSetup, GivesTheLengthsAndControlsThatTheSolverAccepts) {
  for (const int order : {1, 5}) {
    ImplicitProblem pendulum(Pendulum());
    RunFlags& flags = pendulum.system.runFlags;
    flags.daeMaxOrder = order;
    std::array<int, 20> info{};
    const DaskrOptions options{{info}};
    IluParameters ilu;
    const WorkLengths lengths = SetupDaeSolverInfo(flags, ilu, options, 5);
    std::vector<double> rwork(lengths.real);
    std::vector<int> iwork(lengths.integer);
    const DaskrWork work(rwork, iwork);
    // options views info, so these assignments reach the array although options is const. They
    // must precede PrepareFirstCall, which reads the array.
    options.initialValues = options.hasInitialControls = 1;
    SetupDaeSolverWork(flags, ilu, work, options, pendulum.algebraic, 5, 4);

    ASSERT_TRUE(PrepareFirstCall(options, work, pendulum.y, 0, ilu));
    // The lengths computed for the allocation must equal those the solver works out itself, for
    // order 1 as well as 5.
    EXPECT_EQ(work.neededReals, lengths.real);
    EXPECT_EQ(work.neededIntegers, lengths.integer);
    EXPECT_EQ(work.maxOrder, order);
    // One entry per unknown: 1 for the four differential ones and -1 for the algebraic force.
    EXPECT_THAT(std::span(iwork).subspan(40, 5), testing::ElementsAre(1, 1, 1, 1, -1));
    EXPECT_EQ(options.krylov, 0);
    EXPECT_EQ(DSPSETUP(5, {85, 161}, ilu).error, 0);
  }
}

}  // namespace
}  // namespace qel
