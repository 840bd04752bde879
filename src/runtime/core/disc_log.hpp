// How many discontinuities each component has caused, for the performance file. Counting is off unless asked for.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/discon_messages.hpp"

namespace qel {

struct DiscLogEntry {
  DisconMessageType type;
  std::string name;
  int instance;
  int count;
};

class DiscLogTable {
 public:
  // 1 switches counting on and 0 off; anything else is fatal.
  void DISCLOG_SetParam(int mode);
  bool IsDiscLogOn() const { return on_; }

  // Counts the newest message, if counting is on.
  void LogLastDisconMessage(const DisconMessages& messages);

  // Only the discontinuities of components and of changed inputs count.
  void CountDiscLogEntry(DisconMessageType type, std::string_view name, int instance);
  void ClearDiscLogTable() { entries_.clear(); }

  // Sorted by name, then by instance.
  std::span<const DiscLogEntry> entries() const { return entries_; }

 private:
  bool on_ = false;
  std::vector<DiscLogEntry> entries_;
};

}  // namespace qel
