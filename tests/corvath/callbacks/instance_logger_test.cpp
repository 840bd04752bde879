/*
 * Checks what the instance logger passes to a recording master: text buffered until a message goes
 * out, refusals sent even with logging off, and plain text escaped and cut to length.
 */
#include "corvath/callbacks/instance_logger.hpp"

#include <gtest/gtest.h>

#include "tests/corvath/recording_master.hpp"
#include "tests/support/comma_locale.hpp"

namespace corvath {
namespace {

struct Logger : testing::Test, RecordingMaster {
  InstanceLogger logger{functions, "plant", true};
};

TEST_F(Logger, PendingTextWaitsForAMessageThatPasses) {
  logger.bufferInstanceMessage(fmi2OK, "50%d ");
  logger.SetLoggingOn(false);
  logger.bufferInstanceMessage(fmi2OK, "dropped");
  logger.Trace("dropped");
  EXPECT_EQ(TakeLog(), "");

  const test::CommaLocale locale;
  logger.Refuse("at %g", 0.5);
  logger.Refuse("again");
  EXPECT_EQ(TakeLog(), "1 50%d at 0.5\n1 again\n");
}

TEST_F(Logger, TextThatDoesNotFitTakesThePendingTextWithIt) {
  // 254 characters fit. One more loses the old text along with the new, and so does adding an
  // empty text.
  for (const auto& [added, kept] : {std::pair{54, 254}, {55, 0}, {0, 0}}) {
    logger.bufferInstanceMessage(fmi2OK, std::string(200, 'a'));
    logger.bufferInstanceMessage(fmi2OK, std::string(added, 'a'));
    logger.Trace("!");
    EXPECT_EQ(TakeLog(), "0 " + std::string(kept, 'a') + "!\n");
  }
}

TEST_F(Logger, PlainTextIsEscapedAndCut) {
  logger.LogPlainText(fmi2OK, "#1 ", false);
  logger.LogPlainText(fmi2Error, "#r2# %s", true);
  EXPECT_EQ(TakeLog(), "3 ##1 ##r2## %s\n");

  for (const char character : {'a', '%', '#'}) {
    // Escaping doubles each #, so the 4094 characters kept are 2047 whole pairs.
    logger.LogPlainText(fmi2Warning, std::string(5000, character), true);
    EXPECT_EQ(TakeLog(), "1 " + std::string(4094, character) + "\n");
  }
}

}  // namespace
}  // namespace corvath
