// Result files, written through the FMI calls of instances whose result generation is switched on by hand.
#include <gmock/gmock.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>

#include "corvath/fmi/co_simulation.hpp"
#include "corvath/fmi/fmu_state.hpp"
#include "corvath/fmi/initialization.hpp"
#include "corvath/fmi/model_exchange.hpp"
#include "corvath/fmi/termination.hpp"
#include "corvath/model/two_masses.hpp"
#include "corvath/results/block_profiling.hpp"
#include "corvath/support/matfile/reader.hpp"
#include "corvath/support/runtime/messages.hpp"
#include "platform/c_locale.hpp"
#include "tests/corvath/scripted_model.hpp"
#include "tests/support/scratch.hpp"

namespace corvath {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Times = std::vector<float>;

constexpr const char* skipped = "Failed to setup result generation, skipping it";

Times WholeSeconds(int first, int last) {
  Times times;
  for (int time = first; time <= last; ++time) times.push_back(time);
  return times;
}

class Results : public testing::Test {
 protected:
  ~Results() override {
    if (instance) fmiFreeModelInstance(*instance);
  }

  void Instantiate(fmi2Type type, const std::string& name = "plant") {
    instance = fmiInstantiate(*model, "", type, {name.c_str(), "", functions, false});
    instance->resultGenerationOn = true;
  }

  void Initialize(double startTime = 0) {
    fmiSetupExperiment(*instance, false, 0, startTime, std::nullopt);
    ASSERT_EQ(fmiEnterInitializationMode(*instance), fmi2OK);
    ASSERT_EQ(fmiExitInitializationMode(*instance), fmi2OK);
  }

  void Start(fmi2Type type, double startTime = 0) {
    Instantiate(type);
    Initialize(startTime);
  }

  // With noRollback set, the rows collected so far can go to the file, because the master will not
  // come back before them. By default they stay in memory.
  void StepTo(double end, bool noRollback = false) {
    ASSERT_EQ(fmiDoStep(*instance, instance->time, end - instance->time, noRollback), fmi2OK);
  }

  // Starts at the next whole second, so from 380.5 the first step ends at 381.
  void StepSecondsTo(int end) {
    for (int time = static_cast<int>(instance->time) + 1; time <= end; ++time) StepTo(time);
  }

  // Both answers go into the same variable because no test here needs them.
  void CompleteStepAt(double time, bool noRollback = false) {
    fmi2Boolean ignored;
    fmiSetTime(*instance, time);
    fmiCompletedIntegratorStep(*instance, noRollback, ignored, ignored);
  }

  void SettleEvent() {
    fmi2EventInfo info{};
    fmiNewDiscreteStates(*instance, info);
    ASSERT_EQ(fmiEnterContinuousTimeMode(*instance), fmi2OK);
  }

  // A default-constructed directory_iterator marks the end of the listing.
  std::vector<fs::path> Files() const { return {fs::directory_iterator(scratch.path()), fs::directory_iterator()}; }

  Mat4Matrix Read(std::string_view name) const {
    Mat4ReadFile file;
    // Takes the first file of the directory, so it suits tests that have produced just one. at()
    // throws if there is none.
    EXPECT_EQ(mat4GetOpen(Files().at(0), "Atrajectory", "1.1", file), 0);
    for (Mat4Matrix matrix; mat4GetNextMatrix(file, matrix) == 0; matrix = {}) {
      if (matrix.name == name) return matrix;
    }
    return {};
  }

  Times Written() const { return std::get<Times>(Read("data_2").data); }

  Times Terminate() {
    EXPECT_EQ(fmiTerminate(*instance), fmi2OK);
    return Written();
  }

  static void Log(fmi2ComponentEnvironment self, fmi2String, fmi2Status, fmi2String, fmi2String format, ...) {
    va_list arguments;
    va_start(arguments, format);
    static_cast<Results*>(self)->log.push_back(platform::FormatV(format, arguments));
    va_end(arguments);
  }

  // Static because the FMI 2 allocation callback gets no environment pointer. The flag it consults
  // therefore has to be static too.
  static void* Allocate(std::size_t count, std::size_t size) { return memoryLeft ? std::calloc(count, size) : nullptr; }

  // The flag outlives the fixture, so it is set back here for the next test.
  void TearDown() override { memoryLeft = true; }

  static inline bool memoryLeft = true;
  const fmi2CallbackFunctions functions = {Log, Allocate, std::free, nullptr, this};
  test::WorkingDirectory scratch;
  ScriptedModel scripted;
  const Model* model = &two_masses::TheModel();
  ModelInstance* instance = nullptr;
  std::vector<std::string> log;
};

TEST_F(Results, AreOffUnlessAskedFor) {
  Instantiate(fmi2CoSimulation);
  instance->resultGenerationOn = false;
  Initialize();
  StepTo(1, true);
  EXPECT_THAT(Files(), IsEmpty());
}

TEST_F(Results, HoldTheTimeOfEveryStepAndOfBothSidesOfAnEvent) {
  Instantiate(fmi2CoSimulation);
  // A value set before the initialization must not be lost when the result file is set up.
  instance->x[0] = 7;
  Initialize(-2);
  EXPECT_EQ(instance->x[0], 7);
  EXPECT_EQ(Read("name").data, Mat4Data(std::vector<std::string>{"Time"}));
  EXPECT_EQ(Read("dataInfo").data, Mat4Data(std::vector<std::int32_t>{0, 1, 0, -1}));
  EXPECT_EQ(Read("data_1").data, Mat4Data(Times{-2, 1e-9F}));

  StepTo(-1.5);
  // A step of length zero adds no row.
  StepTo(-1.5);
  // The size of the file without any row: both samples are still in memory.
  EXPECT_EQ(fs::file_size(Files().at(0)), 254);
  // Places a time event inside the next step by hand, which gives one row before it and one after
  // it at -1.25.
  instance->solverRealBlock().nextTimeEvent = -1.25;
  StepTo(-1, true);
  EXPECT_THAT(Written(), ElementsAre(-2, -1.5, -1.25, -1.25, -1));
  EXPECT_EQ(Terminate().size(), 5);
  // The time is the only signal, so each of the five rows is one float of 4 bytes.
  EXPECT_EQ(fs::file_size(Files().at(0)), 254 + 4 * 5);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(Results, HoldBothSidesOfAStateEventEvenIfItEndsTheSimulation) {
  scripted.size = {.nx = 1, .nrel = 1};
  scripted.derivatives = [](auto& context) { context.derivatives[0] = 1; };
  scripted.auxiliaries = [](auto& context) {
    context.block.crossingActive[1] = true;
    // x equals the time, so the indicator crosses zero at 0.25 and at 1.5. Only the second event
    // ends the simulation.
    std::ranges::fill(context.eventIndicators, (context.states[0] - 0.25) * (context.states[0] - 1.5));
    if (context.block.eventEvaluation && context.time > 1) modelTerminate("done");
  };
  model = &scripted;
  Start(fmi2CoSimulation);
  StepTo(1);
  EXPECT_EQ(fmiDoStep(*instance, 1, 1, false), fmi2Discard);
  // Both sides of the last event are present, although the step was discarded there, and no row
  // follows for time 2.
  EXPECT_THAT(Terminate(), ElementsAre(0, 0.25, 0.25, 1, 1.5, 1.5));
}

TEST_F(Results, ModelExchangeStepsAreSpacedButTheEndIsKept) {
  Start(fmi2ModelExchange);
  SettleEvent();
  for (const double time : {0.0005, 0.001, 0.0015}) CompleteStepAt(time, true);
  // The step at 0.0005 is too close to the row before it and is dropped. The one at 0.0015 is held
  // back as well, but termination writes it because it is the last.
  EXPECT_THAT(Written(), ElementsAre(0, 0, 0, 0.001F));
  EXPECT_THAT(Terminate(), ElementsAre(0, 0, 0, 0.001F, 0.0015F));

  // Once the instance is terminated, a further step adds nothing to the file.
  CompleteStepAt(1, true);
  EXPECT_EQ(Written().size(), 5);
}

TEST_F(Results, TheRingSurvivesAWrapAndARollbackAcrossIt) {
  Start(fmi2CoSimulation);
  StepSecondsTo(380);
  fmi2FMUstate state = nullptr;
  fmiGetFMUstate(*instance, state);
  // The ring holds 384 rows and gives up the oldest 64 when a new one finds it full. That happens
  // at 384 and at 448, so 0 to 127 are in the file and 128 to 511 fill the ring.
  StepSecondsTo(511);  // two batches have been written, and the ring is full again
  EXPECT_EQ(Written(), WholeSeconds(0, 127));
  EXPECT_THAT(log, ElementsAre(HasSubstr("Result generation:: buffer full at t = 384.0000, forcing file output for "
                                         "interval t = 0.0000 ... 63.0000.")));

  // Takes the instance back to 380. The rows from 381 on are still in the ring and have to be
  // dropped, not written.
  fmiSetFMUstate(*instance, state);
  fmiFreeFMUstate(*instance, &state);
  // The half second occurs only in the second run, which proves that its rows replaced those of
  // the first.
  StepTo(380.5);
  StepSecondsTo(900);
  Times expected = WholeSeconds(0, 900);
  expected.insert(expected.begin() + 381, 380.5);
  EXPECT_EQ(Terminate(), expected);
  // Further batches were written on the way to 900, but only the first is reported.
  EXPECT_EQ(log.size(), 1);
}

TEST_F(Results, WhatIsWrittenIsFinal) {
  Start(fmi2ModelExchange);
  SettleEvent();
  CompleteStepAt(3, true);
  // Time 3 is already in the file, so 1, 2 and 3 come too late and are neglected with a single
  // message. 6, 5 and 4 are still open to rollback: each earlier sample discards the later one,
  // and only 4 remains.
  for (const double time : {1, 2, 3, 6, 5, 4}) CompleteStepAt(time);
  EXPECT_THAT(Terminate(), ElementsAre(0, 0, 0, 3, 4));
  EXPECT_THAT(log, ElementsAre("Result generation:: duplicate sample point at t = 1.0000 (and others at t < 3.000000) "
                               "neglected."));
}

TEST_F(Results, APoolThatCannotGrowIsWrittenOut) {
  Start(fmi2CoSimulation);
  // Switched off after the start, so the pool has its first 64 rows and fails when the sample at
  // 64 needs more.
  memoryLeft = false;
  StepSecondsTo(70);
  EXPECT_EQ(Written(), WholeSeconds(0, 63));
  EXPECT_THAT(log, ElementsAre(HasSubstr("extension failed at t = 64.0000, forcing file output for interval t = 0.0000 "
                                         "... 63.0000")));
  // Writing early loses nothing: every second is in the file.
  EXPECT_EQ(Terminate(), WholeSeconds(0, 70));
}

TEST_F(Results, AFailedSetUpLeavesTheInstanceRunning) {
  // The messages come in as a matcher. Without results the instance must still initialize, settle
  // its events and terminate normally.
  const auto expectSkipped = [&](auto messages) {
    Initialize();
    EXPECT_THAT(log, messages);
    EXPECT_FALSE(instance->resultGenerationOn);
    EXPECT_THAT(Files(), IsEmpty());
    SettleEvent();
    EXPECT_EQ(fmiTerminate(*instance), fmi2OK);
    // Clearing the pointer keeps the destructor from freeing the instance a second time.
    fmiFreeModelInstance(*std::exchange(instance, nullptr));
    log.clear();
  };
  // With the 13 characters of _internal.mat this name comes to 256, one more than a file name may
  // have.
  Instantiate(fmi2ModelExchange, std::string(243, 'n'));
  expectSkipped(ElementsAre(skipped));

  Instantiate(fmi2ModelExchange);
  memoryLeft = false;
  expectSkipped(ElementsAre(skipped));
  memoryLeft = true;

  Instantiate(fmi2ModelExchange);
  // No ordinary file can be created in /proc, so opening the result file fails.
  fs::current_path("/proc");
  expectSkipped(ElementsAre(testing::StartsWith("Failed to open result plant_internal"), skipped));
}

TEST_F(Results, EverySetUpHasAFileOfItsOwn) {
  Start(fmi2CoSimulation);
  // A reset followed by a new initialization starts a second file instead of overwriting the
  // first.
  fmiReset(*instance);
  Initialize();
  EXPECT_EQ(Files().size(), 2);

  // The slash is replaced because it would name a directory, while the backslash stays. The number
  // appears only from the second file on, and an empty name gives way to a default.
  EXPECT_EQ(ResultFileName("rig/axle\\1", 1), "rig_axle\\1_internal.mat");
  EXPECT_EQ(ResultFileName("", 5), "dres_internal5.mat");
  EXPECT_EQ(ResultFileName(std::string(242, 'n'), 1).value().size(), 255);
}

// The test plays the part of a model between the steps.
TEST_F(Results, HoldTheSignalsThatAModelCountsAndDeclares) {
  using enum ResultCode;
  ResultFileBlock block{model};
  const auto run = [&](std::initializer_list<ResultCode> codes) {
    for (const ResultCode code : codes) resultFileControl(code, block, {.time = 2});
  };
  run({clear, countSignals});
  // One signal is counted but none declared, and the check has to notice the difference.
  block.data2SignalCount = 1;
  run({allocateSignals, declareSignals});
  EXPECT_THAT([&] { run({checkDeclarations}); }, testing::ThrowsMessage<ResultFileError>("Internal error"));

  // The four numbers become the second row of dataInfo. The matrix is stored by columns, so below
  // they alternate with those of Time.
  block.declaredSignals.push_back({"x", "a position", {2, 2, 0, -1}});
  run({checkDeclarations, openFirstRow, openFile, openRow});
  // The value has to be stored between openRow and appendRow. Element 0 holds the time.
  block.rowBuffer[1] = 7;
  run({appendRow, ResultCode::close});
  EXPECT_EQ(Read("name").data, Mat4Data(std::vector<std::string>{"Time", "x"}));
  EXPECT_EQ(Read("dataInfo").data, Mat4Data(std::vector<std::int32_t>{0, 2, 1, 2, 0, 0, -1, -1}));
  EXPECT_THAT(Written(), ElementsAre(2, 7));
}

TEST_F(Results, ProfilingSubtractsTheShortestCall) {
  const BlockProfile profiles[] = {{false, 5, 7e-6, 5e-6, 3e-5, "a name of more than 16"},
                                   {false, 0, 0, 0, 0, "never called"},
                                   {false, 10, 9e-6, 2e-6, 5e-5, "A"}};
  Start(fmi2ModelExchange);
  instance->logger.SetLoggingOn(true);
  // A block that was not called produces no output, not even the heading.
  printBlockProfiling(std::span(profiles).subspan(1, 1), instance->logger);
  printBlockProfiling(profiles, instance->logger);
  // The shortest call of all, 2 us, is taken as the overhead. The first block averages 30 / 5 = 6
  // us, which leaves 4, and A averages 50 / 10 = 5 us, which leaves 3. Names are cut to 16
  // characters, and A keeps its index 2 although the block before it is left out.
  EXPECT_THAT(
      log, ElementsAre(HasSubstr("overhead per call        2.00[us] total        0.000[s]"),
                       "a name of more t:     0,        0.000,        4.00 (       3.00 to        5.00),        5\n",
                       "A               :     2,        0.000,        3.00 (       0.00 to        7.00),       10\n"));

  log.clear();
  // With a profile in the instance itself, termination has to print the table unasked.
  instance->instanceData.blockProfiles[0] = profiles[2];
  instance->instanceData.blockProfileCount = 1;
  Terminate();
  EXPECT_THAT(log, testing::Contains(HasSubstr("Profiling information")));
}

}  // namespace
}  // namespace corvath
