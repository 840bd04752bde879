/*
 * Gives model code its delays by number, where a number is the index of a DelayBuffer in the
 * current instance's table. The register functions append a buffer, fill it with its first points
 * and return the index; storing and interpolating look it up again through FindBuffer. All of them
 * need a current instance to be set.
 */
#include "corvath/support/runtime/delays.hpp"

#include <climits>
#include <cmath>
#include <new>

#include "corvath/support/runtime/messages.hpp"
#include "platform/c_locale.hpp"

namespace corvath {
namespace {

constexpr int maxDelays = 2000;
constexpr double longBefore = 1e6;
constexpr double profileEdge = 1e-9;  // between the two points at each end of a new profile
constexpr int slotsPerProfileCell = 10;

std::pmr::vector<DelayBuffer>& Buffers() { return CurrentInstanceData().delays.buffers; }

// Sizes are Reals in the model, so one a little below a whole number means that number.
DelayBuffer& NewBuffer(double size, int leastCapacity) {
  if (std::ssize(Buffers()) == maxDelays) {
    runtimeError(platform::Format(
        "The maximum number of delays (= %d) is reached.\nNo more delay memory is available\n", maxDelays));
  }
  // A size of 9.95 gives 10 slots, and so does 10. fmax passes over a NaN in favour of
  // leastCapacity, and the upper bound keeps the cast within int.
  const int capacity = static_cast<int>(std::fmin(std::fmax(size + 0.1, leastCapacity), INT_MAX));
  try {
    // The reference holds only until the next registration, as a growing vector moves its buffers.
    return Buffers().emplace_back(capacity);
  } catch (const std::bad_alloc&) {
    runtimeError(
        platform::Format("Failed to allocate memory for delay.\n You might decrease the number of delays\n"
                         "  or the 'double Buffersize=%d;' in brontel/source/modelblock5\n",
                         capacity));
  }
}

int LastDelayNumber() { return static_cast<int>(Buffers().size()) - 1; }

DelayBuffer* FindBuffer(int number) {
  runtimeAssert(number >= 0 && number < maxDelays, "number>=0 && number<2000", "Delay number out of range");
  return number <= LastDelayNumber() ? &Buffers()[number] : nullptr;
}

}  // namespace

int registerDelay(double maxDelay, double size, double startTime, double initialValue) {
  DelayBuffer& buffer = NewBuffer(size, 2);
  // Two points of equal value make the past constant: with a delay of 2 from time 0 they lie at
  // -1000002 and 0.
  buffer.Push(DelayEnd::high, {startTime - std::abs(maxDelay) - longBefore, initialValue});
  buffer.Push(DelayEnd::high, {startTime, initialValue});
  return LastDelayNumber();
}

int registerProfileDelay(double size, double start, double value) {
  DelayBuffer& buffer = NewBuffer(size, 4);
  const auto add = [&](double time) { buffer.Push(DelayEnd::high, {time, value}); };
  const std::size_t cells = buffer.capacity() / slotsPerProfileCell;
  add(start);
  add(start + profileEdge);
  // 20 slots give 2 cells, with points at start + 0.25 and start + 0.75. Below 10 slots there are
  // no cells, and the four edge points just fit the least capacity.
  for (std::size_t cell = 0; cell < cells; ++cell) add(start + (cell + 0.5) / cells);
  add(start + 1 - profileEdge);
  add(start + 1);
  return LastDelayNumber();
}

void storeDelay(WindowValues values, double position, DelayEnd entry, int number) {
  if (DelayBuffer* const buffer = FindBuffer(number)) {
    buffer->Store(entry, position, entry == DelayEnd::low ? values.low : values.high);
  }
}

WindowValues interpolateDelay(WindowValues values, double position, DelayEnd entry, int number) {
  if (DelayBuffer* const buffer = FindBuffer(number)) {
    (entry == DelayEnd::low ? values.high : values.low) = buffer->Read(entry, position);
  }
  return values;
}

WindowValues storeAndInterpolateDelay(WindowValues values, double position, DelayEnd entry, int number) {
  // Stored first, so that the read already sees the new point.
  storeDelay(values, position, entry, number);
  return interpolateDelay(values, position, entry, number);
}

void resetDelayCounters() {
  DelayTable& table = CurrentInstanceData().delays;
  table.delayCounter1 = table.delayCounter2 = 0;
}

}  // namespace corvath
