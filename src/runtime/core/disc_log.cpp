#include "runtime/core/disc_log.hpp"

#include <algorithm>
#include <utility>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

void DiscLogTable::DISCLOG_SetParam(int mode) {
  if (mode != 0 && mode != 1) {
    MessageFprintf(stderr, "Invalid value for discontinuity logging mode in DISCLOG_SetParam\n");
    SystemExit(1);
  }
  on_ = mode == 1;
}

void DiscLogTable::LogLastDisconMessage(const DisconMessages& messages) {
  if (!on_ || messages.recorded().empty()) return;
  const DisconMessage& last = messages.recorded().back();
  if (last.type == DisconMessageType::inputChange) {
    CountDiscLogEntry(last.type, "MODEL_INPUT_CHANGE", 0);
  } else {
    CountDiscLogEntry(last.type, last.name, last.instance);
  }
}

void DiscLogTable::CountDiscLogEntry(DisconMessageType type, std::string_view name, int instance) {
  if (type != DisconMessageType::component && type != DisconMessageType::inputChange) return;

  using Key = std::pair<std::string_view, int>;
  const auto keyOf = [](const DiscLogEntry& entry) { return Key(entry.name, entry.instance); };
  const Key key(name, instance);
  auto entry = std::ranges::lower_bound(entries_, key, {}, keyOf);
  if (entry == entries_.end() || keyOf(*entry) != key) {
    entry = entries_.insert(entry, {type, std::string(name), instance, 0});
  }
  ++entry->count;
}

}  // namespace qel
