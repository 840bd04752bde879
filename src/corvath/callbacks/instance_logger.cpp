/*
 * Formats messages, puts any pending text in front and hands the result to the master's logger.
 * The public calls that log at once all end in Send, which filters by status, joins, cuts and
 * escapes. Buffered text waits in the logger until a message gets through, so its order relative
 * to other messages matters.
 */
#include "corvath/callbacks/instance_logger.hpp"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/c_locale.hpp"

namespace corvath {
namespace {

constexpr std::size_t longestMessage = 4094;

// Copies as much of the text as fits, with every `special` written twice, and terminates the copy.
std::string_view CopyDoubling(char special, std::string_view text, std::span<char> storage) {
  // One place is kept for the terminator.
  const std::size_t room = storage.size() - 1;
  std::size_t length = 0;
  for (const char character : text) {
    if (length == room) break;
    storage[length++] = character;
    if (character == special && length < room) storage[length++] = character;
  }
  storage[length] = '\0';
  return {storage.data(), length};
}

}  // namespace

fmi2Status InstanceLogger::logInstanceMessage(fmi2Status status, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Send(instanceName_, status, format, arguments);
  va_end(arguments);
  return status;
}

void InstanceLogger::logInstanceMessage(const char* name, fmi2Status status, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Send(name, status, format, arguments);
  va_end(arguments);
}

void InstanceLogger::Trace(const char* format, ...) {
  if (!loggingOn_) return;
  va_list arguments;
  va_start(arguments, format);
  Send(instanceName_, fmi2OK, format, arguments);
  va_end(arguments);
}

fmi2Status InstanceLogger::Refuse(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Send(instanceName_, fmi2Warning, format, arguments);
  va_end(arguments);
  return fmi2Warning;
}

void InstanceLogger::bufferInstanceMessage(fmi2Status status, std::string_view text) {
  if (!Passes(status)) return;
  // With 200 characters pending, 60 more exceed the 54 places left, and both texts are dropped.
  if (text.empty() || text.size() > messageBuffer_.size() - messageEnd_) {
    messageEnd_ = 0;
  } else {
    // No terminator is stored; messageEnd_ alone marks where the pending text stops.
    messageEnd_ += text.copy(&messageBuffer_[messageEnd_], text.size());
  }
}

void InstanceLogger::LogPlainText(fmi2Status status, std::string_view text, bool atOnce) {
  // To the master a single "#" starts the name of a variable.
  std::array<char, longestMessage + 1> storage;
  // Doubling comes before buffering, so the added characters count towards the buffer's limit.
  const std::string_view escaped = CopyDoubling('#', text, storage);
  if (atOnce) {
    // Passed as an argument, so that a percent sign in the text is not read as a conversion.
    logInstanceMessage(status, "%s", storage.data());
  } else {
    bufferInstanceMessage(status, escaped);
  }
}

void InstanceLogger::Send(const char* name, fmi2Status status, const char* format, va_list arguments) {
  // Pending text survives a message dropped here and goes out with a later one.
  if (!Passes(status) || logger_ == nullptr) return;
  std::array<char, longestMessage + 1> message;
  std::copy_n(messageBuffer_.begin(), messageEnd_, message.begin());
  {
    // The inner block ends the locale's scope before the master's logger is called.
    const platform::ScopedCLocale cLocale;
    std::vsnprintf(&message[messageEnd_], message.size() - messageEnd_, format, arguments);
  }
  messageEnd_ = 0;

  // The master takes the message for a format.
  std::array<char, 2 * longestMessage + 1> escaped;
  // Even 4094 percent signs fit, since they double to 8188 and the array has one more place for
  // the terminator.
  CopyDoubling('%', message.data(), escaped);
  logger_(environment_, name, status, "", escaped.data());
}

}  // namespace corvath
