// The system and its services: messages, the exit, options, settings, run flags and work put off until later.

#include <cmath>

#include "runtime/core/at_end.hpp"
#include "runtime/core/state_status.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/comma_locale.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

using SystemTest = RuntimeTest;

// Unknowns beyond the explicit states make a system implicit: it gets daeWork and leaves odeWork
// empty, and its snapshots carry the unknowns too.
TEST_F(SystemTest, AnImplicitSystemGetsTheOtherWorkArrayAndAResetClearsTheRun) {
  const auto implicit = InitGlobalSystem(context, {.explicitStates = 1, .variables = 2, .unknowns = 3});
  EXPECT_EQ(printed.output, "Instantiating a system with 3 unknowns.\n");
  EXPECT_EQ(implicit->daeWork.size(), 24U);
  EXPECT_TRUE(implicit->odeWork.empty());
  EXPECT_EQ(CreateStateSnapshot(*implicit).unknowns.size(), 3U);

  system.states[2] = system.odeWork[38] = system.time = 1;
  ResetGlobalSystem(system);
  EXPECT_THAT(system.states, testing::Each(0));
  EXPECT_THAT(system.odeWork, testing::Each(0));
  // The fixture had chosen a dynamic run. The reset forgets that choice, so asking about the run
  // type is fatal again until SetRunType is called.
  EXPECT_THAT(FatalMessageOf([&] { system.runFlags.isconrun(); }), HasSubstr("the function isconrun before critical"));

  // The at-end work clears the flag. The second pass shows that setting the flag arranges for this
  // anew, although the first run's at-end work has already been used up.
  for (int run = 0; run < 2; ++run) {
    system.discontinuity.SetParamChangeDiscon();
    QelcallAtEnd(system, 0);
    EXPECT_FALSE(system.discontinuity.GetParamChangeDiscon()) << "after run " << run;
    ResetGlobalSystem(system);
  }
}

TEST_F(SystemTest, AChangeOfMereRoundingIsNoChange) {
  system.variables[0] = 1;
  SaveVariablesAsPrevious(system);
  // This is two units in the last place above 1, which still counts as equal; 1.001 does not.
  system.variables[0] = 1 + 0x2p-52;
  EXPECT_FALSE(VariablesChanged(system));
  system.variables[0] = 1.001;
  EXPECT_TRUE(VariablesChanged(system));

  double state = 1;
  // The value is one unit in the last place above 1, the smallest change a double can show there.
  // It is dropped at first and stored once updates are forced.
  context.changes.UpdateIfChanged(state, 1 + 0x1p-52);
  EXPECT_EQ(state, 1);
  context.changes.ForceUpdates();
  context.changes.UpdateIfChanged(state, 1 + 0x1p-52);
  EXPECT_GT(state, 1);
  EXPECT_TRUE(context.changes.GetChangedFlag());
}

// Aliases are followed as a chain, here from PID001 instance 3 through INNER instance 2 to 50%s
// instance 7. The "%s" in the last name must come out as plain text, so an alias may not become
// part of the format. The numbers keep their decimal point although the host's locale uses a
// comma.
TEST_F(SystemTest, MessagesNameAComponentByItsLastAlias) {
  const test::CommaLocale host;
  AddMessageAlias(system, {"INNER", 2}, {"PID001", 3});
  AddMessageAlias(system, {"50%s", 7}, {"INNER", 2});
  // These two point at each other, so a search that followed the chain until it ran out would
  // never return.
  AddMessageAlias(system, {"B", 1}, {"A", 1});
  AddMessageAlias(system, {"A", 1}, {"B", 1});

  MessageFprintf(stderr, "\nFatal error in %s instance %d at %g.", "PID001", 3, 0.5);
  EXPECT_EQ(printed.TakeErrors(), "\nFatal error in 50%s instance 7 at 0.5.");
  // A name written out in the format is replaced as well, but just the first component named:
  // PID001 later in the same message keeps its name.
  MessageFprintf(stderr, "\n\nINNER instance 2 and %s instance %d", "PID001", 3);
  EXPECT_EQ(printed.TakeErrors(), "\n\n50%s instance 7 and PID001 instance 3");
  // With a number as the first argument no alias is applied, and the name is printed as given.
  MessageFprintf(stderr, "%g: %s instance %d", 1.5, "PID001", 3);
  EXPECT_EQ(printed.TakeErrors(), "1.5: PID001 instance 3");
  MessageFprintf(stderr, "%s instance %d", "PID001", 4);
  EXPECT_EQ(printed.TakeErrors(), "PID001 instance 4");
  EXPECT_TRUE(FindAlias(context, {"A", 1})) << "a loop of aliases ends";

  QelcallAtEnd(system, 0);
  EXPECT_FALSE(FindAlias(context, {"PID001", 3}));
}

TEST_F(SystemTest, AnErrorEndsTheCallUnlessTheSystemHandlesIt) {
  // The per cent sign shows that the text is printed as it is and not read as a format.
  EXPECT_EQ(FatalMessageOf([] { SystemError("100% wrong"); }), "100% wrong\n");
  EXPECT_EQ(system.exitCode, 1);
  EXPECT_EQ(FatalMessageOf([] { memoryerror("Integrate"); }),
            "\n\nCould not allocate storage in Integrate\nTerminating program\n");

  std::string handled;
  // With an operation installed, SystemError hands it the text and returns, so the caller must be
  // ready to go on. The text is copied because a string_view does not own its characters.
  system.errorOperation = [&](GlobalSystem&, std::string_view text) { handled = text; };
  SystemError("wrong");
  EXPECT_EQ(handled, "wrong");
}

TEST_F(SystemTest, OptionsAreReadFromStringsOrAFileOrNotAtAll) {
  SimOptions& options = system.options;
  // The second string has nine numbers where ten are needed. Although the first string is
  // complete, nothing of it is stored, so finalTime stays 0.
  EXPECT_FALSE(SimOptionsFromStrings(options, {"0 10 0.01 1e+30 1e-07 1e-06 1 0.1", "0 0 0 0 40 0 0 0 0"}));
  EXPECT_EQ(options.finalTime, 0);
  // The order is given as a real and cut to a whole number: 2.9 becomes 2. The sixth real, 1e-06,
  // is the fixed step, and the fifth, 1e-07, ends up as the relative tolerance.
  ASSERT_TRUE(SimOptionsFromStrings(options, {"0 10 0.01 1e+30 1e-07 1e-06 2.9 0.1", "1 0 0 0 104 0 0 0 0 0"}));
  const auto solver = std::get<FixedStepSolver>(GetSolverRecord(options));
  EXPECT_EQ(std::tuple(solver.step, solver.order, solver.adamsFamily), std::tuple(1e-6, 2, 0));
  SetTolerancePair(options);
  EXPECT_EQ(std::pair(options.absTolerance, options.relTolerance), std::pair(1e-16, 1e-7));

  const test::ScratchDirectory directory;
  std::string message;
  EXPECT_TRUE(ReadSimFile(options, directory.Write("a.sim", "1 2 3 4 5 6 7 8\n2 0 0 0 8 0 0 0 0 9\n"), message));
  EXPECT_EQ(std::get<VariableStepSolver>(GetSolverRecord(options)).errorTestType, ErrorTestType::absolute);
  EXPECT_FALSE(ReadSimFile(options, directory.Write("b.sim", "9 9 9"), message));
  EXPECT_THAT(message, testing::StartsWith("Unable to read file "));
  // The start time is still the 1 read from a.sim; the 9 from the short file has not replaced it.
  EXPECT_EQ(options.startTime, 1);
}

TEST(SimOptions, EveryPackedFlagHasAPlaceOfItsOwn) {
  // Goes through ten single-bit flags, of which the lowest four, 1 to 8, can also be set as
  // run-time flags. The starting options contribute no flag of their own, so what is read back
  // must be exactly the flag just set.
  for (int flag = 1; flag <= 512; flag *= 2) {
    SimOptions options{.restartMessage = quietRestarts, .runType = RunType::dynamic};
    EXPECT_TRUE(SetOptionFlag(options, flag, true));
    EXPECT_EQ(SetRunTimeFlag(options, flag, true), flag <= 8);
    EXPECT_EQ(GetOptionBits(options).flags, flag);
    EXPECT_EQ(GetRunTimeRecord(options).flags, flag <= 8 ? flag : 0);

    // Clearing both records must take away the flags and leave the run type as it was before the
    // pass.
    SetOptionBits(options, {.runKind = 0, .flags = 0});
    SetRunTimeRecord(options, {});
    EXPECT_EQ(options.runType, RunType::dynamic);
  }
  SimOptions options;
  SetOptionBits(options, {.runKind = 3, .flags = OptionRecord::outputOption4 | OptionRecord::fullJacobian});
  EXPECT_EQ(std::pair(options.runType, options.outputOptions), std::pair(0x10C, 4));
}

TEST_F(SystemTest, TheFirstStepAfterANewIntervalIsAligned) {
  IntegrationSettings& settings = context.settings;
  double stepEnd = 0.1;
  // NaN has a case of its own because comparisons with it are false, so a test for values at or
  // below zero would let it through.
  for (const double illegal : {0.0, double{NAN}}) {
    settings.SetCommunicationInterval(illegal);
    EXPECT_THAT(FatalMessageOf([&] { settings.CheckCommunicationInterval(0, stepEnd, 0); }), HasSubstr("Illegal"));
  }

  settings.SetCommunicationInterval(0.01);
  EXPECT_GT(settings.CheckCommunicationInterval(0, stepEnd, 0), 0.01);
  EXPECT_NEAR(stepEnd, 0.01, 1e-15);
  // The same call again, without a new interval in between, leaves the end of the step alone: the
  // alignment happens once per interval set.
  stepEnd = 0.1;
  settings.CheckCommunicationInterval(0, stepEnd, 0);
  EXPECT_EQ(stepEnd, 0.1);

  // The first step is chosen so that whole intervals remain up to the end: 1e12 + 0.5 with
  // interval 1 gives 0.5. The count of intervals exceeds a 32-bit integer there, and for 1e30 a
  // 64-bit one as well, where a full interval is taken.
  for (auto [farEnd, aligned] : {std::pair{1e30, 1.0}, {1e12 + 0.5, 0.5}}) {
    settings.SetCommunicationInterval(1);
    settings.CheckCommunicationInterval(0, farEnd, 0);
    EXPECT_NEAR(farEnd, aligned, 0.01);
  }
}

TEST_F(SystemTest, ComponentsTightenTolerancesAndStepsForOneRun) {
  IntegrationSettings& settings = context.settings;
  system.options = {.maxStep = 1, .tolerance = 1e-7};
  SetStateErrorTestMode(system, &system.states[2], ErrorTestType::absolute);
  // A negative tolerance is ignored together with its error test; the next call is the one that
  // counts.
  settings.setintol(-1, ErrorTestType::mixed);
  settings.setintol(1e-9, ErrorTestType::relative);
  // The result is 1 when the limit gets smaller, 0 when a smaller one already holds, as with 1e-2
  // after 1e-3, and -1 for a step of zero. Elements of a braced list are evaluated from left to
  // right, so the order of the calls is certain.
  EXPECT_THAT((std::vector{settings.setmaxstep(1e-3), settings.setmaxstep(1e-2), settings.setmaxstep(0)}),
              ElementsAre(1, 0, -1));

  std::vector<double> absolute(3), relative(3);
  settings.GetStateTolerances(system.options, absolute, relative);
  // The third state was put in absolute mode, so it keeps the 1e-7 of the options as its absolute
  // tolerance and gets no relative one. The others take the tightened 1e-9.
  EXPECT_THAT(absolute, ElementsAre(1e-16, 1e-16, 1e-7));
  EXPECT_THAT(relative, ElementsAre(1e-9, 1e-9, 0));
  EXPECT_EQ(settings.ClipToMaxStep(1), 1e-3);

  // A state is identified by its address. One past the last of three is no state, so it is
  // refused.
  EXPECT_THAT(FatalMessageOf([&] { SetStateErrorTestMode(system, system.states.data() + 3, ErrorTestType::mixed); }),
              HasSubstr("Unable to locate"));
  EXPECT_THAT(FatalMessageOf([&] { SetStateErrorTestMode(system, &system.states[1], ErrorTestType{3}); }),
              HasSubstr("var. rank 1."));

  // Two steps undo the run: the at-end work drops the third state's own error test, and the reset
  // drops the tightened tolerance and step. Afterwards the values of the options hold again, 1e-7
  // and 1.
  QelcallAtEnd(system, 0);
  settings.ResetToleranceAndMaxStep();
  settings.GetTolerancesAndMaxStep(system.options);
  settings.GetStateTolerances(system.options, absolute, relative);
  EXPECT_THAT(relative, testing::Each(1e-7));
  EXPECT_EQ(system.options.maxStep, 1);
}

TEST_F(SystemTest, TheRunTypeMustAskForARunAndAContinuationNeedsNoOldValues) {
  EXPECT_THAT(FatalMessageOf([&] { SetRunType(system, RunType::continuation); }), HasSubstr("runtype option"));

  // Old final values mean something in a stabilizing run. In a dynamic continuation they are
  // superfluous, so they draw a warning and are switched off rather than ending the run.
  const int both = RunType::continuation | RunType::useOldFinalValues;
  SetRunType(system, both | RunType::stabilizing);
  EXPECT_TRUE(system.runFlags.isusefinval());
  system.runFlags.SetInOutput();
  EXPECT_FALSE(IsOutputEvaluation(system));

  SetRunType(system, both | RunType::dynamic | RunType::fullJacobian);
  EXPECT_THAT(printed.errors, HasSubstr("The second one is not needed"));
  EXPECT_FALSE(system.runFlags.isusefinval());
  EXPECT_TRUE(context.switches.UseFullJacobianEvaluation());
  EXPECT_FALSE(IsOutputEvaluation(system));
  context.switches.SetLinearAnalysisJacobianFlag();
  EXPECT_TRUE(IsOutputEvaluation(system));
  EXPECT_THAT(FatalMessageOf([&] { system.runFlags.getfixedtimestep(); }), HasSubstr("variable step solver"));
}

// Traced through: the work installed last runs first and sees restored still at 0, giving "b0";
// then comes "a7"; then the restores set 2 and finally 1. Work installed while the list is running
// is dropped, so "late" does not appear even after the second call. Unload work gives "xy" once,
// although it is run twice.
TEST_F(SystemTest, AtEndWorkRunsBackwardsOnceAndUnloadWorkForwards) {
  std::string order;
  int restored = 0;
  InstallIntRestore(system, restored, 1);
  InstallIntRestore(system, restored, 2);
  InstallAtEnd(system, [&](int code) { order += "a" + std::to_string(code); });
  InstallAtEnd(system, [&](int) { InstallAtEnd(system, [&](int) { order += "late"; }); });
  InstallAtEnd(system, [&](int) { order += "b" + std::to_string(restored); });
  InstallUnload(system, [&] { order += "x"; });
  InstallUnload(system, [&] { order += "y"; });

  QelcallAtEnd(system, 7);
  EXPECT_EQ(restored, 1);
  RunUnload(system);
  RunUnload(system);
  QelcallAtEnd(system, 7);
  EXPECT_EQ(order, "b0a7xy");
}

TEST_F(SystemTest, PeriodicWorkRunsAtTheFirstEvaluationAndThenEveryTenMinutes) {
  int runs = 0;
  InstallPeriodic(system, [&] { ++runs; });
  for (int i = 0; i < 100001; ++i) system.statistics.CountFunctionEvaluation(system);
  EXPECT_EQ(runs, 1);

  static double now = 0;
  // This also removes the first periodic work; otherwise it would run along with the second and
  // the final count would be 5 instead of 3.
  QelcallAtEnd(system, 0);
  InstallPeriodic(system, [&] { ++runs; });
  // The work runs at 1000, being the first time, and at 1600, after 600 seconds; at 1601 it is not
  // due. The result is 0 both for a first run and for no run.
  for (const auto& [time, waited] : {std::pair{1000, 0}, {1600, 600}, {1601, 0}}) {
    now = time;
    EXPECT_EQ(RunPeriodic(system, [] { return now; }), waited);
  }
  EXPECT_EQ(runs, 3);
}

TEST_F(SystemTest, NamedObjectsAreFoundByNameAndId) {
  NamedObjectStore& store = system.namedObjects;
  store.StoreNamedObject("hook", 0, 1);
  store.StoreNamedObject("hook", 1, 2);
  EXPECT_TRUE(store.ReplaceNamedObject("hook", 0, 3));
  // Replacing needs an existing entry with the same name and id; a failed attempt creates none, as
  // the search for id 2 shows.
  EXPECT_FALSE(store.ReplaceNamedObject("hook", 2, 4));
  EXPECT_EQ(*store.GetNamedObject<int>("hook", 0), 3);
  EXPECT_EQ(*store.GetNamedObject<int>("hook", 1), 2);
  EXPECT_EQ(store.GetNamedObject<int>("hook", 2), nullptr);
  EXPECT_THAT(FatalMessageOf([] { QelGetPropertyIndex("HYDRAULICS"); }), HasSubstr("unknown property (HYDRAULICS)"));
}

TEST_F(SystemTest, StatesThatAShortLockFileDoesNotReachAreUnlocked) {
  const test::ScratchDirectory directory;
  // A list must have one entry per explicit state, here three. A missing lock file leaves the
  // locks as they were, whereas a short one unlocks the states it does not reach.
  EXPECT_FALSE(SetLockedStates(system, std::vector{1, 1}));
  EXPECT_TRUE(SetLockedStates(system, std::vector{1, 1, 1}));
  ReadLockedStates(system, directory.Path("run"));
  EXPECT_THAT(printed.TakeErrors(), HasSubstr("Unable to open file"));
  EXPECT_THAT(system.lockedStates, testing::Each(1));
  directory.Write("run.lock", "0 5");
  ReadLockedStates(system, directory.Path("run"));
  EXPECT_THAT(printed.errors, HasSubstr("explicit states 3 to 3 are unlocked"));
  // The 5 is kept as read and not turned into 1. Messages count states from one, so index 3 is
  // reported as number 4.
  EXPECT_THAT(system.lockedStates, ElementsAre(0, 5, 0));
  EXPECT_THAT(FatalMessageOf([&] { IsStateLocked(system, 3); }), HasSubstr("number 4 but there are 3 explicit"));
}

TEST_F(SystemTest, PhasesAndStatesAreSwitchedByZeroAndOneAlone) {
  RunFlags& flags = system.runFlags;
  const double* state = &system.states[1];
  for (const bool on : {false, true}) {
    flags.SetJacobianRunning(on);
    flags.SetLinearizationRunning(on);
    // The state gets the opposite value of the two flags, so that a call writing to the wrong one
    // would be noticed. Other numbers are then refused without a message and change nothing,
    // whether the value held is 0 or 1.
    EXPECT_TRUE(EnableState(system, state, !on));
    for (const int flag : {2, 3, -1}) {
      flags.SetJacobianRunning(flag);
      flags.SetLinearizationRunning(flag);
      EXPECT_FALSE(EnableState(system, state, flag));
      EXPECT_FALSE(EnableState(system, nullptr, flag));
      EXPECT_EQ(std::tuple(flags.IsJacobianRunning(), flags.IsLinearizationRunning(), IsStateEnabled(system, 1)),
                std::tuple(on, on, !on))
          << flag;
    }
  }
  EXPECT_EQ(printed.errors, "");
}

TEST_F(SystemTest, TheStatisticsListOnlyWhatTheSolverDid) {
  RunStatistics& statistics = system.statistics;
  // Index i holds the steps of order i + 1, so these are four steps of order 2 and, below, six of
  // order 3.
  statistics.adamsSteps[1] = 4;
  statistics.bdfSteps[2] = 6;
  PrintRunStatistics(system);
  EXPECT_THAT(printed.TakeOutput(),
              HasSubstr("Number of Adams steps order 2  4\nTotal number of Adams steps is 4\n\n"
                        "Number of BDF steps order 3   6\nTotal number of BDF steps is  6\n\n"
                        "Total number of successful steps   10\nDiscontinuities processed          0\n"));
  // Without the Adams method its steps disappear from the listing, the total and the counts
  // returned, although the array still holds 4.
  statistics.adamsActive = false;
  PrintRunStatistics(system);
  EXPECT_THAT(printed.output, testing::AllOf(Not(HasSubstr("Adams")), HasSubstr("successful steps   6\n")));
  EXPECT_THAT(statistics.GetAdamsStepCounts(), testing::Each(0));
  EXPECT_THAT(statistics.GetBdfStepCounts(), ElementsAre(0, 0, 6, 0, 0));

  for (const double step : {1e-3, 1e-4, 1e-2, 2e-3}) statistics.RecordStepSize(step);
  EXPECT_DOUBLE_EQ(statistics.GetLog10MinStep(), -4);
  EXPECT_DOUBLE_EQ(statistics.GetLog10MaxStep(), -2);

  // The parts in brackets begin at a minute: 125 is 2 * 60 + 5, and 3725 is 3600 + 2 * 60 + 5.
  EXPECT_EQ(DescribeCpuTime(59.5), "\nTotal CPU time: 59.5 seconds");
  EXPECT_EQ(DescribeCpuTime(125), "\nTotal CPU time: 125 seconds (2 min 5 seconds)");
  EXPECT_EQ(DescribeCpuTime(3725), "\nTotal CPU time: 3725 seconds (1 hours 2 min 5 seconds)");
}

}  // namespace
}  // namespace qel
