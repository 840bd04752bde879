// At most one object of each type, made on first use. It lets a lower layer own the state of a higher one without
// naming its types.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

class TypedSlots {
 public:
  TypedSlots() = default;
  TypedSlots(const TypedSlots&) = delete;
  TypedSlots& operator=(const TypedSlots&) = delete;

  ~TypedSlots() { ClearSlots(); }

  // The object keeps its address for as long as the slots live.
  template <class T>
  T& Get() {
    if (T* object = Find<T>()) return *object;
    Owner made(new T(), [](void* object) { delete static_cast<T*>(object); });
    return *static_cast<T*>(slots_.emplace_back(Slot{&key<T>, std::move(made)}).object.get());
  }

  // Null until Get has made the object.
  template <class T>
  T* Find() const {
    Shortcut& shortcut = shortcuts_[reinterpret_cast<std::uintptr_t>(&key<T>) % shortcuts_.size()];
    if (shortcut.key == &key<T>) [[likely]]
      return static_cast<T*>(shortcut.object);
    for (const Slot& slot : slots_) {
      if (slot.key != &key<T>) continue;
      shortcut = {slot.key, slot.object.get()};
      return static_cast<T*>(shortcut.object);
    }
    return nullptr;
  }

 protected:
  // Newest first, as an object may refer to those that were there when it was made. An owner calls this before its own
  // members go, for the same reason.
  void ClearSlots() {
    while (!slots_.empty()) {
      const Owner newest = std::move(slots_.back().object);
      slots_.pop_back();
      shortcuts_ = {};
    }
  }

 private:
  using Owner = std::unique_ptr<void, void (*)(void*)>;
  struct Slot {
    const char* key;
    Owner object;
  };

  // Spares a hot path the search. Types whose keys fall on the same shortcut take turns at it.
  struct Shortcut {
    const char* key;
    void* object;
  };

  // Only its address matters, which differs from type to type.
  template <class T>
  static constexpr char key = 0;

  std::vector<Slot> slots_;
  mutable std::array<Shortcut, 64> shortcuts_{};
};

}  // namespace qel
