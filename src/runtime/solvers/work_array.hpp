// For the solvers that allocate nothing, and keep all in a real and an integer array of their caller's.
#pragma once

#include <cstddef>
#include <span>

namespace qel {

struct WorkLengths {
  std::size_t real = 0;
  std::size_t integer = 0;
};

// Hands out consecutive pieces of a work array.
template <class T>
class WorkArray {
 public:
  explicit WorkArray(std::span<T> array) : rest_(array) {}

  std::span<T> Take(std::size_t count) {
    const std::span<T> piece = rest_.first(count);
    rest_ = rest_.subspan(count);
    return piece;
  }
  std::span<T> rest() const { return rest_; }

 private:
  std::span<T> rest_;
};

}  // namespace qel
