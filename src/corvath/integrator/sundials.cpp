/*
 * Turns failures of SUNDIALS calls into messages in the instance's log, and tells the caller by a
 * returned true that it must not go on with the result.
 */
#include "corvath/integrator/sundials.hpp"

#include <cstdlib>

namespace corvath {
namespace {

// CVodeGetReturnFlagName allocates the name and leaves it to the caller, so the handle frees it,
// once the logging statement that uses it is done.
auto FlagName(int flag) {
  constexpr auto release = [](char* name) { std::free(name); };
  return std::unique_ptr<char, decltype(release)>(CVodeGetReturnFlagName(flag));
}

}  // namespace

bool checkSundialsFlag(int flag, const char* function, InstanceLogger& logger) {
  // Positive flags are no failures: CV_ROOT_RETURN, for one, only says that a root was found.
  if (flag >= 0) return false;
  logger.logInstanceMessage(fmi2Error, "SUNDIALS_ERROR: %s() failed with flag = %s", function, FlagName(flag).get());
  return true;
}

bool checkSundialsFlag(const void* result, const char* function, InstanceLogger& logger) {
  if (result != nullptr) return false;
  logger.logInstanceMessage(fmi2Error, "SUNDIALS_ERROR: %s() failed - returned NULL pointer", function);
  return true;
}

void cvodeErrorHandler(int errorCode, const char* module, const char* function, const char* message,
                       InstanceLogger& logger) {
  logger.logInstanceMessage(fmi2Warning, "%s: %s failed with %s:\n %s", module, function, FlagName(errorCode).get(),
                            message);
}

}  // namespace corvath
