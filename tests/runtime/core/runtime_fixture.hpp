// What a test of the runtime starts from: a context, a current system, and a record of all that is printed.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/c_locale.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

// Collects the runtime's messages for its own lifetime.
class PrintedText {
 public:
  PrintedText() {
    collector_ = this;
    SetPrintHook([](std::FILE* stream, const char* format, va_list arguments) {
      const std::string text = platform::FormatV(format, arguments);
      (stream == stdout ? collector_->output : collector_->errors) += text;
      return static_cast<int>(text.size());
    });
  }
  ~PrintedText() { SetPrintHook(nullptr); }
  PrintedText(const PrintedText&) = delete;
  PrintedText& operator=(const PrintedText&) = delete;

  std::string TakeOutput() { return std::exchange(output, {}); }
  std::string TakeErrors() { return std::exchange(errors, {}); }

  std::string output;
  std::string errors;

 private:
  static inline PrintedText* collector_ = nullptr;
};

// A system in a dynamic run, with no equations yet.
struct TestRuntime {
  explicit TestRuntime(const SystemSizes& sizes = {.explicitStates = 3, .variables = 4},
                       Revision revision = Revision::newer)
      : context(revision), system(context, sizes) {
    SetGlobalSystem(&system);
    SetRunType(system, RunType::dynamic);
  }

  // What the action printed on stderr before it took the fatal exit; the test fails if it took none.
  template <class Action>
  std::string FatalMessageOf(Action action) {
    printed.errors.clear();
    EXPECT_THROW(action(), FatalExit);
    return printed.TakeErrors();
  }

  PrintedText printed;
  RuntimeContext context;
  GlobalSystem system;
};

class RuntimeTest : public testing::Test, public TestRuntime {
 public:
  using TestRuntime::TestRuntime;
};

}  // namespace qel
