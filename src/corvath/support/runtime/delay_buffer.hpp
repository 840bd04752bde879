// The memory of a delay: (time, value) points in time order, in a ring that takes new points at either end.
// A transported profile sees them through a window of length 1 that moves along the time axis.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace corvath {

// The end of the window [position, position + 1] at which values enter. They are read at the other.
enum class DelayEnd { high, low };

class DelayBuffer {
 public:
  using allocator_type = std::pmr::polymorphic_allocator<>;

  struct Point {
    double time;
    double value;

    bool operator==(const Point&) const = default;
  };

  DelayBuffer(std::size_t capacity, const allocator_type& allocator);
  DelayBuffer(const DelayBuffer& other, const allocator_type& allocator) : ring_(allocator) { *this = other; }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return ring_.size(); }

  // From the lowest time upwards.
  const Point& operator[](std::size_t index) const { return ring_[Slot(index)]; }

  // Adds a point beyond the given end. The ring must have room.
  void Push(DelayEnd end, Point point);

  // Records the value that enters the window. Points that the window has moved back over are forgotten.
  void Store(DelayEnd entry, double position, double value);

  // The value that leaves the window: linear between the points, and constant beyond them.
  double Read(DelayEnd entry, double position);

 private:
  std::size_t Slot(std::size_t index) const { return (oldest_ + index) % ring_.size(); }
  Point& FromEnd(DelayEnd end, std::size_t steps);
  void Pop(DelayEnd end);
  void MakeRoom(DelayEnd entry, double position);

  std::pmr::vector<Point> ring_;
  double spacing_ = 0;  // the least distance from a new point to the last but one
  std::size_t oldest_ = 0;
  std::size_t size_ = 0;
  std::size_t cursor_ = 1;  // the upper end of the interval read last, where the next search starts
};

// The delays of one instance, by number.
struct DelayTable {
  explicit DelayTable(std::pmr::memory_resource* memory) : buffers(memory) {}

  std::pmr::vector<DelayBuffer> buffers;
  int delayCounter1 = 0;
  int delayCounter2 = 0;
};

// Releases every delay; numbering starts again at 0.
void freeDelayMemory(DelayTable& table);

}  // namespace corvath
