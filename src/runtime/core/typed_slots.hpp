// At most one object of each type, made on first use. It lets a lower layer own the state of a higher one without
// naming its types.
#pragma once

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
    for (const Slot& slot : slots_) {
      if (slot.key == &key<T>) return static_cast<T*>(slot.object.get());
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
    }
  }

 private:
  using Owner = std::unique_ptr<void, void (*)(void*)>;
  struct Slot {
    const char* key;
    Owner object;
  };

  // Only its address matters, which differs from type to type.
  template <class T>
  static constexpr char key = 0;

  std::vector<Slot> slots_;
};

}  // namespace qel
