// Runs a test as if inside the evaluation of an instance, and records what the support library logs.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "corvath/support/runtime/messages.hpp"
#include "corvath/support/runtime/storage.hpp"

namespace corvath {

class InEvaluation : public testing::Test, private MessageSink {
 protected:
  InEvaluation() { resetFunctionStack(); }

  // The lines, joined by '|', that the action logs before it ends the evaluation.
  template <class Action>
  std::string ErrorOf(Action action) {
    lines.clear();
    try {
      action();
    } catch (const RuntimeError&) {
      std::string joined;
      for (const std::string& line : lines) joined += (joined.empty() ? "" : "|") + line;
      return joined;
    }
    return "no error";
  }

  InstanceDataBlock block;
  std::vector<std::string> lines;  // logged at once
  std::vector<MessageLevel> levels;
  std::vector<std::string> deferred;

 private:
  void logRuntimeMessage(std::string_view text, Delivery delivery, MessageLevel level) override {
    (delivery == Delivery::atOnce ? lines : deferred).emplace_back(text);
    levels.push_back(level);
  }

  ScopedInstanceData current_{block};
  ScopedMessageSink sink_{*this};
};

}  // namespace corvath
