/*
 * Drives the DASSL integrator over small implicit problems, mostly with known solutions, and
 * checks its answers, step counts, statuses and messages. Two tests go below ddassl, to the BDF
 * history and to the Euler start; the others call it through DasslRun, which keeps the state
 * between calls. Typically a case sets info flags and work words, calls To until some status comes
 * back, and compares y with a closed form. After a discontinuity, Restart comes before the next
 * To.
 */
#include "runtime/solvers/dae/dassl.hpp"

#include <cmath>
#include <numeric>

#include "runtime/solvers/dae/bdf_history.hpp"
#include "tests/runtime/solvers/dae/dassl_run.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::Each;
using testing::HasSubstr;
using testing::Pointwise;

// y' = -y, with whatever else the model is to do.
ImplicitCase DecayWith(ResidualFunction more = [](const ImplicitPoint&) {}) {
  // Starts from y = 1 and yp = -1, which satisfy the equation, so the solution is exp(-t). The
  // extra code runs last and can therefore adjust or overwrite r[0].
  return {{1}, {-1}, [=](const ImplicitPoint& p) {
            p.r[0] = -p.y[0] - p.yp[0];
            more(p);
          }};
}

TEST(BdfHistory, FollowsAPolynomialOnUnevenStepsAndForgetsARejectedOne) {
  // A polynomial of degree 5 is the highest that a history of order 5 can carry exactly, so only
  // rounding should separate the two, even on uneven steps.
  const auto value = [](double t) { return 1 + t * (2 + t * (-3 + t * (0.5 + t * (1 - 0.25 * t)))); };
  const auto slope = [](double t) { return 2 + t * (-6 + t * (1.5 + t * (4 - 1.25 * t))); };
  std::vector<double> rwork(40), phi(6), y{value(0)}, yp{slope(0)};
  std::vector<int> iwork(20);
  const DasslWork work(rwork, iwork);
  work.maxOrder = maxBdfOrder;
  const BdfHistory history(work, phi, 1);
  history.Start(0, 0.1, y, yp);
  for (const double step : {0.1, 0.25, 0.07, 0.3, 0.11, 0.2, 0.13}) {
    work.step = step;
    work.order = std::min(work.lastOrder + 1, maxBdfOrder);
    history.Advance();
    history.Predict(y, yp);
    history.Accept(std::vector{value(work.time) - y[0]});
  }

  const std::vector<double> before = phi;
  // The seven steps add up to 1.16, so this trial ends at 1.16 + 0.4 = 1.56.
  work.step = 0.4;
  const BdfHistory::Origin origin = history.Advance();
  history.Predict(y, yp);
  EXPECT_NEAR(y[0], value(1.56), 1e-11);
  EXPECT_NEAR(yp[0], slope(1.56), 1e-10);
  // Undoes the trial step; the interpolation below relies on the history ending at 1.16 again.
  history.Retract(origin);
  EXPECT_THAT(phi, Pointwise(DoubleNear(1e-15), before));

  for (const double t : {0.5, 1.0, 1.16}) {
    history.Interpolate(t, y, yp);
    EXPECT_NEAR(y[0], value(t), 1e-13);
    EXPECT_NEAR(yp[0], slope(t), 1e-12);
  }
}

TEST(Dassl, SolvesRobertsonWithEitherKindOfMatrix) {
  for (const MatrixKind kind : {MatrixKind::dense, MatrixKind::sparse}) {
    DasslRun run(Robertson(), 1e-6, 1e-10, kind);
    ASSERT_EQ(run.To(40), DaeStatus::targetReached);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(run.y[i] / robertsonAt40[i], 1, 1e-4);
    EXPECT_LE(run.work.steps, 400);
    EXPECT_EQ(run.system.statistics.GetSuccessfulStepCount(), run.work.steps);
    // The counts start at order 1, so entry 4 shows that order 5 was reached.
    EXPECT_GT(run.system.statistics.bdfSteps[4], 0);
    EXPECT_TRUE(run.partialColumns.empty());
  }
}

TEST(Dassl, SwingsThePendulumWithPartialColumns) {
  DasslRun run(Pendulum());
  ASSERT_EQ(run.To(1), DaeStatus::targetReached);
  EXPECT_NEAR(run.y[0], pendulumXAt1, 2e-4);
  EXPECT_NEAR(run.y[1], pendulumYAt1, 2e-4);
  EXPECT_NEAR(run.y[4], pendulumForceAt1, 2e-4);
  EXPECT_LE(run.work.steps, 300);
  EXPECT_EQ(run.partialColumns.size(), 5 * run.work.matrices);
  EXPECT_EQ(std::reduce(run.system.controlledStepCounts.begin(), run.system.controlledStepCounts.end()),
            run.work.steps);
}

TEST(Dassl, BandedDiffusionDecaysAsItsEigenvector) {
  constexpr int n = 12;
  ImplicitCase rod{.residual = [](const ImplicitPoint& p) {
    for (int i = 0; i < n; ++i) p.r[i] = (i > 0 ? p.y[i - 1] : 0) - 2 * p.y[i] + (i + 1 < n ? p.y[i + 1] : 0) - p.yp[i];
  }};
  // The starting sine is an eigenvector of the rod's matrix, with eigenvalue -rate. For n = 12 the
  // rate is about 0.058, so by t = 30 each entry has shrunk to about 0.175 of its start.
  const double rate = 2 - 2 * std::cos(M_PI / (n + 1));
  for (int i = 1; i <= n; ++i) {
    rod.y.push_back(std::sin(i * M_PI / (n + 1)));
    rod.yp.push_back(-rate * rod.y.back());
  }
  DasslRun banded(rod);
  banded.info[5] = banded.work.lowerWidth = banded.work.upperWidth = 1;
  ASSERT_EQ(banded.To(30), DaeStatus::targetReached);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(banded.y[i], rod.y[i] * std::exp(-30 * rate), 2e-6);
  // With a bandwidth of 1 + 1 + 1 = 3, columns three apart share no row and can be differenced
  // together, so a matrix costs 3 evaluations instead of 12.
  EXPECT_EQ(banded.system.statistics.functionEvaluations,
            banded.work.residuals + 3 * banded.work.matrices + banded.work.steps - 1);
  EXPECT_EQ(banded.work.correctorFailures, 0);
}

TEST(Dassl, HonoursStopTimeMaximumStepOrderAndSingleSteps) {
  DasslRun run(DecayWith([](const ImplicitPoint& p) { EXPECT_LE(p.t, 0.5 + 1e-15); }));
  // In order, these ask for a return after each step, a stop time, a maximum step, a first step
  // and a maximum order; the words set below supply the values.
  run.info[2] = run.info[3] = run.info[6] = run.info[7] = run.info[8] = 1;
  run.work.stopTime = 0.5;
  run.work.maxStep = 0.002;
  run.work.step = 1e-5;
  run.work.maxOrder = 2;
  ASSERT_EQ(run.To(1), DaeStatus::stepTaken);
  EXPECT_EQ(run.t, 1e-5);
  while (run.To(1) == DaeStatus::stepTaken) EXPECT_NEAR(run.y[0], std::exp(-run.t), 1e-5);
  EXPECT_EQ(run.idid, DaeStatus::stopTimeReached);
  EXPECT_EQ(run.t, 0.5);
  EXPECT_EQ(run.system.statistics.driverMaxStep, 0.002);
  EXPECT_EQ(run.system.statistics.bdfSteps[2], 0);
}

TEST(Dassl, AnAlgebraicUnknownNeverLimitsTheStepAndAnIdleOneIsHeld) {
  DasslRun plain(DecayWith());
  plain.To(1);
  const int plainSteps = plain.work.steps;
  // The trailing 2 matches the two unknowns whose derivatives are absent from the residual.
  // sin(1000 t) goes through about 159 periods by t = 1, so testing its error would cost far more
  // than ten extra steps.
  DasslRun run({{1, 0, 0},
                {-1, 0, 0},
                [](const ImplicitPoint& p) {
                  p.r[0] = -p.y[0] - p.yp[0];
                  p.r[1] = std::sin(1e3 * p.t) - p.y[1];
                  p.r[2] = p.y[2] * (1 + p.y[0]);
                },
                2});
  ASSERT_EQ(run.To(1), DaeStatus::targetReached);
  EXPECT_LE(run.work.steps, plainSteps + 10);
  EXPECT_EQ(run.y[2], 0);
}

TEST(Dassl, RemakesAMatrixWhoseIncrementWasLostToRounding) {
  ImplicitCase offset{{1, 0}, {-1, 0}, {}, 1};
  offset.residual = [](const ImplicitPoint& p) {
    p.r[0] = -p.y[0] - p.yp[0];
    // Algebraically this is 1 + y[1] - y[0], so y[1] ends at exp(-1) - 1. Doubles near 1000 are
    // about 1.1e-13 apart, so a much smaller increment to y[1], which starts at zero, leaves the
    // residual unchanged.
    p.r[1] = (1e3 + p.y[1]) - (999 + p.y[0]);
  };
  DasslRun run(offset);
  ASSERT_EQ(run.To(1), DaeStatus::targetReached);
  EXPECT_NEAR(run.y[1], std::exp(-1) - 1, 1e-6);
  EXPECT_GT(run.system.statistics.jacobianEvaluations, run.work.matrices);
}

TEST(Dassl, IntegratesBackwards) {
  DasslRun run(DecayWith());
  for (const double t : {-1, -2}) {
    ASSERT_EQ(run.To(t), DaeStatus::targetReached);
    EXPECT_NEAR(run.y[0], std::exp(-t), 1e-4);
  }
}

TEST(Dassl, KeepsTheSolutionNonNegativeOnRequest) {
  for (const int nonNegative : {0, 1}) {
    // The equation becomes y' = -y - 1e-8, whose solution passes zero near t = 18.4 and settles at
    // -1e-8. That is far below the tolerance, so only the request in info[9] keeps the computed
    // values from going negative.
    DasslRun run(DecayWith([](const ImplicitPoint& p) { p.r[0] -= 1e-8; }), 1e-5, 1e-5);
    run.info[2] = 1;
    run.info[9] = nonNegative;
    double lowest = 1;
    while (run.To(100) == DaeStatus::stepTaken) lowest = std::min(lowest, run.y[0]);
    EXPECT_EQ(run.idid, DaeStatus::targetReached);
    EXPECT_EQ(lowest >= 0, nonNegative == 1);
  }
}

TEST(Dassl, LandsTheBallAtItsKnownTimes) {
  DasslRun run(BouncingBall());
  for (const double landing : ballLandings) {
    ASSERT_EQ(run.To(2), DaeStatus::discontinuity);
    EXPECT_NEAR(run.t, landing, 1e-5);
    // The two sides of a landing are neighbouring doubles; the 9 only gives the direction.
    EXPECT_EQ(std::nextafter(run.leftTime, 9), run.t);
    EXPECT_TRUE(run.leftY[0] >= 0 && run.y[0] < 0);
    run.Restart();
    run.yp[0] = run.y[1];
    run.y[2] = run.y[1] * run.y[1] / 2;
  }
}

TEST(Dassl, UnderMinimalHandlingOnlyAMovedStateIsADiscontinuity) {
  // From 0 with slope 1, y equals t. The condition at 0.2 flips without moving the state and so
  // must not stop the run, whereas past 0.6 a free evaluation changes y[0] and does.
  DasslRun run({{0}, {1}, [](const ImplicitPoint& p) {
                  p.events.ReportDisconChange(p.y[0] > 0.2);
                  if (p.events.IsFree() && p.y[0] > 0.6) p.system.context.changes.UpdateIfChanged(p.y[0], 0);
                  p.r[0] = 1 - p.yp[0];
                }});
  run.system.Get<MinimalDisconHandling>().on = true;
  ASSERT_EQ(run.To(2), DaeStatus::discontinuity);
  EXPECT_NEAR(run.t, 0.6, 1e-12);
  EXPECT_NEAR(run.y[0], 0.6, 1e-12);
}

TEST(Dassl, PlacesATimedEventExactlyAndKeepsItUntilTheTargetGetsThere) {
  DasslRun run(DecayWith([](const ImplicitPoint& p) { p.events.ReportTimeDiscon(0.7); }));
  // A target just short of the event counts as reached, though the step behind it already extends
  // to the event. The next call therefore returns the discontinuity without another step.
  ASSERT_EQ(run.To(0.7 - 1e-9), DaeStatus::targetReached);
  const int steps = run.work.steps;
  ASSERT_EQ(run.To(5), DaeStatus::discontinuity);
  EXPECT_EQ(run.work.steps, steps);
  EXPECT_EQ(run.leftTime, 0.7);
  EXPECT_EQ(run.t, std::nextafter(0.7, 1));
  EXPECT_NEAR(run.leftY[0], std::exp(-0.7), 1e-6);
  run.Restart();
  EXPECT_EQ(run.To(1), DaeStatus::targetReached);
  EXPECT_EQ(run.To(2), DaeStatus::targetReached);
}

TEST(Dassl, LeavesASmoothChangeUnlocated) {
  DasslRun run(DecayWith([](const ImplicitPoint& p) { p.events.ReportDisconChangeSmooth(p.t > 0.7, true); }));
  ASSERT_EQ(run.To(5), DaeStatus::discontinuity);
  // The run stops where the step ended, with no search for 0.7, so both sides share one time.
  EXPECT_EQ(run.t, run.work.time);
  EXPECT_EQ(run.leftTime, run.t);
}

TEST(Dassl, TakesSamplesAtTheirTimes) {
  std::vector<double> samples;
  DasslRun run(DecayWith([&](const ImplicitPoint& p) {
    // Samples fall due at 0.50, 0.51 and so on, each only once the one before has been taken, so a
    // missed time would halt the series. Fifty samples cover 0.50 to 0.99.
    const double due = 0.01 * static_cast<double>(samples.size() + 50);
    if (RequestTimeEvent(p.system, due) && p.t == due) samples.push_back(p.y[0] / std::exp(-due));
  }));
  run.info[2] = 1;
  while (run.To(1) == DaeStatus::stepTaken) EXPECT_NEAR(run.y[0], std::exp(-run.t), 1e-6);
  EXPECT_GE(samples.size(), 50);
  EXPECT_THAT(samples, Each(DoubleNear(1, 1e-5)));
  EXPECT_EQ(run.printed.errors, "");
}

TEST(Dassl, GivesUpOnAModelThatChatters) {
  DasslRun run(DecayWith([](const ImplicitPoint& p) { p.events.ReportDisconChange(true); }));
  run.context.settings.SetMaxConsecutiveRestarts(7);
  int restarts = 0;
  const std::string message = run.FatalMessageOf([&] {
    // Six passes complete, and the seventh ends in the fatal message instead of being counted.
    for (; run.To(1) == DaeStatus::discontinuity; ++restarts) run.Restart();
  });
  EXPECT_THAT(message, HasSubstr("There have been 7 consecutive restarts."));
  EXPECT_EQ(restarts, 6);
}

TEST(Dassl, ExplainsItsFailuresAndRefusesToGoOn) {
  // A NaN or a panic request past t = 0.5 shrinks the step until it is too small; a constant
  // residual gives a zero matrix; a solution jumping from 1 to 2 fails the error test however
  // short the step; and 1e-17 is finer than double precision, about 2.2e-16.
  const struct {
    ResidualFunction fault;
    double tolerance;
    DaeStatus status;
    const char* message;
  } cases[] = {
      {[](auto& p) { p.r[0] = p.t > 0.5 ? NAN : p.r[0]; }, 1e-7, DaeStatus::stepTooSmall, "unacceptably small"},
      {[](auto& p) { p.t > 0.5 ? p.events.RequestPanicStepReduction() : void(); }, 1e-7, DaeStatus::stepTooSmall,
       "At t=0.5 and"},
      {[](auto& p) { p.r[0] = 1; }, 1e-7, DaeStatus::singularMatrix, "repeatedly singular"},
      {[](auto& p) { p.r[0] = (p.t > 0.5 ? 2 : 1) - p.y[0]; }, 1e-7, DaeStatus::errorTestFailed,
       "error test has failed"},
      {[](auto&) {}, 1e-17, DaeStatus::tooMuchAccuracy, "Too much accuracy"},
  };
  for (const auto& c : cases) {
    DasslRun run(DecayWith(c.fault), c.tolerance, c.tolerance);
    EXPECT_EQ(run.To(1), c.status);
    EXPECT_THAT(run.printed.errors, HasSubstr(c.message));
    EXPECT_LE(run.t, 0.5);
    EXPECT_TRUE(std::isfinite(run.y[0]));
    // A further call after a failure is fatal and names the earlier status.
    EXPECT_THAT(run.FatalMessageOf([&] { run.To(1); }),
                HasSubstr("idid = " + std::to_string(static_cast<int>(c.status))));
  }
}

TEST(Dassl, GivesUpAtTheFirstCorrectorFailureWhenGoingBackwards) {
  for (const bool panic : {false, true}) {
    DasslRun run(DecayWith([=](const ImplicitPoint& p) {
      if (p.t > -0.5) return;
      // Both cases spoil the residual, so only the message tells them apart. Going forwards, such
      // faults end as stepTooSmall instead.
      p.r[0] = NAN;
      if (panic) p.events.RequestPanicStepReduction();
    }));
    EXPECT_EQ(run.To(-1), DaeStatus::noConvergence);
    EXPECT_THAT(run.printed.errors, HasSubstr(panic ? "panic step reductions" : "failed to converge repeatedly"));
    EXPECT_NEAR(run.y[0], std::exp(-run.t), 1e-5);
  }
}

TEST(Dassl, CannotGoOnWithAWeightOfZeroOrAJacobianOfTheCallers) {
  DasslRun atZero({{0}, {0}, [](const ImplicitPoint& p) { p.r[0] = -p.yp[0]; }});
  ASSERT_EQ(atZero.To(1), DaeStatus::targetReached);
  // The weight is made of rtol times |y| plus atol, so with y = 0 it now vanishes; the first call
  // passed because atol was 1e-7.
  atZero.atol[0] = 0;
  EXPECT_EQ(atZero.To(9), DaeStatus::badWeight);
  EXPECT_THAT(atZero.printed.errors, HasSubstr("an invalid number has been generated"));

  DasslRun given(DecayWith());
  given.info[4] = 1;
  EXPECT_THROW(given.To(1), FatalExit);
}

TEST(Dassl, SpendsNoMoreThanItsBudgetOfStepsOnOneCall) {
  DasslRun run(DecayWith());
  run.info[6] = 1;
  // Steps of at most 1e-6 need at least 1000 to reach 1e-3 and a million to reach 1, twice the
  // budget. The first call's steps do not count against the second.
  run.work.maxStep = 1e-6;
  ASSERT_EQ(run.To(1e-3), DaeStatus::targetReached);
  const int before = run.work.steps;
  EXPECT_EQ(run.To(1), DaeStatus::tooManySteps);
  EXPECT_EQ(run.work.steps - before, 500000);
  EXPECT_THAT(run.printed.errors, HasSubstr("500000 steps taken without reaching 1."));
}

TEST(Dassl, ItsEulerStartSolvesOneStepOrLeavesThePointAsItWas) {
  for (const bool singular : {false, true}) {
    DasslRun run(DecayWith([=](const ImplicitPoint& p) { p.r[0] = singular ? 1 : p.r[0]; }));
    std::vector<double> y(1), yp(1), weights(1), residuals(1);
    double step = 0.25;
    run.work.matrixType = MatrixType::differencedFull;
    // An implicit Euler step of 0.25 gives y = 1 / 1.25 = 0.8. With a constant residual the matrix
    // is zero, the step is down to 0.03125 when it gives up, and y and yp hold the starting 1 and
    // -1.
    const DaeStatus status = ddaini(run.system, *run.matrix, 0, run.y, run.yp, y, yp, step, weights, residuals,
                                    run.work, 1e-9, false, {run.rtol, run.atol});
    EXPECT_EQ(status, singular ? DaeStatus::noInitialValues : DaeStatus::stepTaken);
    EXPECT_EQ(step, singular ? 0.25 / 8 : 0.25);
    EXPECT_NEAR(y[0], singular ? 1 : 0.8, 1e-14);
    EXPECT_NEAR(yp[0], -y[0], 1e-14);
  }
}

TEST(Dassl, RefusesIllegalInput) {
  // Each entry makes an otherwise legal run illegal. With one unknown, for instance, a lower width
  // of 1 is already too wide.
  const std::pair<std::function<void(DasslRun&)>, const char*> cases[] = {
      {[](auto& r) { r.info[0] = 2; }, "info vector"},
      {[](auto& r) { r.info[10] = 2; }, "info vector"},
      {[](auto& r) { r.y.clear(); }, "neq 0"},
      {[](auto& r) { r.info[8] = 1, r.work.maxOrder = 6; }, "maximum order 6"},
      {[](auto& r) { r.info[5] = r.work.lowerWidth = 1; }, "ml=1 should be between 0 and 1"},
      {[](auto& r) { r.info[5] = 1, r.work.upperWidth = -1; }, "mj=-1"},
      {[](auto& r) { r.rwork.pop_back(); }, "real storage"},
      {[](auto& r) { r.iwork.resize(3); }, "integer storage"},
      {[](auto& r) { r.rtol[0] = -1; }, "rtol -ve"},
      {[](auto& r) { r.atol[0] = -1; }, "atol -ve"},
      {[](auto& r) { r.rtol[0] = r.atol[0] = 0; }, "rtol and atol zero"},
      {[](auto& r) { r.y[0] = r.atol[0] = 0; }, "wt array"},
      {[](auto& r) { r.info[6] = 1; }, "hmax (0)"},
      {[](auto& r) { r.info[7] = 1; }, "ho=0"},
      {[](auto& r) { r.info[3] = 1, r.work.stopTime = -1; }, "tstop=-1"},
      {[](auto& r) { r.To(2); }, "tout=1 is less than t=2"},
      // A first call that took no step has left no history to go on from, whatever the words of the work say.
      {[](auto& r) { r.To(0), r.info[0] = CallMode::continuation; },
       "info[0]=1 but the integration has not been started"},
      {[](auto& r) { r.To(0.5), r.work.order = 6; }, "info[0]=1 but the integration has not been started"},
      {[](auto& r) { r.To(0.5), r.work.lastOrder = -1; }, "info[0]=1 but the integration has not been started"},
  };
  for (const auto& [spoil, message] : cases) {
    DasslRun run(DecayWith());
    // Some of these make a valid call first, so that the refusal falls on a later one.
    spoil(run);
    EXPECT_EQ(run.To(1), DaeStatus::illegalInput) << message;
    EXPECT_THAT(run.printed.errors, HasSubstr(message));
    EXPECT_EQ(run.info[0], CallMode::failed);
  }
}

TEST(Dassl, TakesNoStepToATargetWithinRoundingAndEndsOnAStopRequest) {
  DasslRun run(DecayWith([](const ImplicitPoint& p) { p.system.stopRequested = p.t > 1.5; }));
  run.t = 1;
  EXPECT_EQ(run.To(std::nextafter(1, 2)), DaeStatus::targetReached);
  // No step was taken, so the next call must still count as the first.
  EXPECT_EQ(run.info[0], CallMode::first);
  // Starts from y = 1 at t = 1, hence exp(1 - t) below; the stop request past 1.5 ends it well
  // before 9.
  run.To(9);
  EXPECT_EQ(run.info[0], CallMode::failed);
  EXPECT_NEAR(run.y[0], std::exp(1 - run.t), 1e-6);
  EXPECT_LT(run.t, 2);
}

}  // namespace
}  // namespace qel
