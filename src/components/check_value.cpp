/*
 * Returns silently for a value within the limits, bounds included; otherwise prints the instance,
 * the requirement and the value, and ends the program with status 1 if fatal.
 */
#include "components/check_value.hpp"

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

void checkvalue(double value, double min, double max, const Instance& instance, const char* requirement, bool fatal) {
  const bool outside = value < min || value > max;
  if (!outside) return;
  MessageFprintf(stderr, "\nSubmodel %s instance %d\n%s\nValue is %g\n\n", instance.type.code, instance.number,
                 requirement, value);
  if (fatal) {
    MessageFprintf(stderr, "Terminating program\n\n");
    SystemExit(1);
  }
}

}  // namespace qel
