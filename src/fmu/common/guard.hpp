// The point to which a fatal exit returns. No model or runtime code runs for a host outside one.
#pragma once

#include <optional>
#include <utility>

#include "runtime/core/global_system.hpp"

namespace qel {

// Makes a system the thread's current one for the length of a call. Between calls no thread keeps a pointer to a
// system, which another thread might free.
class ScopedSystem {
 public:
  explicit ScopedSystem(GlobalSystem* system) : previous_(std::exchange(CurrentGlobalSystem, system)) {}
  ~ScopedSystem() { SetGlobalSystem(previous_); }
  ScopedSystem(const ScopedSystem&) = delete;
  ScopedSystem& operator=(const ScopedSystem&) = delete;

 private:
  GlobalSystem* previous_;
};

// For a catch block: the code of the exit that is being handled. Running out of memory, like any other standard
// exception, is reported under the operation's name and counts as an exit with code 1.
int CaughtExitCode(const char* operation);

// Runs the body with the system, which may be null, current. The result is the exit code if an exit ended the body.
template <class Body>
[[nodiscard]] std::optional<int> Guard(GlobalSystem* system, const char* operation, Body&& body) {
  const ScopedSystem current(system);
  try {
    body();
    return std::nullopt;
  } catch (...) {
    return CaughtExitCode(operation);
  }
}

}  // namespace qel
