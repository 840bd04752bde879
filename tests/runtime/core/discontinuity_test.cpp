// The bookkeeping of discontinuities and the functions that report them. The protocol as a whole is tested through the
// model's frame.

#include <cmath>
#include <functional>

#include "runtime/core/limits.hpp"
#include "runtime/core/numbers.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"

namespace qel {
namespace {

using testing::HasSubstr;

// Both members refer into the fixture's system, so a call through them and a function that takes
// the system work on the same state.
struct DiscontinuityTest : RuntimeTest {
  DiscontinuityState& state = system.discontinuity;
  DisconMessages& messages = state.messages;
};

// Each row holds the flags of a first and a second component and what they merge to. In most rows
// one flag wins whatever the order, as 3 does over 4 and 8 over 3. Flags 5 and 6 are different:
// the later one stands, so 6 then 5 gives 5 and 5 then 6 gives 6.
TEST_F(DiscontinuityTest, TheFlagsOfTwoComponentsMerge) {
  const int cases[][3] = {{4, 5, 5}, {5, 4, 5}, {3, 5, 3}, {3, 4, 3}, {4, 3, 3}, {6, 5, 5},
                          {5, 6, 6}, {6, 3, 6}, {8, 3, 8}, {8, 4, 8}, {3, 8, 8}, {4, 7, 4}};
  messages.SuspendDisconMessages();
  for (const auto& [first, second, merged] : cases) {
    DiscontinuityState::EvaluationFlags flags{CallFlag::recording};
    for (const int reported : {first, second}) {
      // The block's flag is what the component has just reported; the call folds it into
      // flags.merged, which carries over to the second component.
      flags.block = CallFlag{reported};
      state.CheckSubmodelDisconFlag(flags, "X", 1);
    }
    EXPECT_EQ(flags.merged, CallFlag{merged}) << first << " then " << second;
  }
  EXPECT_TRUE(messages.recorded().empty());
}

// LockDiscreteValue is offered 2 but returns the stored 1, and that refused change raises the
// status from smooth to a full discontinuity. The smooth change reported afterwards must not lower
// it again. None of these reports gave a time, so asking for one is fatal.
TEST_F(DiscontinuityTest, AKinkOutranksASmoothChange) {
  state.SetDisconModeAndStatus(CallFlag::recording);
  state.ReportDisconChangeSmooth(true, true);
  EXPECT_EQ(state.GetDisconStatus(), CallFlag::smoothDiscontinuity);
  int stored = 1;
  EXPECT_EQ(state.LockDiscreteValue(2, stored), 1);
  state.ReportDisconChangeSmooth(true, true);
  EXPECT_EQ(state.GetDisconStatus(), CallFlag::discontinuity);
  EXPECT_THAT(FatalMessageOf([&] { state.GetTimeDiscon(); }), HasSubstr("when none has been reported"));
}

// The smooth step end lies at 2 and the kink before, on or after it. The earlier of the two
// decides the status, and at the tie the kink wins: 1 and 2 give a timed discontinuity, 3 a smooth
// one. Both orders of reporting must agree.
TEST_F(DiscontinuityTest, OfAKinkAndASmoothStepEndTheEarlierCounts) {
  state.SetStepEndIsDiscon(false);
  for (const double kink : {1.0, 2.0, 3.0}) {
    for (const bool kinkFirst : {true, false}) {
      state.BeginDisconStep(0, 10);
      state.SetDisconTime(4);
      state.SetDisconModeAndStatus(CallFlag::recording);
      if (kinkFirst) state.ReportTimeDiscon(kink);
      state.CheckStepEndDiscon(2, false);
      if (!kinkFirst) state.ReportTimeDiscon(kink);
      EXPECT_EQ(state.GetDisconStatus(), kink > 2 ? CallFlag::timedSmoothDiscontinuity : CallFlag::timedDiscontinuity);
      EXPECT_EQ(state.SmoothDisconInRange(0, 4), kink > 2) << kink;
    }
  }
}

// At time 1 the requests for 3 and then 2 are refused but remembered, and the earlier, 2, becomes
// the pending event. It has to be held before time moves to 2; the request for 2 is then granted.
// Once cleared, nothing is pending in even the widest range.
TEST_F(DiscontinuityTest, ATimeEventFiresOnceTheSolverHoldsIt) {
  EXPECT_TRUE(RequestTimeEvent(system, 2));
  system.firstEvaluation = false;
  state.SetDisconModeAndStatus(CallFlag::recording);
  state.SetDisconTime(1);
  EXPECT_FALSE(RequestTimeEvent(system, 3));
  EXPECT_FALSE(RequestTimeEvent(system, 2));
  state.HoldPendingEventTime();
  state.SetDisconTime(2);
  EXPECT_EQ(state.GetPendingEventTime(), 2);
  EXPECT_TRUE(RequestTimeEvent(system, 2));
  state.ClearPendingEventTime();
  EXPECT_FALSE(state.PendingEventInRange(0, 1e300));
}

// An empty ring prints nothing. Of 21 messages the first is overwritten; going back to time 3 then
// drops those from 4 on, which leaves the messages of 2 and 3.
TEST_F(DiscontinuityTest, TheRingKeepsTheLastTwentyAndForgetsWhatDidNotComeTrue) {
  messages.PrintLastDisconMessage(stderr);
  messages.PrintDisconMessages(true);
  EXPECT_EQ(printed.errors, "");

  for (int i = 1; i <= 21; ++i) {
    messages.SetDisconMessageTime(i);
    messages.AddDisconMessage(DisconMessageType::component, "X", i);
  }
  messages.SetDisconMessageTime(3);
  messages.RestoreDisconMessage();
  messages.PrintDisconMessages(false);
  EXPECT_EQ(printed.errors,
            "The last 2 discontinuity messages were:\n\n"
            "   X instance 2 discontinuity at  2 s\n   X instance 3 discontinuity at  3 s\n"
            "\n\nYour system may not have an equilibrium state.\n\n");
}

// The entries come out by name and then by instance, not in order of arrival: X 1 was added after
// X 2 but stands before it. The repeated X 2 is counted twice, the input change is logged under
// another name, and the panic gets no entry.
TEST_F(DiscontinuityTest, TheLogCountsByComponentInOrder) {
  using enum DisconMessageType;
  system.discLog.DISCLOG_SetParam(1);
  for (const DisconMessage& message : std::initializer_list<DisconMessage>{{component, "X", 2},
                                                                           {inputChange, "DYNAMIC_INPUT_CHANGE"},
                                                                           {component, "X", 1},
                                                                           {panic, "A"},
                                                                           {component, "X", 2}}) {
    messages.AddDisconMessage(message.type, message.name, message.instance);
    system.discLog.LogLastDisconMessage(messages);
  }
  std::string log;
  for (const DiscLogEntry& entry : system.discLog.entries()) {
    log += platform::Format("%s %d: %d; ", entry.name.c_str(), entry.instance, entry.count);
  }
  EXPECT_EQ(log, "MODEL_INPUT_CHANGE 0: 1; X 1: 1; X 2: 2; ");
}

TEST(InputChange, AnyDifferenceCountsFromTheThirdStep) {
  const double held[] = {1, 2};
  // The second value is the very next double above 2, the smallest change there can be.
  const double nudged[] = {1, 2 + 0x1p-51};
  bool changed = true;
  DetectInputChange(held, held, 1, changed);
  EXPECT_TRUE(changed);
  DetectInputChange(held, held, 2, changed);
  EXPECT_FALSE(changed);
  DetectInputChange(held, nudged, 2, changed);
  EXPECT_TRUE(changed);
}

// Each row starts on the branch that suits `from` and then moves to `to`, where another branch
// applies. While recording, the function keeps to the old branch and reports the crossing: limit
// from 0 to -3 gives -3. Evaluated freely it picks the right branch and gives -1.
TEST_F(DiscontinuityTest, ALockedFunctionContinuesItsBranchAndReportsTheCrossing) {
  int branch = 0;
  double wraps = 0;
  system.firstEvaluation = false;
  const auto limit = [&](double x) { return dlimit(state, x, -1, 1, branch); };
  const auto root = [&](double x) { return LsqrtaLocked(state, x, 4, branch); };
  const struct {
    std::function<double(double)> function;
    double from, to, locked, free;
  } cases[] = {
      {limit, 0.5, 1, 1, 1},
      {limit, 2, 0.5, 1, 0.5},
      {limit, 0, -3, -3, -1},
      {limit, -1, 0, -1, 0},
      {[&](double x) { return LockedMin(state, x, 1, branch); }, 1, 0.5, 1, 0.5},
      {[&](double x) { return absdis(state, x, branch); }, 0, -2, -2, 2},
      {root, 1, 9, 4.5, 3},
      {root, -9, -1, -1, -0.5},
      {[&](double x) { return ModuloLocked(system, x, 0, 0, 360, wraps); }, 360, 370, 370, 10},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.from << " to " << row.to);
    state.SetDisconModeAndStatus(CallFlag::free);
    // The rows share `branch`, so a free call has to choose it anew before the recording starts.
    // The same argument again must then report nothing.
    row.function(row.from);
    state.SetDisconModeAndStatus(CallFlag::recording);
    row.function(row.from);
    EXPECT_FALSE(state.HasReport());
    EXPECT_EQ(row.function(row.to), row.locked);
    EXPECT_TRUE(state.HasReport());
    state.SetDisconModeAndStatus(CallFlag::free);
    EXPECT_EQ(row.function(row.to), row.free);
  }
  EXPECT_THAT(FatalMessageOf([&] { lsqrta(state, 1, 0, branch, true); }), HasSubstr("xcrit = 0"));
}

// With a range from 0 to 3, 30 wraps to the upper bound 3 but -30 to 0, and -31 becomes -31 + 33 =
// 2. Infinity comes back unchanged and does not spoil the count: the 5 after it gives 2 with one
// wrap.
TEST_F(DiscontinuityTest, ModuloKeepsItsUpperBoundAndReachesAnyValueAtOnce) {
  system.firstEvaluation = false;
  double wraps = 0;
  const double path[][2] = {{3, 3}, {30, 3}, {-30, 0}, {-31, 2}, {1e20, 1}, {4, 1}, {HUGE_VAL, HUGE_VAL}, {5, 2}};
  for (const auto& [x, wrapped] : path) EXPECT_EQ(ModuloLocked(system, x, 0, 0, 3, wraps), wrapped) << x;
  EXPECT_EQ(wraps, 1);
  EXPECT_TRUE(std::isnan(ModuloLocked(system, NAN, 0, 0, 3, wraps)));
}

// The rounded corner of the limit reaches from 0.75 to 1.25. A step h inside its ends, the curve
// may leave the straight line by about h squared, or 1e-12; a kink in the slope would show as an
// error near h itself, 1e-6.
TEST(SmoothFunctions, MeetTheirLinesInValueAndSlope) {
  const double h = 1e-6;
  const auto limit = [](double x) { return SmoothLimit(x, -1, 1, 0.25); };
  for (const double side : {1.0, -1.0}) {
    EXPECT_NEAR(limit(side * (0.75 + h)), side * (0.75 + h), 2 * h * h);
    EXPECT_NEAR(limit(side * (1.25 - h)), side, 2 * h * h);
    EXPECT_NEAR(SmoothAbs(side * (0.5 - h), 0.5), 0.5 - h, 2 * h * h);
  }
  EXPECT_EQ(SmoothAbs(0, 0.5), 0.25);
}

TEST(Numbers, WorkedValues) {
  // Halves go up rather than away from zero, hence -2 and not -3.
  EXPECT_EQ(RoundHalfUp(-2.5), -2);
  EXPECT_EQ(RoundHalfUp(2.5), 3);
  // Toward zero from 1 the doubles lie 2^-53 apart, half of the spacing on the other side.
  EXPECT_EQ(nextnum(1, 0), 1 - 0x1p-53);
  EXPECT_EQ(nextnum(-1, -1), -1 + 0x1p-53);
  EXPECT_EQ(FirstBadNumber(std::vector<double>{1, NAN, HUGE_VAL}), 2);
  EXPECT_EQ(PowDoubleInt(2, -3), 0.125);
  EXPECT_EQ(PowDoubleInt(3, 7), 2187);
  EXPECT_EQ(DiffBeyondRounding(1, 1 + 0x1p-52), 0);
  EXPECT_EQ(DiffBeyondRounding(1, 1.5), -0.5);

  const double x[] = {1, 5};
  const double y[] = {1 + 5e-7, 6};
  // The 0 in the mask takes the pair 5 and 6 out of the comparison. What remains differs by 5e-7:
  // near enough for StatesClose, but more than the spacing of single precision at 1, about 1.2e-7.
  EXPECT_TRUE(StatesClose(x, y, std::vector{1, 0}));
  EXPECT_FALSE(StatesClose(x, y, std::vector{1, 1}));
  EXPECT_FALSE(StatesEqualSingle(x, y, std::vector{1, 0}));
}

}  // namespace
}  // namespace qel
