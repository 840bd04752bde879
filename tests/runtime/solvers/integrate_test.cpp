/*
 * Solves problems with known answers by two routes. DirectCall hands its own workspace and call
 * record to lsoda, which shows the bare solver with its accuracy, refusals and limits. Other tests
 * go through Problem, whose Start, StepTo and Run drive the solver over output intervals with
 * restarts, records and events. A right side writes p.dy from p.y and p.t and can report events
 * through p.events; several change discrete state while IsFree holds, so that it stays still in
 * between.
 */
#include <cmath>
#include <numeric>

#include "runtime/core/state_status.hpp"
#include "runtime/solvers/ode/lsoda.hpp"
#include "runtime/solvers/ode/step_control.hpp"
#include "runtime/solvers/sparse_mode.hpp"
#include "tests/runtime/solvers/problem_fixture.hpp"

namespace qel {
namespace {

using testing::DoubleEq;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pointwise;
using Vector = std::vector<double>;

void Oscillator(const Point& p) {
  p.dy[0] = p.y[1];
  p.dy[1] = -p.y[0];
}

void Robertson(const Point& p) {
  p.dy[0] = -0.04 * p.y[0] + 1e4 * p.y[1] * p.y[2];
  p.dy[2] = 3e7 * p.y[1] * p.y[1];
  // Taken as minus the other two, so that the sum of the three states stays 1; dy[2] has to be
  // known first.
  p.dy[1] = -p.dy[0] - p.dy[2];
}

void VanDerPol(const Point& p) {
  p.dy[0] = p.y[1];
  p.dy[1] = 1000 * (1 - p.y[0] * p.y[0]) * p.y[1] - p.y[0];
}

void Hires(const Point& p) {
  const std::span<double> y = p.y;
  p.dy[0] = -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007;
  p.dy[1] = 1.71 * y[0] - 8.75 * y[1];
  p.dy[2] = -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4];
  p.dy[3] = 8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3];
  p.dy[4] = -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6];
  p.dy[5] = -280 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6];
  p.dy[6] = 280 * y[5] * y[7] - 1.81 * y[6];
  // The last two states exchange what they hold, so their sum stays at the starting 0.0057.
  p.dy[7] = -p.dy[6];
}

// Calls the solver itself, without the driver.
struct DirectCall : Problem {
  // The call refers to the tolerance vectors of this object instead of copying them, so a later
  // change to relative[0] reaches the solver, and a DirectCall must stay where it was built.
  DirectCall(const Vector& start, const RightSide& rightSide, double end, double rtol = 1e-7, double atol = 1e-7,
             MatrixKind kind = MatrixKind::dense)
      : Problem(start, rightSide), relative(start.size(), rtol), absolute(start.size(), atol), work(system, kind) {
    context.settings.SetFinalTime(end);
    call = {.y = system.states, .target = end, .relativeTolerances = relative, .absoluteTolerances = absolute};
  }

  SolverState Solve() {
    lsoda(work, call);
    return call.state;
  }

  Vector relative;
  Vector absolute;
  LsodaWorkspace work;
  LsodaCall call;
};

TEST(Coefficients, AreThoseOfTheTextbookMethods) {
  const auto leading = [](Method method) { return Vector(cfode(method, 3).l.begin(), cfode(method, 3).l.begin() + 5); };
  EXPECT_THAT(leading(Method::adams), Pointwise(DoubleEq(), Vector{5.0 / 12, 1, 0.75, 1.0 / 6, 0}));
  EXPECT_THAT(leading(Method::bdf), Pointwise(DoubleEq(), Vector{6.0 / 11, 1, 6.0 / 11, 1.0 / 11, 0}));
  EXPECT_DOUBLE_EQ(cfode(Method::adams, 2).errorDivisor, 12);  // the trapezoidal rule
}

TEST(StepControl, ChoosesTheOrderThatAllowsTheLongestStep) {
  const struct {
    Method method;
    ErrorEstimates errors;
    double stiffness;
    int failures;
    int order;  // 0: no change from 3
    double ratio;
  } cases[] = {
      {Method::bdf, {1e-4, 1, 1}, 0, 0, 3, 10 / 1.2}, {Method::bdf, {1, 1e-3, 1}, 0, 0, 2, 10 / 1.3},
      {Method::bdf, {1, 1, 1e-5}, 0, 0, 4, 10 / 1.4}, {Method::bdf, {0.4, 1, 1}, 0, 0, 0, 0},
      {Method::bdf, {16, 1e-3}, 0, 1, 2, 1},  // a failure never lengthens the step
      {Method::bdf, {1.5, 9}, 0, 2, 3, 0.2},          {Method::adams, {1e-4, 1e3, 1e3}, 1, 0, 3, 0.55},
  };
  // The errors are for order 3, then 2, then 4. An error of 1e-4 at order 3 has the fourth root
  // 0.1, and 1 / (1.2 * 0.1) is 10 / 1.2; orders 2 and 4 take the third and fifth root with 1.3
  // and 1.4. A gain as small as the 1.05 that 0.4 yields changes nothing. Two failures cap the
  // ratio at 0.2, and for Adams a stiffness of 1 caps it at 0.55.
  for (const auto& [method, errors, stiffness, failures, order, ratio] : cases) {
    const StepChoice choice = ChooseStep(method, 3, errors, stiffness, failures).value_or(StepChoice{});
    EXPECT_EQ(choice.order, order);
    EXPECT_NEAR(choice.ratio, ratio, 1e-3);
  }
}

TEST(Lsoda, SolvesPublishedProblemsWithBoundedWork) {
  const struct {
    const char* name;
    RightSide rightSide;
    Vector start;
    double end, rtol, atol;
    std::vector<std::pair<int, double>> reference;
    double absoluteError, relativeError;
    // Upper bounds on the work, so that a change which keeps the accuracy but wastes steps still
    // fails.
    unsigned steps, jacobians;
  } cases[] = {
      {"oscillator", Oscillator, {1, 0}, 20, 1e-7, 1e-7, {{0, std::cos(20)}, {1, -std::sin(20)}}, 2e-5, 0, 250, 0},
      {"absolute", Oscillator, {1, 0}, 20, 0, 1e-7, {{0, std::cos(20)}, {1, -std::sin(20)}}, 2e-5, 0, 250, 0},
      {"tight", Oscillator, {1, 0}, 20, 1e-10, 1e-10, {{0, std::cos(20)}, {1, -std::sin(20)}}, 2e-8, 0, 400, 0},
      {"Robertson",
       Robertson,
       {1, 0, 0},
       40,
       1e-7,
       1e-12,
       {{0, 0.71582706872}, {1, 9.1855347646e-6}, {2, 0.28416374575}},
       0,
       1e-5,
       550,
       80},
      {"van der Pol",
       VanDerPol,
       {2, 0},
       2000,
       1e-7,
       1e-7,
       {{0, 1.7061677322}, {1, -8.9280970102e-4}},
       0,
       5e-4,
       2200,
       400},
      {"HIRES",
       Hires,
       {1, 0, 0, 0, 0, 0, 0, 0.0057},
       321.8122,
       1e-7,
       1e-10,
       {{0, 7.371312573e-4}, {5, 6.238968253e-3}, {7, 2.850001605e-3}},
       0,
       1e-4,
       1300,
       150},
  };
  for (const auto& c : cases) {
    for (const MatrixKind kind : {MatrixKind::dense, MatrixKind::sparse}) {
      SCOPED_TRACE(c.name);
      DirectCall solver(c.start, c.rightSide, c.end, c.rtol, c.atol, kind);
      SetEquilibration(solver.work.switches, kind == MatrixKind::sparse);
      ASSERT_EQ(solver.Solve(), SolverState::running) << solver.printed.errors;
      for (const auto& [index, value] : c.reference) {
        EXPECT_NEAR(solver.system.states[index], value, c.absoluteError + c.relativeError * std::abs(value));
      }
      EXPECT_LE(solver.system.statistics.GetSuccessfulStepCount(), c.steps);
      EXPECT_LE(solver.system.statistics.jacobianEvaluations, c.jacobians);
    }
  }
}

TEST(Lsoda, ReturnsToAdamsWhenTheStiffnessGoes) {
  const RightSide fading = [](const Point& p) {
    // The exact solution is cos(t). The pull towards it is 1e5 exp(-3 t), still about 5000 at t =
    // 1, which asks for BDF, and next to nothing at 20, where Adams is cheaper.
    p.dy[0] = -1e5 * std::exp(-3 * p.t) * (p.y[0] - std::cos(p.t)) - std::sin(p.t);
  };
  DirectCall solver({1}, fading, 20);
  solver.call.target = 1;
  solver.Solve();
  EXPECT_EQ(solver.work.stepper.method, Method::bdf);
  solver.call.target = 20;
  solver.call.state = SolverState::settingsChanged;
  solver.Solve();
  EXPECT_EQ(solver.work.stepper.method, Method::adams);
  EXPECT_NEAR(solver.system.states[0], std::cos(20), 1e-5);

  Vector slope(1);
  EXPECT_TRUE(intdy(solver.work.history, 20, 1, slope));
  EXPECT_NEAR(slope[0], -std::sin(20), 1e-4);
  // Adams methods go no higher than order 12, so there is no 13th derivative to give.
  EXPECT_FALSE(intdy(solver.work.history, 20, 13, slope));
}

TEST(Lsoda, RefusesWhatItCannotDo) {
  const struct {
    std::function<void(DirectCall&)> spoil;
    const char* message;
  } cases[] = {
      {[](DirectCall& s) { s.call.state = SolverState::panic; }, "Illegal value of istate -8"},
      {[](DirectCall& s) { s.call.state = SolverState::running; }, "Trouble with intdy, for tout=1"},
      {[](DirectCall& s) { s.call.y = {}; }, "Illegal number of equations 0"},
      {[](DirectCall& s) { s.call.toleranceMode = 5; }, "Illegal itol=5"},
      {[](DirectCall& s) { s.relative[0] = -1; }, "Illegal rtol(0)=-1"},
      {[](DirectCall& s) { s.absolute[1] = -2; }, "Illegal atol(1)=-2"},
      {[](DirectCall& s) { s.relative[0] = s.absolute[0] = 1e-17; }, "At start of problem too much accuracy"},
      {[](DirectCall& s) { s.call.maxStep = 0; }, "Illegal first step"},
      {[](DirectCall& s) { s.call.maxStep = -1; }, "Illegal first step"},
      {[](DirectCall& s) { s.relative[0] = NAN; }, "Illegal first step"},
  };
  for (const auto& [spoil, message] : cases) {
    DirectCall solver({1, 0}, Oscillator, 1);
    spoil(solver);
    // A refused call leaves the states as they were. A NaN tolerance is not caught as negative,
    // since NaN compares false, and shows up at the first step instead.
    EXPECT_EQ(solver.Solve(), SolverState::illegalInput) << message;
    EXPECT_THAT(solver.printed.errors, HasSubstr(message));
    EXPECT_THAT(solver.system.states, ElementsAre(1, 0));
  }
  // The second state starts at 0, and with no absolute tolerance its error weight is 1e-7 * 0 = 0,
  // which ends the run instead of returning a state.
  DirectCall solver({1, 0}, Oscillator, 1, 1e-7, 0);
  EXPECT_THAT(solver.FatalMessageOf([&] { solver.Solve(); }), HasSubstr("Illegal value of ewt(1)="));
}

TEST(Lsoda, StopsWhereTheSolutionOutgrowsAnAbsoluteTolerance) {
  DirectCall solver(
      {1}, [](const Point& p) { p.dy[0] = p.y[0]; }, 50, 0, 1e-7);
  EXPECT_EQ(solver.Solve(), SolverState::tooMuchAccuracy);
  // Rounding in y grows with y while the tolerance stays. The limit is y = 0.01 * 1e-7 /
  // MachEps(), about 4.5e6 for an epsilon of 2.2e-16, which exp(t) reaches near t = 15.3, well
  // before 50.
  EXPECT_NEAR(solver.call.t, std::log(0.01 * 1e-7 / MachEps()), 0.2);
  EXPECT_NEAR(std::log(solver.system.states[0]), solver.call.t, 1e-5);
}

TEST(Lsoda, NoticesACallerInALoop) {
  // Target and start are both 0, so a call has nothing to do and leaves the state at start; the
  // fifth in a row brings the complaint.
  DirectCall solver({1}, Decay, 0);
  for (int call = 1; call <= 5; ++call) {
    EXPECT_EQ(solver.Solve(), SolverState::start);
    EXPECT_EQ(solver.printed.errors.starts_with("\n\nRepeated calls with istate=1"), call == 5);
  }

  Problem problem({1}, Decay);
  // A maximum step of 0 makes the driver's calls fail, and the sixth failure in a row is fatal.
  problem.system.options.maxStep = 0;
  problem.Start();
  for (int end = 1; end <= 5; ++end) EXPECT_FALSE(problem.StepTo(end));
  EXPECT_THAT(problem.FatalMessageOf([&] { problem.StepTo(6); }),
              testing::EndsWith("Apparent infinite loop. Aborting run.\n\nIllegal return from lsoda\n"));
}

TEST(Integrate, RestartsCheaplyAtEveryInterval) {
  Problem problem({0}, [](const Point& p) { p.dy[0] = 1 - p.y[0]; });
  problem.Start();
  const RunStatistics& statistics = problem.system.statistics;
  EXPECT_EQ(statistics.discontinuities, 0u);
  for (int i = 1; i <= 1000; ++i) {
    const auto before = statistics.functionEvaluations;
    ASSERT_TRUE(problem.StepTo(i * 1e-3));
    ASSERT_NEAR(problem.system.states[0], 1 - std::exp(-i * 1e-3), 3e-7);
    // The derivatives must belong to the states at the end of the interval, not to an earlier
    // trial point.
    ASSERT_NEAR(problem.system.derivatives[0], 1 - problem.system.states[0], 1e-15);
    ASSERT_LE(statistics.functionEvaluations - before, 30u) << i;
  }
  EXPECT_EQ(statistics.discontinuities, 1000u);
}

TEST(Integrate, GoesOnWithoutARestartWhileTheInputsStayTheSame) {
  // The shortest intervals are shorter than the solver's steps.
  for (const int intervals : {4, 1000}) {
    Problem problem({1, 0}, Oscillator);
    // Unchanged inputs let the solver keep its history from one interval to the next. It may then
    // have stepped past t, which is why the result is read from variables and not from states.
    problem.system.inputsChanged = false;
    problem.Start();
    for (int i = 1; i <= intervals; ++i) {
      const double t = 6.0 * i / intervals;
      ASSERT_TRUE(problem.StepTo(t));
      ASSERT_NEAR(problem.system.variables[0], std::cos(t), 2e-5) << t;
    }
    EXPECT_TRUE(intervals > 4 || problem.system.statistics.discontinuities == 1);
  }
}

TEST(Integrate, StepsPastTheFinalTimeFromAnyStart) {
  for (const double start : {0.0, -2.5, 7.25}) {
    Problem problem({1}, Decay);
    problem.system.options.finalTime = start + 1.5;
    problem.Start(start);
    for (const double elapsed : {1.5, 1.75, 5.0}) {
      ASSERT_TRUE(problem.StepTo(start + elapsed));
      EXPECT_NEAR(problem.system.states[0], std::exp(-elapsed), 1e-6);
    }
  }
}

TEST(Integrate, KeepsToTheMaximumStep) {
  Problem problem({1}, Decay);
  problem.system.options.maxStep = 0.01;
  ASSERT_TRUE(problem.Run(1));
  EXPECT_EQ(problem.system.statistics.driverMaxStep, 0.01);
}

TEST(Integrate, SolvesALargeStiffSystemWithPartialColumns) {
  // Heat conduction along a rod, whose slowest mode decays on its own. The last state is disabled.
  constexpr int cells = 60;
  constexpr double conductance = 1e4;
  const double angle = M_PI / (cells + 1);
  Vector start(cells + 1, 3.0);
  // This sine is an eigenvector of the chain with zero ends, with eigenvalue -2 * conductance * (1
  // - cos(angle)). Over a time of 0.1 the exponent is about -2.65, so the shape shrinks to some 7
  // percent.
  for (int i = 0; i < cells; ++i) start[i] = std::sin((i + 1) * angle);
  Problem problem(start, [](const Point& p) {
    for (int i = 0; i < cells; ++i) {
      p.dy[i] = conductance * ((i > 0 ? p.y[i - 1] : 0) - 2 * p.y[i] + (i + 1 < cells ? p.y[i + 1] : 0));
    }
    p.dy[cells] = 0;
  });
  EnableState(problem.system, &problem.system.states[cells], false);
  ASSERT_TRUE(problem.Run(0.1));
  EXPECT_EQ(UseSparseMatrices(problem.system), MatrixKind::sparse);
  EXPECT_NEAR(problem.system.states[20], start[20] * std::exp(-0.2 * conductance * (1 - std::cos(angle))), 1e-6);
  EXPECT_EQ(problem.system.states[cells], 3);
  // A matrix takes one partial column for each of the 60 enabled states and none for the disabled
  // one.
  EXPECT_EQ(problem.partialColumns.size(), cells * problem.system.statistics.jacobianEvaluations);
  EXPECT_GT(problem.partialColumns.size(), 0u);
}

TEST(Integrate, WritesARecordAtEveryPrintTime) {
  const test::ScratchDirectory directory;
  Problem problem({1}, Decay);
  problem.system.options.printInterval = 0.25;
  problem.system.options.finalTime = 1.1;
  problem.StoreResults(directory);
  problem.Start();
  // The end at 0.1 gives no record, while the last interval passes 0.75 and 1 before the final
  // 1.1.
  for (const double end : {0.1, 0.5, 1.1}) ASSERT_TRUE(problem.StepTo(end));
  EXPECT_THAT(problem.RecordedTimes(), Pointwise(DoubleNear(1e-12), Vector{0, 0.25, 0.5, 0.75, 1, 1.1}));
}

TEST(Integrate, PresentsTheSystemInResidualForm) {
  Problem problem({2, 3}, [](const Point& p) {
    p.dy[0] = p.y[0];
    if (p.y[0] == 2) p.dy[1] = 7;  // which a partial recalculation leaves out
  });
  problem.Start();
  Vector y = {2, 3}, ydot = {1, 1}, residuals(2);
  CallFlag flag = CallFlag::locked;
  problem.system.implicitEquations->Residual(problem.system, 0, y, ydot, residuals, flag);
  // The residual is the slope minus ydot: 2 - 1 and 7 - 1. With y[0] = 4 the partial call gives 4
  // - 1 and keeps the 6, as the slope of 7 is not set again.
  EXPECT_THAT(residuals, ElementsAre(1, 6));
  y[0] = 4;
  problem.system.implicitEquations->PartialResidual(problem.system, 0, y, ydot, residuals, 0);
  EXPECT_THAT(residuals, ElementsAre(3, 6));
}

TEST(Events, ABallBouncesAtItsKnownTimes) {
  for (const bool minimalHandling : {false, true}) {
    Vector landings;
    Problem problem({1, 0}, [&](const Point& p) {
      // The velocity must point down too, or the ball would land again just after its bounce,
      // while still a hair below the ground.
      const bool lands = p.y[0] < 0 && p.y[1] < 0;
      p.events.ReportDisconChange(lands);
      p.dy[0] = p.y[1];
      p.dy[1] = -9.81;
      if (!lands || !p.events.IsFree()) return;
      p.system.context.changes.UpdateIfChanged(p.y[1], -0.8 * p.y[1]);
      if (p.y.data() == p.system.states.data()) landings.push_back(p.t);
    });
    problem.system.options.minDiscontinuityHandling = minimalHandling;
    ASSERT_TRUE(problem.Run(2));
    // The fall from height 1 takes sqrt(2 / 9.81) = 0.4515. The flight after the first bounce
    // takes 2 * 0.8 * 4.429 / 9.81 = 0.7224, and the next one 0.8 of that; a fourth landing would
    // come after t = 2.
    EXPECT_THAT(landings, Pointwise(DoubleNear(1e-5), Vector{0.451523641, 1.173961467, 1.751911727}));
  }
}

TEST(Events, AKnownTimeIsMetExactlyUnlessSomethingComesFirst) {
  Vector restarts;
  int timed = 0;
  int untimed = 0;
  Problem problem({0}, [&](const Point& p) {
    if (p.events.IsFree()) {
      restarts.push_back(p.t);
      timed = (p.t > 0.3) + (p.t > 0.7);
    }
    p.dy[0] = timed + p.events.LockDiscreteValue(p.t > 0.6999, untimed);
    p.events.ReportTimeDiscon(0.3);
    p.events.ReportTimeDiscon(0.7);
  });
  ASSERT_TRUE(problem.Run(0.9));
  // The conditions read p.t > 0.3 and so on, so a restart has to be one representable number later
  // for them to hold. The change at 0.6999 comes unannounced, just short of the reported 0.7, and
  // must be found first.
  EXPECT_THAT(restarts, ElementsAre(0, 0, std::nextafter(0.3, 1), std::nextafter(0.6999, 1), std::nextafter(0.7, 1)));
  // Each switch adds a slope of 1 for the time left until 0.9: 0.6 from 0.3 on, 0.2001 from 0.6999
  // on and 0.2 from 0.7 on.
  EXPECT_NEAR(problem.system.states[0], 0.6 + 0.2001 + 0.2, 1e-12);
}

TEST(Events, ASmoothChangeMayPassSeveralPrintTimes) {
  bool beyond = false;
  Problem problem({0}, [&](const Point& p) {
    if (p.events.IsFree()) beyond = p.t > 0.0105;
    // True from the moment p.t passes 0.0105 until a free evaluation brings beyond up to date. The
    // slope is 1 on both sides, so the answer is 50 whatever steps are taken.
    p.events.ReportDisconChangeSmooth(beyond != (p.t > 0.0105), true);
    p.dy[0] = 1;
  });
  problem.system.options.printInterval = 1e-3;
  ASSERT_TRUE(problem.Run(50));
  EXPECT_TRUE(beyond);
  EXPECT_NEAR(problem.system.states[0], 50, 1e-9);
  EXPECT_GT(problem.system.statistics.driverMinStep, 0);
}

TEST(Events, SamplesAreTakenAtTheTimesAskedFor) {
  for (const bool sampleSwitches : {false, true}) {
    Vector samples;
    int branch = 0;
    Problem problem({1}, [&](const Point& p) {
      if (RequestTimeEvent(p.system, 0.125 * samples.size())) samples.push_back(p.y[0]);
      // Asked again because a sample just taken has raised the count: after the one at 0 this
      // requests 0.125.
      RequestTimeEvent(p.system, 0.125 * samples.size());
      if (sampleSwitches) p.events.LockDiscreteValue(static_cast<int>(samples.size()), branch);
      Decay(p);
    });
    ASSERT_TRUE(problem.Run(0.95));
    // Samples fall at 0, 0.125 and so on to 0.875; the ninth would be due at 1, after the end.
    ASSERT_EQ(samples.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(samples[i], std::exp(-0.125 * i), 1e-6);
    const std::string& errors = problem.printed.errors;
    EXPECT_EQ(errors.starts_with("Be careful!"), sampleSwitches);
    EXPECT_EQ(errors.find("Be careful!", 1), std::string::npos);
  }
}

TEST(Events, ChatterIsFatal) {
  int sign = 0;
  // The state falls to 0 at t = 0.5 and is then pushed back from both sides, so the sign keeps
  // flipping without progress.
  Problem problem({0.5}, [&](const Point& p) { p.dy[0] = -p.events.LockDiscreteValue(p.y[0] > 0 ? 1 : -1, sign); });
  const std::string message = problem.FatalMessageOf([&] { problem.Run(1); });
  EXPECT_THAT(message, HasSubstr("There have been 20 consecutive restarts."));
  EXPECT_THAT(message, HasSubstr("TEST instance 1 discontinuity at  0.5 s"));
}

TEST(Failures, EndTheIntervalWithTheirMessage) {
  const std::pair<RightSide, const char*> cases[] = {
      {[](const Point& p) { p.dy[0] = NAN; }, "the corrector repeatedly failed to converge"},
      {[](const Point& p) { p.dy[0] = p.t > 0.5 ? NAN : 1; }, "At t=0.5 and step size"},
      {[](const Point& p) { p.dy[0] = p.t > 0 ? 1e30 : 0; }, "the error test has failed repeatedly"},
  };
  // A NaN slope gives the corrector nothing to converge to, while a jump to 1e30 just after the
  // start leaves an error too large for the error test.
  for (const auto& [rightSide, message] : cases) {
    Problem problem({0}, rightSide);
    EXPECT_FALSE(problem.Run(1));
    EXPECT_THAT(problem.printed.errors, HasSubstr(message));
  }
}

TEST(Failures, PanicReductionsEndTheRunOnlyInQuickSuccession) {
  for (const int stepsApart : {4, 5}) {
    int attempts = 0;
    Problem problem({0}, [&](const Point& p) {
      p.dy[0] = 1;
      if (p.events.GetDisconMode() != CallFlag::recording) return;
      // With 4, attempts 0, 5, 10 and so on ask for a reduction, four ordinary ones lying between,
      // and the run fails; with five between it survives. Requests stop once 200 attempts are
      // counted, so that the run can end.
      if (attempts++ % (stepsApart + 1) == 0 && attempts < 200) p.events.RequestPanicStepReduction();
    });
    EXPECT_EQ(problem.Run(1), stepsApart == 5);
    EXPECT_EQ(problem.printed.errors.starts_with("TEST instance 1 request for panic step reduction at at t="),
              stepsApart == 4);
  }
}

TEST(Failures, AStopRequestIsNone) {
  Problem problem({0}, [](const Point& p) {
    p.dy[0] = std::cos(p.t);
    if (p.t > 0.3) p.system.stopRequested = true;
  });
  EXPECT_TRUE(problem.Run(50));
  // The state is sin(t), and the range from 0.25 to 0.55 allows for a stop at the end of the step
  // that crossed 0.3.
  EXPECT_NEAR(problem.system.states[0], 0.4, 0.15);
  EXPECT_EQ(problem.printed.errors, "");
}

TEST(StepObserver, HearsOfEveryStepAndMatrix) {
  struct Counter : StepObserver {
    void AfterAcceptedStep(GlobalSystem&, std::uint64_t count) override { steps = count; }
    void AfterNewMatrix(GlobalSystem&, DenseOutput&, double) override { ++matrices; }
    void AfterAdvance(GlobalSystem&, DenseOutput& solution, double time) override {
      // Robertson's states sum to 1, which must hold for the interpolated solution too. The
      // assignment notes the time reached for the check at the end.
      const std::span<double> y = solution.At(reached = time).unknowns;
      EXPECT_NEAR(std::reduce(y.begin(), y.end()), 1, 1e-9);
    }
    std::uint64_t steps = 0;
    std::uint64_t matrices = 0;
    double reached = 0;
  } counter;
  Problem problem({1, 0, 0}, Robertson);
  // The counter is read after the run and is declared ahead of problem, so it outlives the system
  // it is attached to.
  problem.system.Get<StepObservers>().Attach(counter);
  ASSERT_TRUE(problem.Run(2.5));
  EXPECT_EQ(counter.steps, problem.system.statistics.GetSuccessfulStepCount());
  EXPECT_EQ(counter.matrices, problem.system.statistics.jacobianEvaluations);
  EXPECT_DOUBLE_EQ(counter.reached, 2.5);
}

}  // namespace
}  // namespace qel
