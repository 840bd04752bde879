// Variables of every category and type, the model's objects, and directional derivatives where the model fails.
#include <climits>
#include <cmath>

#include "corvath/fmi/directional_derivative.hpp"
#include "corvath/fmi/fmu_state.hpp"
#include "corvath/fmi/termination.hpp"
#include "tests/corvath/fmi/instance_fixture.hpp"

namespace corvath {
namespace {

using enum VariableCategory;
using testing::ElementsAre;

constexpr fmi2ValueReference u = Reference(input), y = Reference(output, 0, 1), text = Reference(string);

// The hook counts its evaluations and takes its error code from failureAt, so a test can make the
// model fail for chosen inputs only.
class Variables : public WithInstance {
 protected:
  // y = u^2, unless the test has a failure for this u.
  Variables() {
    model.size = {.nx = 1, .nu = 1, .ny = 1, .nw = 1, .np = 1, .nstr = 1};
    model.outputs = [this](auto& context) {
      ++evaluations;
      context.outputs[0] = context.inputs[0] * context.inputs[0];
      context.block.errorCode = failureAt(context.inputs[0]);
    };
  }

  int evaluations = 0;
  std::function<QiErr(double)> failureAt = [](double) { return QiErr::ok; };
};

TEST_F(Variables, TheModelIsEvaluatedOnlyAfterAChange) {
  Initialize();
  evaluations = 0;
  for (const double value : {3.0, 3.0, 0.0, -0.0}) {
    Set(u, value);
    EXPECT_EQ(Get(y), value * value);
  }
  // The first 3 and the 0 are changes. The second 3 is not, nor is -0.0, which compares equal to
  // 0.0.
  EXPECT_EQ(evaluations, 2);
}

TEST_F(Variables, WhatMayBeSetDependsOnTheMode) {
  // Tries to set every category at level 0 and returns those that were accepted. At level 1 each
  // of them must be refused in every mode.
  const auto settable = [&] {
    std::vector<VariableCategory> accepted;
    for (const auto category : {parameter, state, derivative, output, input, auxiliary, string, VariableCategory{7}}) {
      if (Set(Reference(category), 1) == fmi2OK) accepted.push_back(category);
      EXPECT_EQ(Set(Reference(category, 1), 1), fmi2Warning);
    }
    return accepted;
  };
  Instantiate();
  EXPECT_THAT(settable(), ElementsAre(parameter, state, derivative, output, input, auxiliary));
  EnterInitialization();
  EXPECT_THAT(settable(), ElementsAre(parameter, state, input, auxiliary));
  Initialize();
  EXPECT_THAT(settable(), ElementsAre(parameter, state, input));
}

TEST_F(Variables, ASetterThatEndsEarlyKeepsAndMarksWhatItStored) {
  Initialize();
  // Brings y up to date first, so the 16 read below shows that the setter marked the input as
  // changed.
  Get(y);
  // The list is worked through in order: u is stored, y is refused and ends the call, and the
  // state after it stays at 0.
  EXPECT_EQ(fmiSetInteger(*instance, std::array{u, y, Reference(state)}, std::array{4, 5, 6}), fmi2Warning);
  EXPECT_EQ(TakeLog(), "1 fmiSetInteger: may not change #i335544320# at this stage, setting of variable ignored\n");
  EXPECT_EQ(Get(y), 16);
  EXPECT_EQ(Get(Reference(state)), 0);
}

TEST_F(Variables, IntegersAreCutTowardsZeroAndHeldInRange) {
  Initialize();
  // Beyond the range of int the nearest limit is used, infinities included, and NaN becomes 0.
  for (const auto& [stored, expected] :
       {std::pair{-2.7, -2}, {0.5, 0}, {1e300, INT_MAX}, {-HUGE_VAL, INT_MIN}, {NAN, 0}}) {
    Set(u, stored);
    // Starts at 1, so that an expected 0 proves that the getter wrote something.
    int integer = 1, boolean = 1;
    fmiGetInteger(*instance, {&u, 1}, {&integer, 1});
    fmiGetBoolean(*instance, {&u, 1}, {&boolean, 1});
    EXPECT_EQ(integer, expected);
    // The Boolean getter hands out the same integer and does not reduce it to 0 or 1.
    EXPECT_EQ(boolean, expected);
  }
}

TEST_F(Variables, AStringKeepsItsPlaceAndFiveHundredCharacters) {
  Initialize();
  fmi2String value = nullptr;
  ASSERT_EQ(fmiGetString(*instance, {&text, 1}, {&value, 1}), fmi2OK);
  EXPECT_STREQ(value, "start");
  const std::string longText(600, 'a');
  ASSERT_EQ(fmiSetString(*instance, {&text, 1}, std::array{longText.c_str()}), fmi2OK);
  // The pointer obtained before the change shows the new text, cut from 600 to 500 characters.
  EXPECT_EQ(value, longText.substr(0, 500));
  // Source and destination are the same buffer here, which the setter has to cope with.
  ASSERT_EQ(fmiSetString(*instance, {&text, 1}, {&value, 1}), fmi2OK);
  EXPECT_EQ(fmiSetString(*instance, {&u, 1}, {&value, 1}), fmi2Warning);
  EXPECT_EQ(TakeLog(), "1 fmiSetString: cannot set #s83886080#  \n");
  fmiReset(*instance);
  EXPECT_STREQ(value, "start");
}

TEST_F(Variables, OnlyARealGetterSurvivesARuntimeError) {
  struct Case {
    int code;
    fmi2Status real, integer;
  };
  // Codes -995 and -990 count as success, while -999 and -989 are errors. Code 1 is the one that a
  // Real getter merely discards and an Integer getter turns into an error.
  for (const auto& [code, realStatus, integerStatus] : {Case{1, fmi2Discard, fmi2Error},
                                                        {-999, fmi2Error, fmi2Error},
                                                        {-995, fmi2OK, fmi2OK},
                                                        {-990, fmi2OK, fmi2OK},
                                                        {-989, fmi2Error, fmi2Error}}) {
    SCOPED_TRACE(code);
    // Works at u = 0, so that the initialization succeeds, and fails once u is 1.
    failureAt = [code](double input) { return input == 0 ? QiErr::ok : QiErr{code}; };
    Initialize();
    Set(u, 1);
    double real;
    int integer;
    EXPECT_EQ(fmiGetReal(*instance, {&y, 1}, {&real, 1}), realStatus);
    EXPECT_EQ(instance->mode == modeTerminated, realStatus == fmi2Error);
    // After a discarded Real the instance still runs, and this call evaluates the failing model
    // again. After an error it is already terminated and has to answer with an error as well.
    EXPECT_EQ(fmiGetInteger(*instance, {&y, 1}, {&integer, 1}), integerStatus);
    EXPECT_EQ(instance->mode == modeTerminated, integerStatus == fmi2Error);
  }
}

TEST_F(Variables, ADirectionalDerivativeUsesTheSidesOnWhichTheModelWorks) {
  struct Case {
    QiErr below, above;
    fmi2Status status;
    double derivative;  // of u^2 at 3 with seed 2; a one-sided difference over 4e-5 is off by twice that
  };
  using enum QiErr;
  // With both sides the difference is central and exact for a square. With one side it gives 2(6 +
  // h) or 2(6 - h), and h = 4e-5 turns 12 into 12.00008 or 11.99992.
  for (const Case& test : {Case{ok, ok, fmi2OK, 12},
                           {failed, ok, fmi2OK, 12.00008},
                           {ok, failed, fmi2OK, 11.99992},
                           {failed, failed, fmi2Discard, 0},
                           {ok, stopped, fmi2Error, 0}}) {
    // The failure of the previous case would otherwise hit the initialization, where u is 0 and so
    // below 3.
    failureAt = [](double) { return ok; };
    Initialize();
    Set(u, 3);
    failureAt = [&](double input) { return input < 3 ? test.below : input > 3 ? test.above : ok; };
    double derivative = -1;
    EXPECT_EQ(fmiGetDirectionalDerivative(*instance, {&y, 1}, {&u, 1}, std::array{2.0}, {&derivative, 1}), test.status);
    EXPECT_NEAR(derivative, test.derivative, 1e-9);
    // The input must be back at 3 even if the evaluations around it failed.
    EXPECT_EQ(Get(u), 3);
  }
}

TEST_F(Variables, AKnownThatCannotBeSetLeavesTheOthersWhereTheyWere) {
  Initialize();
  double derivative = -1;
  // The first known, u, is acceptable and the second, y, is not. The refusal must leave u at 0.
  EXPECT_EQ(fmiGetDirectionalDerivative(*instance, {&y, 1}, std::array{u, y}, std::array{1.0, 1.0}, {&derivative, 1}),
            fmi2Warning);
  EXPECT_EQ(Get(u), 0);
}

TEST_F(Variables, AnObjectOfTheModelIsReleasedOnceWhicheverStatesAreRestored) {
  int releases = 0;
  fmi2FMUstate before = nullptr, after = nullptr;
  Initialize();
  fmiGetFMUstate(*instance, before);
  // The object is just the counter, and releasing it adds one. The state taken before does not
  // know the object, the one taken after does.
  instance->instanceData.ownedObjects[0] = {&releases, [](void* count) { ++*static_cast<int*>(count); }};
  fmiGetFMUstate(*instance, after);
  for (fmi2FMUstate state : {before, after}) {
    ASSERT_EQ(fmiSetFMUstate(*instance, state), fmi2OK);
    ASSERT_EQ(fmiTerminate(*instance), fmi2OK);
    // Still 1 in the second round: the restored state names the object again, but it was released
    // already.
    EXPECT_EQ(releases, 1);
    fmiFreeFMUstate(*instance, &state);
  }
}

TEST_F(Variables, AModelWithoutItsStartValuesCannotRun) {
  Initialize();
  // Any result but success from the start values will do. A reset then terminates the instance,
  // and a new instantiation yields none at all.
  model.startResult = QiErr{3};
  EXPECT_EQ(fmiReset(*instance), fmi2Error);
  EXPECT_EQ(instance->mode, modeTerminated);
  Instantiate();
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(TakeLog(),
            "3 fmiReset: declare_ failed, QiErr = 3\n"
            "3 fmiInstantiateModel: declare_ failed, QiErr = 3\n4 Instantiation failed\n");
}

}  // namespace
}  // namespace corvath
