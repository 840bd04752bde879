/*
 * Checks what the runtime reports: the text, its level, and the error code left in the instance
 * block. The fixture collects output in lines, levels and deferred, and ErrorOf returns the text
 * of a failing call. Reports depend on the current instance and on the process-wide
 * runtimeGlobals, so tests that change either restore it before going on.
 */
#include <cstdio>

#include "corvath/support/runtime/message_output.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace corvath {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::EndsWith;
using Reports = InEvaluation;

TEST_F(Reports, AnErrorNamesTheTimeAndTheRunningFunctions) {
  block.evaluationTime = 0.25;
  EXPECT_EQ(
      ErrorOf([] {
        const NamedCall outer("outer");
        const NamedCall inner("inner");
        divisionByZero("a+b", 3, "m", 0);
      }),
      "The following error was detected at time: 0.25|\nModel error - division by zero: (a+b) / (m) = (3) / (0)\n|"
      "The stack of functions is:|inner|outer");
  EXPECT_THAT(levels, Each(MessageLevel::error));
  EXPECT_EQ(block.errorCode, QiErr::failed);
  // Unwinding has to remove both names, or the next error would list calls that have already
  // ended.
  EXPECT_EQ(getThreadRuntimeData().functionStack, nullptr);
}

TEST_F(Reports, OnlyTheEvaluatingInstancesQuietFlagCounts) {
  InstanceDataBlock quiet;
  quiet.solverIntBlock.flags.quiet = true;
  {
    // Makes the quiet block current for this scope only. Its text is suppressed, yet its error
    // code is still set, and the fixture's block remains untouched.
    const ScopedInstanceData current(quiet);
    EXPECT_EQ(ErrorOf([] { ModelicaError("unheard"); }), "");
  }
  EXPECT_EQ(quiet.errorCode, QiErr::failed);
  EXPECT_EQ(block.errorCode, QiErr::ok);
  EXPECT_THAT(ErrorOf([] { ModelicaError("heard"); }), EndsWith("|heard"));
}

TEST_F(Reports, AWarningIsGivenOnceAndTheEvaluationGoesOn) {
  bool warned = false;
  for (int i = 0; i < 2; ++i) runtimeAssertLevel(false, "x>0", "too small", MessageLevel::warning, &warned);
  EXPECT_THAT(lines, ElementsAre("x>0", "The following was detected at time: 0", "too small"));
  EXPECT_THAT(levels, Each(MessageLevel::warning));
  EXPECT_EQ(block.errorCode, QiErr::ok);
  // The flag is already set by the warnings, but it silences only those: an error still throws.
  EXPECT_THROW(runtimeAssertLevel(false, "x>0", "too small", MessageLevel::error, &warned), RuntimeError);
}

TEST_F(Reports, LongTextsAreCut) {
  const std::string text(5000, 'x');
  runtimeInfoNumber(text, 0.1);
  fixedTextMessage(MessageLevel::information, text);
  fixedIntegerInfo("...     ", 5);
  // The limits differ by call: 160 characters before a number and 198 for a fixed text. Trailing
  // blanks shrink to one before the integer.
  EXPECT_THAT(lines, ElementsAre(text.substr(0, 160) + " 0.1", text.substr(0, 198), "... 5"));
  ModelicaFormatMessage("%s", text.c_str());
  EXPECT_THAT(deferred, ElementsAre(text.substr(0, 3999)));
  EXPECT_THAT(ErrorOf([&] { ModelicaFormatError("%s", text.c_str()); }), EndsWith("|" + text.substr(0, 3999)));
}

TEST_F(Reports, TerminationIsAnnouncedOnce) {
  modelTerminate("done");
  modelTerminate("again");
  EXPECT_THAT(lines, ElementsAre("Simulation successfully terminated", "done"));
  EXPECT_EQ(block.errorCode, QiErr::terminated);
  // Stopping replaces the terminated code already recorded.
  modelStop();
  EXPECT_EQ(block.errorCode, QiErr::stopped);
}

TEST_F(Reports, TheLibrarysOwnLogIsFramedAndPrefixed) {
  fixedRealMessage(MessageLevel::warning, "goes nowhere", 1);
  EXPECT_TRUE(lines.empty());

  const test::ScratchDirectory directory;
  std::FILE* const log = std::fopen(directory.Path("log").c_str(), "w");
  runtimeGlobals = {.diagnosticLogStream = log, .sourceName = "M", .prefixLines = true};
  writeFramedMessage(MessageLevel::error, "one\ntwo");
  putText("information has no stream");
  // The globals must drop the stream before it is closed, or later messages would use a dead
  // handle. Closing it also flushes the log for the read below.
  runtimeGlobals = {};
  std::fclose(log);
  EXPECT_EQ(test::ReadFile(directory.Path("log")), "M | \nM | ... Error message from M\nM | one\nM | two\nM | \n");
}

}  // namespace
}  // namespace corvath
