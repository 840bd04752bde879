/*
 * Drives the fixed-step Adams-Bashforth and Runge-Kutta routines over problems with known
 * solutions and compares order, exactness, stage marks and output times. Solve takes a step and
 * then evaluates the right side at the new point; the two belong together, since the slopes left
 * in odeWork are what the next step is given. The last test leaves the stepping to FixedStepRun
 * and reads back the records it stored.
 */
#include "runtime/solvers/fixed_step.hpp"

#include <cmath>

#include "runtime/solvers/fixed_step_run.hpp"
#include "tests/runtime/solvers/problem_fixture.hpp"

namespace qel {
namespace {

using enum RungeKuttaVariant;
using testing::DoubleNear;
using testing::Pointwise;

struct Scheme {
  decltype(&RungeKuttaStep) step;
  int order;
  RungeKuttaVariant variant = standard;
};

// The states at t = 1.
std::vector<double> Solve(const Scheme& scheme, const std::vector<double>& start, const RightSide& rightSide,
                          int steps) {
  Problem problem(start, rightSide);
  GlobalSystem& system = problem.system;
  FixedStepData& data = CreateFixedStepData(system);
  SetFixedStepVariant(system, scheme.variant);
  double t = 0;
  for (int i = 0; i < steps; ++i) {
    scheme.step(system, data, scheme.order, t, 1.0 / steps, system.states, system.odeWork);
    EvaluateFreely(system, system.odeWork, system.states, t);
  }
  // Callers use 1, 64 or 128 steps, so 1.0 / steps and its multiples are exact in binary and t can
  // be compared for equality.
  EXPECT_EQ(t, 1);
  return system.states;
}

TEST(FixedStep, ConvergesAtItsOrder) {
  // The Euler step with which Adams-Bashforth starts holds it to second order.
  const std::pair<Scheme, int> cases[] = {
      {{AdamsBashforthStep, 1}, 1},
      {{AdamsBashforthStep, 2}, 2},
      {{AdamsBashforthStep, 3}, 2},
      {{AdamsBashforthStep, 4}, 2},
      {{AdamsBashforthStep, -5}, 1},
      {{AdamsBashforthStep, 99}, 2},
      {{RungeKuttaStep, 1}, 1},
      {{RungeKuttaStep, 2}, 2},
      {{RungeKuttaStep, 3}, 3},
      {{RungeKuttaStep, 4}, 2},
      {{RungeKuttaStep, 1, alternative}, 1},
      {{RungeKuttaStep, 2, alternative}, 2},
      {{RungeKuttaStep, 3, alternative}, 3},
      {{RungeKuttaStep, 4, alternative}, 4},
      {{RungeKuttaStep, 0, alternative}, 4},
      {{RungeKuttaStep, 99, alternative}, 4},
  };
  // From {1, 0, 1} the solutions are exp(-t), t and t - 1 + 2 exp(-t), the last of which is 2
  // exp(-1) at t = 1.
  const RightSide rightSide = [](const Point& p) {
    p.dy[0] = -p.y[0];
    p.dy[1] = 1;
    p.dy[2] = p.t - p.y[2];  // tests the times of the stages
  };
  for (const auto& [scheme, expected] : cases) {
    SCOPED_TRACE(testing::Message() << "row " << &scheme - &cases[0].first << ", order " << scheme.order);
    const std::vector<double> coarse = Solve(scheme, {1, 0, 1}, rightSide, 64);
    const std::vector<double> fine = Solve(scheme, {1, 0, 1}, rightSide, 128);
    // Halving the step divides the error by 2 to the power of the order: a second-order scheme
    // leaves a quarter, and log2(4) is 2.
    EXPECT_NEAR(std::log2((coarse[0] - std::exp(-1)) / (fine[0] - std::exp(-1))), expected, 0.1);
    EXPECT_NEAR(std::log2((coarse[2] - 2 * std::exp(-1)) / (fine[2] - 2 * std::exp(-1))), expected, 0.1);
    EXPECT_NEAR(fine[1], 1, 1e-15);
  }
}

TEST(FixedStep, AdamsBashforthIsExactForPolynomialsOnceStartedAndAcrossTheCounterWrap) {
  for (int order = 1; order <= 4; ++order) {
    Problem problem({0}, [order](const Point& p) { p.dy[0] = order * std::pow(p.t, order - 1); });
    GlobalSystem& system = problem.system;
    FixedStepData& data = CreateFixedStepData(system);
    double t = 0;
    for (int step = 1; step <= 8; ++step) {
      if (step == 5) data.stepCount = 9999997;
      const double before = system.states[0];
      AdamsBashforthStep(system, data, order, t, 1, system.states, system.odeWork);
      EvaluateFreely(system, system.odeWork, system.states, t);
      // Order 3 needs three slopes, which are first at hand in the third step; earlier steps are
      // of lower order and miss the polynomial.
      if (step < order) continue;
      EXPECT_NEAR(system.states[0] - before, std::pow(t, order) - std::pow(t - 1, order), 1e-11) << order;
    }
    // Four steps counted on from 9999997 would give 10000001, so 12 shows the wrap, with the
    // increments above still exact across it.
    EXPECT_EQ(data.stepCount, 12);
  }
}

TEST(FixedStep, MarksOnlyTheStagesAsActive) {
  std::vector<bool> active;
  Solve(
      {RungeKuttaStep, 3}, {1}, [&](const Point& p) { active.push_back(IsFixedStepStageActive(p.system)); }, 1);
  // One third-order step evaluates at its start, at two further stages and at its end; the middle
  // two carry the mark.
  EXPECT_THAT(active, testing::ElementsAre(false, true, true, false));
}

TEST(FixedStepRun, WritesRecordsAtTheFirstStepOnOrAfterEachOutputTime) {
  const struct {
    double printInterval;
    std::vector<double> times;
    bool warns;
  } cases[] = {{0.3, {0, 0.3, 0.6, 0.9, 1}, false}, {0.35, {0, 0.4, 0.8, 1}, true}};
  // An interval of 0.35 is 3.5 steps, so records fall on every fourth step, at 0.4 and 0.8, and
  // then at the end.
  for (const auto& [printInterval, times, warns] : cases) {
    const test::ScratchDirectory directory;
    Problem problem({1}, Decay);
    GlobalSystem& system = problem.system;
    problem.StoreResults(directory);
    problem.context.settings.SetCommunicationInterval(printInterval);
    system.runFlags.SetFixedStepCode(RunFlags::adamsBashforthCode + 1);
    double t = 0;
    FixedStepRun(system, 1, t, 1, printInterval, system.states, system.odeWork, FixedStepFamily::adamsBashforth, 0.1);
    // Order 1 is Euler's method, which multiplies the state by 1 - 0.1 in each of the ten steps.
    EXPECT_NEAR(system.states[0], std::pow(0.9, 10), 1e-15);
    EXPECT_THAT(problem.RecordedTimes(), Pointwise(DoubleNear(1e-12), times));
    EXPECT_EQ(problem.printed.output.find("(0.1) is not an integer submultiple") != std::string::npos, warns);
  }
}

}  // namespace
}  // namespace qel
