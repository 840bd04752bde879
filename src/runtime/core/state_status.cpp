#include "runtime/core/state_status.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "runtime/core/at_end.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/param_values.hpp"

namespace qel {
namespace {

struct StateEnableRecord {
  std::vector<bool> enabled;  // one flag for each unknown
};

StateEnableRecord& InitializeEnableStatesIfNecessary(GlobalSystem& system) {
  std::any& slot = system.propertySlots[stateStatusSlot];
  if (!slot.has_value()) {
    slot = StateEnableRecord{std::vector(system.states.size(), true)};
    InstallAtEnd(system, [&slot](int) { slot.reset(); });
  }
  return std::any_cast<StateEnableRecord&>(slot);
}

}  // namespace

bool SetLockedStates(GlobalSystem& system, std::span<const int> flags) {
  std::vector<int>& locked = system.lockedStates;
  if (locked.empty() || flags.size() < locked.size()) return false;
  std::ranges::copy(flags.first(locked.size()), locked.begin());
  return true;
}

void ReadLockedStates(GlobalSystem& system, const std::string& baseName) {
  std::vector<int>& locked = system.lockedStates;
  if (locked.empty()) return;

  const std::string name = baseName + ".lock";
  const File file(name, "r");
  if (!file) {
    MessageFprintf(stderr, "Unable to open file %s\n", name.c_str());
    return;
  }
  const int read = static_cast<int>(ReadIntsFromFile(file.get(), locked));
  if (read < system.explicitStateCount) {
    MessageFprintf(stderr, "Cannot read file %s.\n", name.c_str());
    MessageFprintf(stderr, "Will assume explicit states %d to %d are unlocked.\n", read + 1, system.explicitStateCount);
    std::fill(locked.begin() + read, locked.end(), 0);
  }
}

bool IsStateLocked(const GlobalSystem& system, int state) {
  if (state >= 0 && state < system.explicitStateCount) return system.lockedStates[state] != 0;

  MessageFprintf(stderr, "Fatal error in IsStateLocked.\n");
  MessageFprintf(stderr, "Request for status of explicit state number %d", state + 1);
  if (state >= 0) MessageFprintf(stderr, " but there are %d explicit states", system.explicitStateCount);
  MessageFprintf(stderr, ".\nTerminating the simulation.\n\n");
  SystemExit(1);
}

bool EnableState(GlobalSystem& system, const double* state, int flag) {
  if (flag != 0 && flag != 1) return false;
  const std::optional<int> index = StateIndexOfPointer(system, state);
  if (!index) {
    MessageFprintf(stderr, "\nEnableState error: variable not found in Y array.\n");
    return false;
  }
  InitializeEnableStatesIfNecessary(system).enabled[*index] = flag == 1;
  return true;
}

bool IsStateEnabled(const GlobalSystem& system, int state) {
  const std::any& slot = system.propertySlots[stateStatusSlot];
  return !slot.has_value() || std::any_cast<const StateEnableRecord&>(slot).enabled[state];
}

void MaskByEnableFlags(const GlobalSystem& system, std::span<double> derivatives) {
  for (int state = 0; state < std::ssize(derivatives); ++state) {
    if (!IsStateEnabled(system, state)) derivatives[state] *= 0;
  }
}

}  // namespace qel
