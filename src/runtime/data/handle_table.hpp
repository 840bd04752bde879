// The table behind every registry that hands out small integer handles: expressions, splines, response surfaces and
// characteristics. A registry is a slot of the runtime context, emptied at the end of the run that first filled it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/core/at_end.hpp"
#include "runtime/core/global_system.hpp"

namespace qel {

// Which freed handles are given out again.
enum class HandleReuse {
  never,
  lowestFree,   // any of them, the lowest first
  highestOnly,  // freeing the highest handle shortens the table by one; any other leaves a gap
};

template <class Record, HandleReuse reuse>
class HandleTable {
 public:
  // The record stays at its address until it is freed.
  int Add(GlobalSystem& system, Record record) {
    if (slots_.empty()) InstallAtEnd(system, [this](int) { Clear(); });
    auto slot = reuse == HandleReuse::lowestFree ? std::find(slots_.begin(), slots_.end(), nullptr) : slots_.end();
    if (slot == slots_.end()) slot = slots_.emplace(slot);
    *slot = std::make_unique<Record>(std::move(record));
    return static_cast<int>(slot - slots_.begin());
  }

  // -1 for a record that could not be made.
  int AddIfMade(GlobalSystem& system, std::optional<Record> record) {
    return record ? Add(system, std::move(*record)) : -1;
  }

  // Whether the handle has a slot, in use or freed.
  bool InRange(int handle) const { return static_cast<std::size_t>(handle) < slots_.size(); }

  // Null for a handle that is out of range or freed.
  Record* Find(int handle) const { return InRange(handle) ? slots_[handle].get() : nullptr; }

  // Does nothing for a handle that is out of range.
  void Free(int handle) {
    if (!InRange(handle)) return;
    slots_[handle].reset();
    if (reuse == HandleReuse::highestOnly && !InRange(handle + 1)) slots_.pop_back();
  }

  void Clear() { slots_.clear(); }

 private:
  std::vector<std::unique_ptr<Record>> slots_;
};

}  // namespace qel
