/*
 * Passes messages to the calling thread's sink and turns errors into an exception. A report logs
 * the time, the text and the running functions; unless it is a warning, the status is then set to
 * failed and RuntimeError is thrown. Assertions, division by zero and the Modelica error functions
 * all end in that path, while ending or stopping the model only sets the status and returns.
 */
#include "corvath/support/runtime/messages.hpp"

#include <string>

#include "platform/c_locale.hpp"

namespace corvath {
namespace {

constexpr std::size_t maxFormattedLength = 3999;

void Log(std::string_view text, Delivery delivery, MessageLevel level) {
  if (MessageSink* const sink = getThreadRuntimeData().messageSink) sink->logRuntimeMessage(text, delivery, level);
}

void LogReport(std::string_view text, MessageLevel level) {
  // Quiet mode drops the report only: an error still sets the status and throws.
  if (getSolverIntBlock().flags.quiet) return;
  const bool warning = level == MessageLevel::warning;
  runtimeMessageNumber(level,
                       warning ? "The following was detected at time:" : "The following error was detected at time:",
                       getEvaluationTime());
  runtimeLevelMessage(level, text);

  // Taking the list also empties the thread's pointer, so a later report does not list these
  // frames again.
  const FunctionStackFrame* frame = std::exchange(getThreadRuntimeData().functionStack, nullptr);
  if (frame) runtimeLevelMessage(level, "The stack of functions is:");
  for (; frame; frame = frame->next) runtimeLevelMessage(level, frame->name);
}

[[noreturn]] void AbandonEvaluation() {
  // Set before the throw, so the status already reads failed while the exception unwinds.
  getTerminatedFlag() = QiErr::failed;
  throw RuntimeError();
}

[[gnu::format(printf, 1, 0)]] std::string FormatBounded(const char* format, va_list arguments) {
  return platform::FormatV(format, arguments).substr(0, maxFormattedLength);
}

}  // namespace

void runtimeLevelMessage(MessageLevel level, std::string_view text) { Log(text, Delivery::atOnce, level); }

void runtimeDeferredMessage(std::string_view text) { Log(text, Delivery::deferred, MessageLevel::information); }

void runtimeMessageNumber(MessageLevel level, std::string_view text, double value) {
  // The copy supplies the terminator that %s may look for, since a string_view need not have one.
  runtimeLevelMessage(level, platform::Format("%.160s %.16G", std::string(text).c_str(), value));
}

int runtimeLogNumber(std::string_view text, double value) {
  runtimeInfoNumber(text, value);
  return 0;
}

void runtimeReport(std::string_view text, MessageLevel level) {
  LogReport(text, level);
  // Information is treated like an error here: it is logged with the error wording and ends the
  // evaluation.
  if (level != MessageLevel::warning) AbandonEvaluation();
}

void runtimeError(std::string_view text) {
  LogReport(text, MessageLevel::error);
  AbandonEvaluation();
}

void FailAssertion(std::string_view conditionText, std::string_view message) {
  runtimeLevelMessage(MessageLevel::error, conditionText);
  runtimeError(message);
}

void runtimeAssertLevel(bool condition, std::string_view conditionText, std::string_view message, MessageLevel level,
                        bool* warned) {
  if (condition) return;
  if (level != MessageLevel::warning) FailAssertion(conditionText, message);
  // The first failure finds false, sets the flag and goes on; the next finds true and returns.
  // With a null flag, each failure warns.
  if (warned && std::exchange(*warned, true)) return;
  runtimeLevelMessage(level, conditionText);
  runtimeReport(message, level);
}

double divisionByZero(std::string_view numeratorText, double numerator, std::string_view denominatorText,
                      double denominator) {
  runtimeError(platform::Format("\nModel error - division by zero: (%.400s) / (%.400s) = (%g) / (%g)\n",
                                std::string(numeratorText).c_str(), std::string(denominatorText).c_str(), numerator,
                                denominator));
}

void ModelicaError(const char* text) { runtimeError(text); }

void ModelicaFormatError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatBounded(format, arguments);
  // Must come before runtimeError, which leaves only by throwing. The text is already held in its
  // own string.
  va_end(arguments);
  runtimeError(text);
}

void ModelicaVFormatError(const char* format, va_list arguments) { runtimeError(FormatBounded(format, arguments)); }

void externalMessage(const char* text) { runtimeDeferredMessage(text); }

void externalFormatMessage(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  externalVFormatMessage(format, arguments);
  va_end(arguments);
}

void externalVFormatMessage(const char* format, va_list arguments) {
  runtimeDeferredMessage(FormatBounded(format, arguments));
}

void modelTerminate(std::string_view message) {
  // A repeated call logs nothing once the status is terminated. Any other status, including
  // failed, is overwritten below.
  if (getTerminatedFlag() == QiErr::terminated) return;
  runtimeMessage("Simulation successfully terminated");
  runtimeMessage(message);
  getTerminatedFlag() = QiErr::terminated;
}

void modelStop() { getTerminatedFlag() = QiErr::stopped; }

}  // namespace corvath
