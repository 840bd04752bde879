// The stacks behind storage.hpp: fixed buffers from which storage is taken by moving a position.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "corvath/support/runtime/storage.hpp"

namespace corvath {

template <class T, std::size_t capacity>
class Stack {
 public:
  // The position never reaches the end, so the stack holds capacity - 1 elements.
  bool HasRoomFor(std::size_t count) const { return count < capacity - position_; }

  std::span<T> Take(std::size_t count) {
    const std::span<T> taken(top(), count);
    position_ += count;
    return taken;
  }

  bool Holds(const T* element) const {
    return !std::less()(element, elements_.data()) && std::less()(element, elements_.data() + capacity);
  }

  std::size_t position() const { return position_; }
  T* top() { return elements_.data() + position_; }
  void MoveTo(std::size_t position) { position_ = position; }
  void MoveTopTo(const T* top) { position_ = top - elements_.data(); }

 private:
  std::size_t position_ = 0;
  std::array<T, capacity> elements_{};
};

template <std::size_t reals, std::size_t characters>
struct StackSet {
  Stack<double, reals> Realbuffer;
  Stack<int, 50'000> Integerbuffer;
  Stack<int, 50'000> Sizebuffer;
  Stack<const char*, 10'000> Stringbuffer;
  Stack<char, characters> simplestring;
};

// One thread's.
struct StorageStacks : StackSet<500'000, 10'000> {
  StoragePlace markedPlace;
};

}  // namespace corvath
