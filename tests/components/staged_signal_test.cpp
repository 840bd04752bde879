/*
 * Checks UD00, a signal built from linear stages that either runs once or repeats. Free calls move
 * the component to the stage for their time, while locked calls stay in the stage already chosen.
 * Recording calls reveal the time of the next stage boundary, which EventBetween returns, so its
 * result depends on the free call it makes first.
 */
#include "components/staged_signal.hpp"

#include <optional>

#include "tests/components/component_fixture.hpp"

namespace qel {
namespace {

// From 0 at 1 s up to 2 at 3 s, and down to 1 at 4 s.
const Settings ramps = {{"start_time", 1},      {"number_of_stages", 2},   {"stage1_end_value", 2},
                        {"stage1_duration", 2}, {"stage2_start_value", 2}, {"stage2_end_value", 1},
                        {"stage2_duration", 1}};

struct Profile : TestComponent<StagedSignal> {
  explicit Profile(const Settings& changes) : TestComponent(UD00, ramps) {
    for (const auto& [name, value] : changes) parameters.Set(name, value);
  }

  double At(double time, CallFlag flag = CallFlag::free) { return UD00_calc(Begin(flag, time), component); }

  // What a solver that restarts at one time and steps to another is told.
  std::optional<double> EventBetween(double from, double to) {
    // This free call selects the stage at the start of the step. Without it the recording call
    // would look for the end of whatever stage an earlier call had left behind.
    At(from);
    system.discontinuity.BeginDisconStep(from, 1e30);
    At(to, CallFlag::recording);
    return Reported() ? std::optional(system.discontinuity.GetTimeDiscon()) : std::nullopt;
  }
};

TEST(StagedSignal, RunsOnceAndWarnsOnceThatItHasEnded) {
  Profile profile({});
  UD00_init(profile.component);
  for (const auto& [time, value] : {std::pair{0.5, 0.0}, {3, 2}, {3.5, 1.5}, {4.5, 1}, {9, 1}, {2, 1}}) {
    EXPECT_EQ(profile.At(time), value) << time;
  }
  EXPECT_EQ(profile.printed.errors,
            "\nEntering into stage 3 which has not been defined (t=4.5s).\nThe stages are set for time up to 4s."
            "\nOutput value will remain constant to 1.\nWarning in UD00 instance 1\n");

  // The last free call, at 2, went back to stage 1. Locked there, its slope of 1 is carried past
  // the end at 3, giving 3.25 - 1 = 2.25.
  EXPECT_EQ(profile.At(3.25, CallFlag::locked), 2.25);
  EXPECT_EQ(profile.EventBetween(0, 3.25), 1);
  EXPECT_EQ(profile.EventBetween(2, 3.25), 3);
  EXPECT_EQ(profile.EventBetween(4, 100), std::nullopt);
}

TEST(StagedSignal, WithAllEightStagesEndsSilently) {
  Profile profile({{"number_of_stages", 8}, {"stage8_end_value", 7}});
  UD00_init(profile.component);
  EXPECT_EQ(profile.At(1e8), 7);
  EXPECT_EQ(profile.printed.errors, "");
}

TEST(StagedSignal, RepeatsWhenCyclic) {
  Profile profile({{"cyclic", 2}});
  UD00_init(profile.component);
  // One period lasts 3, from 1 to 4. At 6.5 the signal is 2.5 into a period, halfway down stage 2,
  // hence 1.5; at 3e12 + 2 it is 1 into one.
  for (const auto& [time, value] : {std::pair{0.5, 0.0}, {4, 0}, {6.5, 1.5}, {7, 0}, {3e12 + 2, 1}, {5, 1}}) {
    EXPECT_EQ(profile.At(time), value) << time;
  }
  EXPECT_EQ(profile.EventBetween(5, 8), 6);  // the same stage, a period later
  EXPECT_EQ(profile.printed.errors, "");
}

TEST(StagedSignal, ARestartAtAReportedEndIsInTheNextStageWhateverTheRounding) {
  Profile profile({{"cyclic", 2}, {"start_time", 0.3}, {"stage1_duration", 0.1}, {"stage2_duration", 0.7}});
  UD00_init(profile.component);
  double time = 0.3;
  // Each reported time becomes the next restart. A restart still placed in the ending stage would
  // give 1 instead of 0 at a period's end, or repeat an event and spoil the final time: 1000
  // periods of 0.8 after 0.3 make 800.3.
  for (int event = 0; event < 2000; ++event) {
    ASSERT_NEAR(profile.At(time), event % 2 == 0 ? 0 : 2, 1e-9) << event;
    time = profile.EventBetween(time, time + 1).value();
  }
  EXPECT_NEAR(time, 800.3, 1e-9);
}

TEST(StagedSignal, ATinyPeriodTakesNoTime) {
  // About 5e299 periods have passed at time 1, so stepping through them one by one would never
  // finish.
  Profile profile({{"cyclic", 2}, {"start_time", 0}, {"stage1_duration", 1e-300}, {"stage2_duration", 1e-300}});
  UD00_init(profile.component);
  EXPECT_THAT(profile.At(1), testing::AllOf(testing::Ge(0), testing::Le(2)));
  profile.EventBetween(1, 2);
}

TEST(StagedSignal, ACountChangedDuringTheRunStaysWithinTheStagesThatWereChecked) {
  Profile profile({});
  UD00_init(profile.component);
  // Init is not repeated, so a count of 1000 has to act like 2 and end at 1, and -5 has to act
  // like 1 and end at 2.
  for (const auto& [count, value] : {std::pair{1000, 1.0}, {-5, 2}}) {
    profile.parameters.Set("number_of_stages", count);
    EXPECT_EQ(profile.At(50, CallFlag::free), value);
  }
}

TEST(StagedSignal, RefusesEmptyStagesAndCountsOutOfRange) {
  const std::pair<Settings, std::string> cases[] = {
      {{{"stage1_duration", -1}, {"stage2_duration", 0}}, "Stage 1 has duration -1\nThis is not possible"},
      {{{"stage2_duration", 1e-20}}, "Stage 2 has duration 1e-20\nThis is not possible"},
      {{{"number_of_stages", 1000}}, "\nnumber of stages must be in range [1..8].\n"},
      {{{"number_of_stages", 0}, {"cyclic", 3}},
       "\nnumber of stages must be in range [1..8].\n\ncyclic must be in range [1..2].\n"},
  };
  for (const auto& [settings, message] : cases) {
    Profile profile(settings);
    EXPECT_EQ(profile.FatalMessageOf([&] { UD00_init(profile.component); }),
              message + "\nFatal error in UD00 instance 1.\nTerminating the program.\n");
  }
}

}  // namespace
}  // namespace qel
