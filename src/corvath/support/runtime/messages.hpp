// How model code and the support library speak to the user, and how they abandon an evaluation.
//
// Texts go to the sink that the calling thread has installed, and are dropped when there is none. An error is reported
// with the model's time and the running functions, and then throws RuntimeError to the evaluation driver.
#pragma once

#include <cstdarg>
#include <exception>
#include <string_view>
#include <utility>

#include "corvath/support/runtime/thread_data.hpp"

namespace corvath {

enum class MessageLevel { information = 0, warning = 1, error = 2 };

// A deferred text goes out in front of the next one that is logged at once.
enum class Delivery { deferred, atOnce };

class MessageSink {
 public:
  virtual void logRuntimeMessage(std::string_view text, Delivery delivery, MessageLevel level) = 0;

 protected:
  ~MessageSink() = default;
};

// Sends the calling thread's messages to a sink for its own lifetime.
class ScopedMessageSink {
 public:
  explicit ScopedMessageSink(MessageSink& sink) : previous_(std::exchange(getThreadRuntimeData().messageSink, &sink)) {}
  ~ScopedMessageSink() { getThreadRuntimeData().messageSink = previous_; }
  ScopedMessageSink(const ScopedMessageSink&) = delete;
  ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

 private:
  MessageSink* previous_;
};

// Ends the running evaluation. The error has been reported by the time this is thrown.
struct RuntimeError : std::exception {
  const char* what() const noexcept override { return "the evaluation of the model failed"; }
};

void runtimeLevelMessage(MessageLevel level, std::string_view text);
void runtimeDeferredMessage(std::string_view text);
inline void runtimeMessage(std::string_view text) { runtimeLevelMessage(MessageLevel::information, text); }

// At most 160 characters of the text, a blank and the number.
void runtimeMessageNumber(MessageLevel level, std::string_view text, double value);
inline void runtimeInfoNumber(std::string_view text, double value) {
  runtimeMessageNumber(MessageLevel::information, text, value);
}

// runtimeInfoNumber for use inside an expression; always 0.
int runtimeLogNumber(std::string_view text, double value);

// Reports the text with the time and the running functions. Returns only from a warning.
void runtimeReport(std::string_view text, MessageLevel level);
[[noreturn]] void runtimeError(std::string_view text);

// Logs the condition that does not hold, and raises a runtime error with the message.
[[noreturn]] void FailAssertion(std::string_view conditionText, std::string_view message);

inline void runtimeAssert(bool condition, std::string_view conditionText, std::string_view message) {
  if (!condition) FailAssertion(conditionText, message);
}

// The same with a choice of level. A warning is given only once for each `warned` flag.
void runtimeAssertLevel(bool condition, std::string_view conditionText, std::string_view message, MessageLevel level,
                        bool* warned = nullptr);

// Stands in the place of a quotient whose denominator is zero.
[[noreturn]] double divisionByZero(std::string_view numeratorText, double numerator, std::string_view denominatorText,
                                   double denominator);

// What the Modelica language offers to external functions. Formatted texts are cut to 3999 characters, and messages
// are deferred information.
[[noreturn]] void ModelicaError(const char* text);
[[noreturn, gnu::format(printf, 1, 2)]] void ModelicaFormatError(const char* format, ...);
[[noreturn, gnu::format(printf, 1, 0)]] void ModelicaVFormatError(const char* format, va_list arguments);
void externalMessage(const char* text);
[[gnu::format(printf, 1, 2)]] void externalFormatMessage(const char* format, ...);
[[gnu::format(printf, 1, 0)]] void externalVFormatMessage(const char* format, va_list arguments);

// The same three under the language's standard names.
inline constexpr auto& ModelicaMessage = externalMessage;
inline constexpr auto& ModelicaFormatMessage = externalFormatMessage;
inline constexpr auto& ModelicaVFormatMessage = externalVFormatMessage;

// The model ends the simulation, successfully or with a status of its own. The evaluation runs on to its end.
void modelTerminate(std::string_view message);
void modelStop();

}  // namespace corvath
