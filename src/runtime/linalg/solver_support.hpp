// The unit roundoff and the message controls that callers of a DAE solver package expect to find.
#pragma once

#include <optional>

namespace qel {

constexpr double DUMSUM(double a, double b) { return a + b; }

// The smallest power of two that 1 can be increased by.
constexpr double DUMACH() {
  double u = 1;
  while (DUMSUM(1, u) != 1) u /= 2;
  return 2 * u;
}

// Kept in a slot of the runtime context. The solvers print through the runtime, whatever these say.
struct MessageControl {
  int unit = 6;
  int printFlag = 1;
};

enum class MessageSetting { unit = 1, printFlag = 2 };

// The setting as it was before the new value, if there is one, was stored.
inline int IXSAV(MessageControl& control, MessageSetting which, std::optional<int> newValue = std::nullopt) {
  int& setting = which == MessageSetting::unit ? control.unit : control.printFlag;
  const int old = setting;
  setting = newValue.value_or(old);
  return old;
}

// Both ignore a value that makes no sense.
inline void XSETF(MessageControl& control, int flag) {
  if (flag == 0 || flag == 1) IXSAV(control, MessageSetting::printFlag, flag);
}
inline void XSETUN(MessageControl& control, int unit) {
  if (unit > 0) IXSAV(control, MessageSetting::unit, unit);
}

}  // namespace qel
