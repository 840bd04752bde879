/*
 * Checks how the runtime finds a point to start from, by two routes. The first looks for the
 * equilibrium of an explicit system: constructing a Stabilised runs the whole search, so a test
 * can inspect states and messages at once and then step on. The second calls myaini on an implicit
 * system, keeps the differential unknowns and solves for derivatives and algebraic unknowns. Most
 * equations are small enough to solve by hand, and the expected values come from that. Locks,
 * discontinuities, singular Jacobians and systems without any rest cover the harder paths.
 */
#include "runtime/solvers/dae/starting_values.hpp"

#include <cmath>

#include "runtime/core/state_status.hpp"
#include "runtime/linalg/solver_switches.hpp"
#include "runtime/solvers/sparse_mode.hpp"
#include "tests/runtime/solvers/dae/implicit_problem.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::HasSubstr;
using testing::Pointwise;

// Through the driver of explicit systems, as a unit does it.
struct Stabilised : Problem {
  // Everything has to be set before Start, which performs the search. In locked, a 1 holds the
  // state at that index, and an empty list is passed where no state is locked. The names written
  // to run.state are the ones that the messages quote, so the first state appears as "first".
  Stabilised(const std::vector<double>& start, RightSide rightSide, const std::vector<int>& locked = {},
             int options = 0, int sparse = 0)
      : Problem(start, std::move(rightSide)) {
    SetRunType(system, RunType::stabilizing | RunType::dynamic);
    SetLockedStates(system, locked);
    SetSparseMode(context, sparse);
    system.options.stabilisingOptions = options;
    SetRunFileNames(system.runFiles, directory.Path("run"));
    directory.Write("run.state", "first\nsecond\nthird\nfourth\n");
    Start();
  }

  test::ScratchDirectory directory;
};

void Cubic(const Point& p) { p.dy[0] = 2 - std::pow(p.y[0], 3); }

// Two masses on springs and dampers, under a load.
void Chain(const Point& p) {
  // At rest both velocities are zero. The load stretches the second spring by 10 / 50 = 0.2, and
  // the first spring then gives 100 * y[0] = 10, so the positions are 0.1 and 0.3.
  p.dy[0] = p.y[1];
  p.dy[1] = -100 * p.y[0] + 50 * (p.y[2] - p.y[0]) - p.y[1];
  p.dy[2] = p.y[3];
  p.dy[3] = 10 - 50 * (p.y[2] - p.y[0]) - p.y[3];
}

TEST(Stabilising, FindsTheEquilibrium) {
  // The starts are chosen to be awkward. The cubic has slope 0 at y = 0, so the Jacobian is
  // singular there. For the arctangent, a Newton step from 10 would be 1.46 * 82 = 120 long and
  // land near -110. With the conserved sum the Jacobian has rank 1, and the starting total of 1
  // picks 0.75 and 0.25 out of all points with y[0] = 3 * y[1].
  const struct {
    const char* name;
    std::vector<double> start;
    RightSide rightSide;
    std::vector<double> rest;
  } cases[] = {
      {"cubic", {1}, Cubic, {std::cbrt(2)}},
      {"cubic from its flat point", {0}, Cubic, {std::cbrt(2)}},
      {"where plain Newton diverges", {10}, [](auto& p) { p.dy[0] = -std::atan(p.y[0] - 1); }, {1}},
      {"chain", {0, 0, 0, 0}, Chain, {0.1, 0, 0.3, 0}},
      {"with a conserved sum", {1, 0}, [](auto& p) { p.dy[1] = -(p.dy[0] = 3 * p.y[1] - p.y[0]); }, {0.75, 0.25}},
  };
  for (const auto& c : cases) {
    for (const auto& [options, sparse] : {std::pair{0, 0}, {0, 1}, {StabilizingOptions::signedMode, 0}}) {
      SCOPED_TRACE(c.name + (", options " + std::to_string(options) + ", sparse " + std::to_string(sparse)));
      Stabilised run(c.start, c.rightSide, {}, options, sparse);
      EXPECT_THAT(run.system.states, Pointwise(DoubleNear(1e-6), c.rest));
      // The search clears the stabilising flag, and the step that follows is an ordinary
      // integration, which must stay at rest.
      EXPECT_FALSE(run.system.runFlags.isstabrun());
      ASSERT_TRUE(run.StepTo(1));
      EXPECT_THAT(run.system.states, Pointwise(DoubleNear(1e-6), c.rest));
      EXPECT_EQ(run.printed.errors, "");
    }
  }
}

TEST(Stabilising, LeavesALockedStateWhereItIs) {
  for (const int options : {0, +StabilizingOptions::signedMode}) {
    // With the first mass held at 0.5, the load puts the second 0.2 further, at 0.7. The first
    // velocity is locked as well, and stays 0 although its derivative is -40 there.
    const Stabilised run({0.5, 0, 0, 0}, Chain, {1, 1, 0, 0}, options);
    EXPECT_EQ(run.system.states[0], 0.5);
    EXPECT_EQ(run.system.states[1], 0);
    EXPECT_NEAR(run.system.states[2], 0.7, 1e-6);
    EXPECT_EQ(run.printed.errors, "");
  }
}

TEST(Stabilising, PassesADiscontinuity) {
  int branch = 0;
  const Stabilised run({0}, [&](const Point& p) {
    // The search starts towards 5, crosses 1, and finds its rest at 9 / 5 = 1.8 on the other
    // branch.
    p.dy[0] = p.events.LockDiscreteValue(p.y[0] > 1, branch) ? 9 - 5 * p.y[0] : 5 - p.y[0];
  });
  EXPECT_NEAR(run.system.states[0], 1.8, 1e-6);
  EXPECT_EQ(run.system.statistics.discontinuities, 1);
}

TEST(Stabilising, UnderMinimalHandlingEndsWhereTheModelPutsTheState) {
  // Plain Problem is used because the handling option must be set before Start. The state heads
  // for 5 until a free evaluation above 2 puts it back to 2, where the derivative is 0 and the
  // search can end.
  Problem run({0}, [](const Point& p) {
    p.events.ReportDisconChange(p.y[0] > 2);
    if (p.events.IsFree() && p.y[0] > 2) p.system.context.changes.UpdateIfChanged(p.y[0], 2);
    p.dy[0] = p.y[0] < 2 ? 5 - p.y[0] : 0;
  });
  SetRunType(run.system, RunType::stabilizing);
  run.system.options.minDiscontinuityHandling = 1;
  run.Start();
  EXPECT_NEAR(run.system.states[0], 2, 1e-12);
  EXPECT_EQ(run.system.statistics.discontinuities, 1);
  EXPECT_EQ(run.printed.errors, "");
}

// The speed settles, and the angle never does.
void Shaft(const Point& p) {
  p.dy[0] = p.y[1];
  p.dy[1] = 2 - p.y[1];
}

TEST(Stabilising, LockModeHoldsAStateThatInfluencesNothing) {
  // No derivative depends on the angle, so its Jacobian column is zero. It keeps its 5 although
  // its own derivative ends at 2.
  Stabilised run({5, 1}, Shaft, {}, StabilizingOptions::lockMode);
  EXPECT_THAT(run.system.states, Pointwise(DoubleNear(1e-6), {5, 2}));
  EXPECT_EQ(run.printed.errors, "");
}

TEST(Stabilising, DiagnosesTheStateToLock) {
  const Stabilised run({5, 1}, Shaft, {}, StabilizingOptions::diagnosisMode);
  EXPECT_THAT(run.printed.errors,
              HasSubstr("There are 2 states. Rank of Jacobian is 1.\n"
                        "Cannot solve due to the following state variable(s):\n first\n\n"
                        "Locking the following state increases the rank of Jacobian: new rank is 2\n"
                        " first\n\nLocking the previous state solves the Jacobian ranking problem\n"
                        "Will try to do run anyway!\n"));
}

TEST(Stabilising, DiagnosesHowFarChangingOneLockHelps) {
  // The expected ranks follow if a lock replaces a state's equation by one in that state alone.
  // The oscillator has full rank until its first state is locked. Two zero derivatives have rank
  // 0, and one lock gives 1, still short of 2. In the last case the rank is 1 and stays 1
  // whichever state is locked.
  const auto diagnosis = [](RightSide rightSide, const std::vector<int>& locked) {
    return Stabilised({1, 1}, std::move(rightSide), locked, StabilizingOptions::diagnosisMode).printed.errors;
  };
  EXPECT_THAT(diagnosis([](auto& p) { p.dy[0] = p.y[1], p.dy[1] = -p.y[0]; }, {1, 0}),
              HasSubstr("Unlocking the previous state solves"));
  EXPECT_THAT(diagnosis([](auto& p) { p.dy[0] = p.dy[1] = 0; }, {}),
              HasSubstr("Locking the following state increases the rank of Jacobian: new rank is 1\n second\n\nWill"));
  EXPECT_THAT(diagnosis([](auto& p) { p.dy[0] = p.y[1], p.dy[1] = 0; }, {}),
              HasSubstr("state does not help.\n   Try locking two or more unlocked states."));
}

TEST(Stabilising, LocksADriftingStateWhenConvergenceIsVerySlow) {
  // A bad start makes the pseudo-time step tiny, and a thousand switches keep it so.
  int panics = 4;
  const Stabilised run({0, 1}, [&](const Point& p) {
    p.dy[0] = p.y[1];
    p.dy[1] = 2 - p.y[1];
    // The order of the conditions matters: panics counts down only in the solver's own
    // evaluations, so the first four of those ask for a reduction.
    if (IsSolverEvaluating(p.system.context.Get<SolverSwitches>()) && panics-- > 0)
      p.events.RequestPanicStepReduction();
    p.events.ReportDisconChange(p.system.statistics.discontinuities < 1000);
  });
  EXPECT_THAT(run.printed.errors, testing::EndsWith("will continue\n\twith non-propagating states locked.\n"));
  EXPECT_NEAR(run.system.states[1], 2, 1e-6);
  EXPECT_LT(run.system.states[0], 1e3);
}

TEST(Stabilising, ReportsExtremeValuesAndFailure) {
  // A constant slope has no rest, so the state just grows until the search reports its size.
  EXPECT_THAT(Stabilised(
                  {0}, [](auto& p) { p.dy[0] = 1e-3; }, {}, StabilizingOptions::signedMode)
                  .printed.errors,
              HasSubstr("Extreme value(s)"));
  // Here 2e11 is a true equilibrium, and it is reported for its size nevertheless.
  EXPECT_THAT(Stabilised({1}, [](auto& p) { p.dy[0] = 2e11 - p.y[0]; }).printed.errors,
              HasSubstr("is low.\nThe following state variable has reached: 2.000000e+11 \n first\n"));
  // Any move away from 1 gives NAN, so the search fails and must put back the starting value.
  const Stabilised hopeless({1}, [](const Point& p) { p.dy[0] = p.y[0] == 1 ? 1 : NAN; });
  EXPECT_THAT(hopeless.printed.errors, HasSubstr("No good solution obtained"));
  EXPECT_EQ(hopeless.system.states[0], 1);

  // Below 1 the state heads for 2 and above 1 for 0, so neither branch has its rest on its own
  // side. The search fails and leaves the state at the switch.
  int branch = 0;
  const Stabilised chattering(
      {0}, [&](const Point& p) { p.dy[0] = (p.events.LockDiscreteValue(p.y[0] > 1, branch) ? 0 : 2) - p.y[0]; });
  EXPECT_THAT(chattering.printed.errors, HasSubstr("No good solution obtained"));
  EXPECT_NEAR(chattering.system.states[0], 1, 1e-12);
}

struct ConsistentStart : ImplicitProblem {
  using ImplicitProblem::ImplicitProblem;

  // The work arrays are new in each call, so whatever a second search reuses must be held
  // elsewhere. y and yp are both input and result.
  StartResult Search(bool first) {
    const auto matrix = GetSparseMatrixPtr(system.unknownCount, system.unknownCount, MatrixKind::dense);
    const std::vector tolerances(y.size(), 1e-7);
    std::vector<double> rwork(DasslWork::realWords);
    std::vector<int> iwork(DasslWork::integerWords + y.size());
    return myaini(system, *matrix, system.explicitStateCount, 0, y, yp, rwork, iwork, {tolerances, tolerances}, 1e-2,
                  steps, algebraic, failures, discontinuities, 0, false, first);
  }

  std::uint64_t steps = 0;
  std::uint64_t discontinuities = 0;
  int failures = 0;
};

TEST(ConsistentStart, KeepsTheStatesAndRepeatsNothingAtAnUnchangedPoint) {
  ConsistentStart run(Pendulum());
  // A point on the unit circle with speed 1 at right angles to the rod, as 0.6 * 0.8 - 0.8 * 0.6 =
  // 0. The force must become 1 + 9.81 * 0.8 = 8.848, while the first four values stay exactly as
  // given.
  run.y = {0.6, -0.8, 0.8, 0.6, 0};
  ASSERT_EQ(run.Search(true), StartResult::converged);
  const double force = 1 + 9.81 * 0.8;
  EXPECT_THAT(std::span(run.y).first(4), testing::ElementsAre(0.6, -0.8, 0.8, 0.6));
  EXPECT_NEAR(run.y[4], force, 1e-6);
  EXPECT_THAT(run.yp, Pointwise(DoubleNear(1e-5), {0.8, 0.6, -0.6 * force, 0.8 * force - 9.81, 0.0}));
  EXPECT_FALSE(run.system.runFlags.isconstartrun());

  const auto evaluations = run.system.statistics.functionEvaluations;
  // Spoils a derivative but not y. The second search must restore it exactly, at the cost of four
  // evaluations.
  run.yp[0] = 0;
  EXPECT_EQ(run.Search(false), StartResult::converged);
  EXPECT_EQ(run.system.statistics.functionEvaluations, evaluations + 4);
  EXPECT_EQ(run.yp[0], 0.8);

  // Changing the velocities makes it a new point, so the old force can't be reused. Without speed,
  // 7.848 is left.
  run.y[2] = run.y[3] = 0;
  EXPECT_EQ(run.Search(false), StartResult::converged);
  EXPECT_NEAR(run.y[4], 9.81 * 0.8, 1e-6);
}

TEST(ConsistentStart, EstimatesTheDerivativesOfImplicitUnknowns) {
  ConsistentStart run({{1, 2, 0},
                       {0, 0, 0},
                       [](const ImplicitPoint& p) {
                         // By hand, the rates are -1 for the first unknown and -2 / 4 = -0.5 for
                         // the implicit one. The algebraic unknown is 3 * y[0] and so changes at
                         // -3. The wide tolerance on yp allows for these being estimates.
                         p.r[0] = -p.y[0] - p.yp[0];
                         p.r[1] = 4 * p.yp[1] + p.y[1];
                         p.r[2] = 3 * p.y[0] - p.y[2];
                       },
                       1,
                       1});
  ASSERT_EQ(run.Search(true), StartResult::converged);
  EXPECT_THAT(run.y, Pointwise(DoubleNear(1e-6), {1, 2, 3}));
  EXPECT_THAT(run.yp, Pointwise(DoubleNear(2e-2), {-1.0, -0.5, -3.0}));
}

TEST(ConsistentStart, EndsSilentlyOnAStopRequest) {
  ConsistentStart run(Pendulum());
  // Set before the search begins, so the result must be stopped, without the messages of a
  // failure.
  run.system.stopRequested = true;
  EXPECT_EQ(run.Search(true), StartResult::stopped);
  EXPECT_EQ(run.printed.errors, "");
}

}  // namespace
}  // namespace qel
