/*
 * Checks how sample clocks propose time events and how the step factor shortens a step towards an
 * event or a zero crossing. The tests act as the driver: they clear the proposal, evaluate the
 * equations, accept the samples and read the next event time. All of this state sits in the
 * fixture's instance block, so counters and crossing history carry over from call to call unless a
 * test resets them.
 */
#include <cfloat>

#include "corvath/support/runtime/crossing_step.hpp"
#include "corvath/support/runtime/time_events.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"

namespace corvath {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Events : public InEvaluation {
 protected:
  Events() { next = noTimeEvent; }

  // One event evaluation, as the driver frames it.
  template <class Equations>
  bool Event(Equations equations) {
    // The proposal is cleared first, so each evaluation has to propose its next event again.
    // Samples are accepted only after the equations, which lets repeated passes inside one event
    // agree.
    next = noTimeEvent;
    block.nextSampleActive = {};
    const bool fired = equations();
    AcceptSamples(block);
    return fired;
  }

  // The step factor at a time where both values of the one crossing function are z.
  double Factor(double time, double z, bool initializing = false) {
    block.crossingActive[1] = true;
    double derivative = 2;
    crossingStepFactor(block, time, initializing, initializing, std::array{z, z}, {&derivative, 1});
    EXPECT_EQ(derivative, 2 * block.solverRealBlock.stepFactor);
    return block.solverRealBlock.stepFactor;
  }

  // A reference into the block, bound before the constructor body runs, so assigning to it changes
  // what the runtime functions see.
  double& next = block.solverRealBlock.nextTimeEvent;
};

TEST_F(Events, ProposalsWithinRoundingMergeIntoTheLatest) {
  // The proposals accumulate in order. 1 - DBL_EPSILON is earlier but within rounding, so the
  // later value stays; 0.5 is clearly earlier and replaces it; 2 is later and is ignored.
  const std::pair<double, double> proposalAndEvent[] = {
      {1, 1}, {1 + 3 * DBL_EPSILON, 1 + 3 * DBL_EPSILON}, {1 - DBL_EPSILON, 1 + 3 * DBL_EPSILON}, {0.5, 0.5}, {2, 0.5}};
  for (const auto& [proposal, event] : proposalAndEvent) {
    setNextTimeEvent(proposal, block);
    EXPECT_EQ(next, event);
  }
}

TEST_F(Events, ASampleFiresOnceAtEveryInstantDespiteRounding) {
  const SampleClock clock{0, 0.1, 0};
  double time = 0;
  // The next time comes from the second, non-firing evaluation, so that one must propose too. Each
  // instant has to equal the product instant * 0.1 exactly, not a running sum.
  for (int instant = 0; instant < 100; ++instant, time = next) {
    ASSERT_EQ(time, instant * 0.1);
    ASSERT_TRUE(Event([&] { return modelSample(block, time, clock, instant == 0, true); })) << instant;
    ASSERT_FALSE(Event([&] { return modelSample(block, time, clock, false, true); }));
  }
}

TEST_F(Events, SampleCounters) {
  // The counter is one more than the index of the next instant, so the next event is start +
  // (counter - 1) * interval: at 0.35 with interval 0.1 the counter becomes 5 and the event 0.4. A
  // time 1e-15 before an instant counts as reaching it, 1e-12 does not. Without initialization the
  // counter does not go back, as the last case shows.
  const struct {
    double counter;
    bool active, initialize, event;
    double time, start, interval;
    bool fires;
    double counterAfter, nextEvent;
  } cases[] = {
      {0, false, true, false, 0.25, 0, 0.1, false, 4, noTimeEvent},
      {0, false, true, true, 0, 1, 0.5, false, 1, 1},
      {2, true, false, true, 1 - 1e-15, 0, 1, true, 3, 2},
      {2, true, false, true, 1 - 1e-12, 0, 1, false, 2, 1},
      {2, true, false, true, 0.35, 0, 0.1, true, 5, 0.4},
      {2, true, false, true, 1e12, 0, 1, true, 1e12 + 2, 1e12 + 1},
      {2, false, false, true, 0.35, 0, 0.1, false, 5, 0.4},
      {10, false, true, false, 0.05, 0, 0.1, false, 2, noTimeEvent},
      {10, false, false, true, 0.05, 0, 0.1, false, 10, 0.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    block.solverRealBlock = {.nextTimeEvent = noTimeEvent};
    block.sampleCounter[0] = c.counter;
    block.sampleActive[0] = c.active;
    EXPECT_EQ(modelSample(block, c.time, {c.start, c.interval, 0}, c.initialize, c.event), c.fires);
    EXPECT_EQ(block.sampleCounter[0], c.counterAfter);
    EXPECT_EQ(next, c.nextEvent);
    EXPECT_EQ(block.solverRealBlock.timeScale, c.start);
  }
}

TEST_F(Events, AClockThatCannotAdvanceIsAnError) {
  EXPECT_THAT(ErrorOf([&] { modelSample(block, 0, {0, 0, 0}, false, false); }), HasSubstr("positive sample interval"));
  EXPECT_THROW(subsampleTrigger(block, 0, {0, 1, 0}, 0, 0, SampleMode::skip, false), RuntimeError);
  // Near time 1 an interval of 1e-17 is lost in rounding, so the next instant could not lie later.
  EXPECT_THAT(ErrorOf([&] { modelSample(block, 1, {0, 1e-17, 0}, true, true); }), HasSubstr("too small"));
}

TEST_F(Events, ATriggerFiresInEveryPassOfItsEvent) {
  const auto trigger = [&] { return sampleTrigger(block, 3, {3, 1, 0}, SampleMode::normal, true); };
  EXPECT_TRUE(Event([&] { return trigger() && trigger(); }));
  EXPECT_EQ(next, 4);
  EXPECT_FALSE(Event(trigger));
}

TEST_F(Events, ASubsampleTakesEveryThirdInstant) {
  for (const int shift : {0, 2}) {
    for (int time = 0; time < 7; ++time) {
      // Zero marks the trigger's own instants: 2 and 5 for shift 0, but 0, 3 and 6 for shift 2.
      const int sinceOwn = (time + 1 + shift) % 3;
      EXPECT_EQ(Event([&] {
                  return subsampleTrigger(block, time, {0, 1, 0}, shift, 3, SampleMode::initialize, true);
                }),
                sinceOwn == 0);
      EXPECT_EQ(next, time + 3 - sinceOwn);
    }
  }
}

TEST_F(Events, AStepEndsJustPastThePredictedCrossing) {
  // Values falling by 1 per step from 0.5 would cross after half a step, and the factor 0.54 ends
  // just beyond that. A time event 1.5 steps away leaves the full step of 1.
  const struct {
    std::array<double, 4> approach;
    double timeEvent, factor;
  } cases[] = {
      {{0.9, 0.9, 1.0, 0.4}, noTimeEvent, 0.8666666666666667},  // linear
      {{3.5, 2.5, 1.5, 0.5}, noTimeEvent, 0.54},
      {{5.0, 3.0, 1.6, 0.5}, noTimeEvent, 0.6480423822083563},
      {{-5.0, -3.0, -1.6, -0.5}, noTimeEvent, 0.6480423822083563},
      {{2.9, 3.0, 1.6, 0.5}, noTimeEvent, 0.674317246456699},
      {{3.5, 2.5, 1.5, 0.5}, 3.8, 0.8},  // the largest prediction wins
      {{3.5, 2.5, 1.5, 0.5}, 4.5, 1},
  };
  for (const auto& [approach, timeEvent, factor] : cases) {
    terminalReset(block);
    next = noTimeEvent;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Factor(k, approach[k], k == 0), 1);
    next = timeEvent;
    EXPECT_NEAR(Factor(3, approach[3]), factor, 1e-15);
  }
}

TEST_F(Events, TheStepAfterAShortOneIsStretchedAndTimeSetBackStartsAfresh) {
  Factor(0, 1, true);
  next = 0.015;
  // Braced initializers are evaluated left to right, so these calls run in time order. At 0.01 the
  // event at 0.015 is half a step of 0.01 away, hence 0.5.
  const std::vector<double> factors = {Factor(0.01, 1), Factor(0.015, 1), Factor(0.02, 1), Factor(0.03, 1),
                                       Factor(0.002, 1)};
  const auto near = [](double x) { return testing::DoubleNear(x, 1e-15); };
  EXPECT_THAT(factors, ElementsAre(near(0.5), near(0.5), near(1.5), 1, 1));
  EXPECT_EQ(block.scaledStepSize, 0.01);
}

}  // namespace
}  // namespace corvath
