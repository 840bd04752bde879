#include "corvath/support/runtime/delay_buffer.hpp"

#include <algorithm>
#include <cmath>

namespace corvath {
namespace {

constexpr double spacingPerSlot = 0.7;

DelayEnd Opposite(DelayEnd end) { return end == DelayEnd::high ? DelayEnd::low : DelayEnd::high; }

double TimeAt(DelayEnd end, double position) { return end == DelayEnd::high ? position + 1.0 : position; }

// Whether time a lies further towards the given end than time b.
bool Beyond(DelayEnd end, double a, double b) { return end == DelayEnd::high ? a > b : a < b; }

}  // namespace

DelayBuffer::DelayBuffer(std::size_t capacity, const allocator_type& allocator)
    : ring_(capacity, allocator), spacing_(spacingPerSlot / capacity) {}

DelayBuffer::Point& DelayBuffer::FromEnd(DelayEnd end, std::size_t steps) {
  return ring_[Slot(end == DelayEnd::low ? steps : size_ - 1 - steps)];
}

void DelayBuffer::Push(DelayEnd end, Point point) {
  if (end == DelayEnd::low) {
    oldest_ = Slot(capacity() - 1);
    ++cursor_;
  }
  ++size_;
  FromEnd(end, 0) = point;
}

void DelayBuffer::Pop(DelayEnd end) {
  if (end == DelayEnd::low) {
    oldest_ = Slot(1);
    if (cursor_ > 1) --cursor_;
  }
  --size_;
}

// A full ring gives up its far point, unless the value leaving the window is still interpolated from it. The spacing
// bounds the number of points within the window, and so the growth.
void DelayBuffer::MakeRoom(DelayEnd entry, double position) {
  if (size_ < capacity()) return;
  const DelayEnd exit = Opposite(entry);
  if (Beyond(entry, FromEnd(exit, 1).time, TimeAt(exit, position))) {
    std::rotate(ring_.begin(), ring_.begin() + oldest_, ring_.end());
    oldest_ = 0;
    ring_.resize(2 * size_);
  } else {
    Pop(exit);
  }
}

void DelayBuffer::Store(DelayEnd entry, double position, double value) {
  const Point point{TimeAt(entry, position), value};
  const bool advances = Beyond(entry, point.time, FromEnd(entry, 0).time);
  if (advances && (size_ == 1 || std::abs(FromEnd(entry, 1).time - point.time) >= spacing_)) {
    MakeRoom(entry, position);
    Push(entry, point);
    return;
  }
  while (size_ > 1 && Beyond(entry, FromEnd(entry, 1).time, point.time)) Pop(entry);
  FromEnd(entry, 0) = point;
}

double DelayBuffer::Read(DelayEnd entry, double position) {
  const DelayBuffer& points = *this;
  if (size_ == 1) return points[0].value;

  // Where values enter at the high end, the first of several points at the time read counts.
  const double time = TimeAt(Opposite(entry), position);
  const auto before = [entry](double a, double b) { return entry == DelayEnd::high ? a <= b : a < b; };
  cursor_ = std::min(cursor_, size_ - 1);
  while (cursor_ < size_ - 1 && before(points[cursor_].time, time)) ++cursor_;
  while (cursor_ > 1 && before(time, points[cursor_ - 1].time)) --cursor_;

  const Point& lower = points[cursor_ - 1];
  const Point& upper = points[cursor_];
  if (lower.time >= time) return lower.value;
  if (time >= upper.time) return upper.value;
  return (upper.value - lower.value) * (time - lower.time) / (upper.time - lower.time) + lower.value;
}

void freeDelayMemory(DelayTable& table) {
  std::pmr::vector<DelayBuffer>(table.buffers.get_allocator()).swap(table.buffers);
}

}  // namespace corvath
