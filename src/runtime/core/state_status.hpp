// Two switches on each state. A locked state keeps its initial value while consistent starting values are sought. A
// disabled state is frozen during the run: its derivative is zero and Jacobians skip it.
#pragma once

#include <span>
#include <string>

#include "runtime/core/global_system.hpp"

namespace qel {

// One flag for each explicit state, not 0 for a locked one. False, with nothing changed, if there are too few flags or
// no states.
bool SetLockedStates(GlobalSystem& system, std::span<const int> flags);

// The same from the file <baseName>.lock. States that the file does not reach are unlocked.
void ReadLockedStates(GlobalSystem& system, const std::string& baseName);

// States are counted from 0; one out of range is fatal.
bool IsStateLocked(const GlobalSystem& system, int state);

// A flag of 1 enables the state and one of 0 disables it until the end of the run. False, with nothing changed, for any
// other flag, or if the address is not that of a state.
bool EnableState(GlobalSystem& system, const double* state, int flag);
bool IsStateEnabled(const GlobalSystem& system, int state);

// Few runs ever disable a state, so the slot of the flags is usually empty.
inline constexpr int stateStatusSlot = QelGetPropertyIndex("QEL_STATE_STATUS");
void MaskByEnableFlags(const GlobalSystem& system, std::span<double> derivatives);

inline void MaskDisabledStateDerivatives(const GlobalSystem& system, std::span<double> derivatives) {
  if (system.propertySlots[stateStatusSlot].has_value()) [[unlikely]] {
    MaskByEnableFlags(system, derivatives);
  }
}

}  // namespace qel
