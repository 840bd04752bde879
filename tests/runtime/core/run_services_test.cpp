#include <array>

#include "runtime/core/at_end.hpp"
#include "runtime/core/initial_states.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/comma_locale.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class SetRequestsTest : public RuntimeTest {
 protected:
  SetRequestsTest() {
    system.states = {1, 2, 3};
    RegisterInitialState(system, "speed", &system.states[0], {.exclusive = true}, "rotor");
    RegisterInitialState(system, "speed", &system.states[1], {}, "load");
    RegisterInitialState(system, "angle", &system.states[2], {}, "arm");
  }

  std::string ReportOfFailure() {
    EXPECT_THAT(FatalMessageOf([&] { ApplySetRequests(system, system.states); }),
                EndsWith("for details.\nError encountered while processing set value requests.\nTerminating.\n"));
    EXPECT_EQ(system.exitCode, 0);
    return printed.TakeOutput();
  }
};

TEST_F(SetRequestsTest, ARequestSetsEveryStateOfItsLabelAndTellsTheCallbacks) {
  std::vector<double> told;
  const auto tell = [&](std::span<const double> values) { told.insert(told.end(), values.begin(), values.end()); };
  const std::array<const double*, 2> watched = {&system.states[2], &system.states[1]};
  RegisterInitCallback(system, {"other", "speed"}, tell, watched);
  RegisterInitCallback(system, {"angle", "nobody"}, tell, watched);
  RegisterInitialState(system, "speed", &system.time, {}, "no state");
  AddSetRequest(system, "speed", 9, {.required = true}, "start");
  AddSetRequest(system, "nobody", 5, {}, "");
  ApplySetRequests(system, system.states);
  EXPECT_THAT(system.states, ElementsAre(9, 9, 3));
  EXPECT_THAT(told, ElementsAre(3, 9));
  EXPECT_EQ(printed.output + printed.errors, "");

  QelcallAtEnd(system, 0);
  system.states[0] = 1;
  ApplySetRequests(system, system.states, true);
  EXPECT_EQ(system.states[0], 1);
}

TEST_F(SetRequestsTest, ReportsOnRequest) {
  AddSetRequest(system, "angle", 0.5, {}, "start");
  ApplySetRequests(system, system.states, true);
  EXPECT_EQ(printed.output, R"(==================================
succesfully applied set requests
original initial values visible in Tarnwick
->
have been replaced with new initial values
[LABEL] = value   freeText
----------------------------------
[angle] = 3.000000   arm
->
[angle] = 0.500000   start
==================================
==================================
registered variables that were not the target
of a set request (this is probably normal)
[speed] = 1.000000   rotor
[speed] = 2.000000   load
==================================
)");
}

TEST_F(SetRequestsTest, TwoRequestsForOneStateEndTheRun) {
  AddSetRequest(system, "speed", 8, {}, "first");
  AddSetRequest(system, "speed", 9, {}, "second");
  const std::string report = ReportOfFailure();
  EXPECT_THAT(report, HasSubstr("xxxxxx erroneous multiple affectations xxxxxx\n[speed] = 1.000000   rotor\n"));
  EXPECT_THAT(report, HasSubstr("second\nfinal value 9.000000\n[speed] = 2.000000   load\n"));
}

TEST_F(SetRequestsTest, TooManyOrTooFewTargetsEndTheRun) {
  AddSetRequest(system, "speed", 8, {.exclusive = true}, "one");
  EXPECT_THAT(ReportOfFailure(),
              HasSubstr("multiple targets matched (error)\n[speed] = 8.000000   one\nrotor\nload\n"));
  QelcallAtEnd(system, 0);
  AddSetRequest(system, "speed", 8, {.required = true}, "any");
  EXPECT_EQ(ReportOfFailure(), "no target found (error)\n[speed] = 8.000000   any\n");
}

class PacingTest : public RuntimeTest {
 protected:
  PacingTest() {
    now = 1000;
    sleeps.clear();
    system.realTime = RealTimeRecord({[] { return now; }, [](double seconds) { sleeps.push_back(seconds); }});
    system.realTime.StartRealTime();
  }

  static inline double now;
  static inline std::vector<double> sleeps;
};

TEST_F(PacingTest, SleepsWholeMillisecondsUntilTheClockCatchesUp) {
  RealTimeWait(system, 1);
  SetRealTime(system, RealTimeMode::measureOnly, 1);
  RealTimeWait(system, 1);
  EXPECT_THAT(sleeps, IsEmpty());

  SetRealTime(system, RealTimeMode::keepPace, 1);
  context.settings.SetFinalTime(3);
  now += 0.5;
  for (const double time : {2.0, 50.0, 0.5004, 0.25}) RealTimeWait(system, time);
  EXPECT_EQ(system.realTime.GetRealTimeState().wait, 0);
  QelcallAtEnd(system, 0);
  RealTimeWait(system, 2);
  EXPECT_THAT(sleeps, ElementsAre(1.5, 2.5));
}

TEST_F(PacingTest, ScalesFixedStepsAndSkipsInnerStages) {
  EXPECT_FALSE(system.realTime.RealTimeStepWait(0.25, false));
  SetRealTime(system, RealTimeMode::keepPace, 2);
  now += 0.125;
  for (const bool innerStage : {false, true, false}) system.realTime.RealTimeStepWait(0.25, innerStage);
  EXPECT_THAT(sleeps, ElementsAre(0.375, 0.875));
}

class DiagnosticsTest : public RuntimeTest {
 protected:
  DiagnosticsTest() { SetRunFileNames(system.runFiles, scratch.Path("Plant_")); }

  std::string PerfFile() { return test::ReadFile(system.runFiles.perfFile); }

  test::CommaLocale comma;
  test::ScratchDirectory scratch;
};

TEST_F(DiagnosticsTest, TheStepLogListsChangedCountsUntilItIsClosed) {
  system.time = 0.5;
  system.controlledStepCounts = {2, 0, 1};
  WriteStepControlLog(system, false);
  CountControlledStep(system, 3);
  WriteStepControlLog(system, true);
  WriteStepControlLog(system, false);
  EXPECT_EQ(test::ReadFile(system.runFiles.errFile),
            "#2.0 11.0.0\n         0.50000000000000 1,2 3,1\n         0.50000000000000 3,2\n");

  QelcallAtEnd(system, 0);
  WriteStepControlLog(system, false);
  EXPECT_EQ(test::ReadFile(system.runFiles.errFile), "#2.0 11.0.0\n         0.50000000000000\n") << "a new run";
}

TEST_F(DiagnosticsTest, TheRunStatisticsFinishThePerformanceFile) {
  scratch.Write("Plant_.state", "angle\n");
  system.discLog.DISCLOG_SetParam(1);
  AddMessageAlias(system, {"BRAKE", 7}, {"STOP", 2});
  OpenPerfFile(system, 0, 1);
  system.discontinuity.SetDisconTime(0.25);
  CountControlledStep(system, 2);
  PerfLogStepControl(system);
  PerfLogDiscontinuities(system);
  for (const int instance : {2, 1, 2}) system.discLog.CountDiscLogEntry(DisconMessageType::component, "STOP", instance);
  system.discLog.CountDiscLogEntry(DisconMessageType::inputChange, "MODEL_INPUT_CHANGE", 0);
  system.statistics.driverMaxStep = 0.1;
  PrintRunStatistics(system);

  EXPECT_EQ(PerfFile(), R"(<qelperf>
   <header run_analysis="true" doc_version="1">
      <events_desc separator=";">
         <event_desc id="SC">
            <property index="1" key="time" type="double"/>
            <property index="2" key="var_id_counts" type="string"/>
         </event_desc>
         <event_desc id="DISC">
            <property index="1" key="time" type="double"/>
            <property index="2" key="submodelname_counts" type="string"/>
         </event_desc>
      </events_desc>
   </header>
)"
                        "SC;000002.50000000000000e-01;2,1 \n"
                        "SC;000002.50000000000000e-01;\n"
                        "DISC;000002.50000000000000e-01;DYNAMIC_INPUT_CHANGE,1 STOP-1,1 BRAKE-7,2 \n"
                        "</qelperf>\n");
  EXPECT_THAT(printed.output, HasSubstr("\nState  1 controlled step     0 times\n    angle\n"
                                        "State  2 controlled step     1 times\n\n"));
}

TEST_F(DiagnosticsTest, TheLinearAnalysisAddsItsEventAndItsFooter) {
  struct : PerfFileAnalysis {
    bool Start(GlobalSystem&, double, double) override { return true; }
    void WriteFooter(GlobalSystem&, std::FILE* file) override { std::fputs("footer\n", file); }
  } analysis;
  system.diagnostics.analysis = &analysis;
  OpenPerfFile(system, 0, 1);
  QelcallAtEnd(system, 0);
  EXPECT_THAT(PerfFile(), HasSubstr("<property index=\"4\" key=\"instantaneous_damping\" type=\"double\"/>\n"));
  EXPECT_THAT(PerfFile(), Not(HasSubstr("DISC")));
  EXPECT_THAT(PerfFile(), EndsWith("</header>\nfooter\n</qelperf>\n"));
}

TEST_F(DiagnosticsTest, TheRunGoesOnWithoutItsFiles) {
  SetRunFileNames(system.runFiles, scratch.Path("missing/Plant_"));
  OpenPerfFile(system, 0, 1);
  PerfLogStepControl(system);
  WriteStepControlLog(system, true);
  QelcallAtEnd(system, 0);
  EXPECT_EQ(printed.output + printed.errors, "\nUnable to open the performance analyzer file \n");
}

}  // namespace
}  // namespace qel
