// The way from one instance to its master's logger.
#pragma once

#include <atomic>
#include <type_traits>

#include "fmi/fmi2.hpp"

namespace qel {

// The master does the formatting, so text from outside is only ever an argument. Each format begins with a "%s", which
// receives the model identifier.
class Logger {
 public:
  // Copies nothing that could fail, so that it can report any failure. The texts must outlast it.
  Logger(const fmi2CallbackFunctions& master, const char* instanceName, const char* modelIdentifier, bool debugging)
      : callback_(master.logger),
        environment_(master.componentEnvironment),
        instanceName_(instanceName),
        modelIdentifier_(modelIdentifier),
        debugging_(debugging) {}

  bool debugging() const { return debugging_.load(std::memory_order_relaxed); }
  void SetDebugging(bool on) { debugging_.store(on, std::memory_order_relaxed); }

  // Returns the status, which is usually what the reporting call returns too.
  template <class... Arguments>
  fmi2Status Report(fmi2Status status, const char* category, const char* format, Arguments... arguments) const {
    Send(status, category, format, modelIdentifier_, arguments...);
    return status;
  }

  template <class... Arguments>
  fmi2Status Error(const char* format, Arguments... arguments) const {
    return Report(fmi2Error, "error", format, arguments...);
  }

  template <class... Arguments>
  fmi2Status Fatal(const char* format, Arguments... arguments) const {
    return Report(fmi2Fatal, "error", format, arguments...);
  }

  template <class... Arguments>
  fmi2Status Warning(const char* format, Arguments... arguments) const {
    return Report(fmi2Warning, "warning", format, arguments...);
  }

  template <class... Arguments>
  void Debug(const char* format, Arguments... arguments) const {
    if (debugging()) Report(fmi2OK, "debug", format, arguments...);
  }

  // Without the model identifier.
  template <class... Arguments>
  void Send(fmi2Status status, const char* category, const char* format, Arguments... arguments) const {
    static_assert((std::is_scalar_v<Arguments> && ...));
    if (callback_) callback_(environment_, instanceName_, status, category, format, arguments...);
  }

 private:
  fmi2CallbackLogger callback_;
  fmi2ComponentEnvironment environment_;
  const char* instanceName_;
  const char* modelIdentifier_;
  std::atomic<bool> debugging_;  // the runtime's text may come from another instance's thread
};

}  // namespace qel
