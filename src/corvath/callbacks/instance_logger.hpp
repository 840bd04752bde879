// The one way from the unit to the master's logger. Nothing here allocates, so a lack of memory can be reported too.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <string_view>

#include "fmi/fmi2.hpp"

namespace corvath {

// Messages of status fmi2OK are dropped, unformatted, unless debug logging is on. The category is always empty.
class InstanceLogger {
 public:
  // The name must outlive the logger.
  InstanceLogger(const fmi2CallbackFunctions& functions, const char* instanceName, bool loggingOn)
      : logger_(functions.logger),
        environment_(functions.componentEnvironment),
        instanceName_(instanceName),
        loggingOn_(loggingOn) {}

  void SetLoggingOn(bool loggingOn) { loggingOn_ = loggingOn; }

  // Sends the pending text and this message as one, cut to 4094 characters. Returns the status, for callers that
  // answer with the status they log.
  [[gnu::format(printf, 3, 4)]] fmi2Status logInstanceMessage(fmi2Status status, const char* format, ...);
  // The same under another name than the instance's.
  [[gnu::format(printf, 4, 5)]] void logInstanceMessage(const char* name, fmi2Status status, const char* format, ...);

  // Progress: a message of status fmi2OK.
  [[gnu::format(printf, 2, 3)]] void Trace(const char* format, ...);
  // Why a call is turned down; the instance stays usable. Returns fmi2Warning.
  [[gnu::format(printf, 2, 3)]] fmi2Status Refuse(const char* format, ...);

  // Adds to the pending text, which the next message carries in front. A text that is empty, or would take the pending
  // text beyond 254 characters, is lost together with it.
  void bufferInstanceMessage(fmi2Status status, std::string_view text);

  // A text of the model or its runtime, in which "#" has no special meaning.
  void LogPlainText(fmi2Status status, std::string_view text, bool atOnce);

 private:
  bool Passes(fmi2Status status) const { return loggingOn_ || status >= fmi2Warning; }
  [[gnu::format(printf, 4, 0)]] void Send(const char* name, fmi2Status status, const char* format, va_list arguments);

  fmi2CallbackLogger logger_;
  fmi2ComponentEnvironment environment_;
  const char* instanceName_;
  bool loggingOn_;
  std::array<char, 254> messageBuffer_{};
  std::size_t messageEnd_ = 0;
};

}  // namespace corvath
