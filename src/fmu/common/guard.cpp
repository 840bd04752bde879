/*
 * Turns the exception being handled into an exit code: a FatalExit gives its own, while other
 * standard exceptions are first reported through the runtime's exit functions, whose FatalExit is
 * then caught.
 */
#include "fmu/common/guard.hpp"

#include <exception>
#include <new>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

[[noreturn]] void RethrowAsExit(const char* operation) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    memoryerror(operation);
  } catch (const std::exception& error) {
    MessageFprintf(stderr, "\nInternal error in %s: %s\n", operation, error.what());
    SystemExit(1);
  }
}

}  // namespace

int CaughtExitCode(const char* operation) {
  try {
    RethrowAsExit(operation);
  } catch (const FatalExit& exit) {
    return exit.code;
  }
}

}  // namespace qel
