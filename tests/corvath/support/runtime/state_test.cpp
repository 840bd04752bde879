/*
 * Checks the storage behind evaluations: per-thread stacks for numbers and texts, marks that
 * release them, lasting stacks that survive a reset, and delay buffers held by an instance block.
 * Most storage checks compare addresses, because reuse of the same place proves a release. Delays
 * are registered first, then addressed by number, and storing a profile point precedes reading the
 * far end.
 */
#include <cmath>
#include <thread>

#include "corvath/support/runtime/delays.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"

namespace corvath {
namespace {

using testing::HasSubstr;
using Storage = InEvaluation;
using Delays = InEvaluation;

TEST_F(Storage, AStackHoldsOneLessThanItsCapacityAndRecoversFromOverflow) {
  const double* const start = RealAlloc(499'999).data();
  EXPECT_THAT(ErrorOf([] { RealAlloc(1); }), HasSubstr("Out of memory for reals"));
  EXPECT_THROW(allocSizes(-1), RuntimeError);

  // A text takes its length plus a terminator, so this uses 9998 places. One more character would
  // need two and is refused, while the empty text takes the last usable place. SIZE_MAX must fail
  // too, although adding the terminator to it would wrap to zero.
  allocSimpleString(9'997);
  EXPECT_EQ(ModelicaAllocateStringWithErrorReturn(1), nullptr);
  EXPECT_EQ(ModelicaAllocateStringWithErrorReturn(SIZE_MAX), nullptr);
  EXPECT_STREQ(ModelicaAllocateStringWithErrorReturn(0), "");
  EXPECT_THAT(ErrorOf([] { ModelicaAllocateString(0); }), HasSubstr("Room to allocate string"));

  resetFunctionStack();
  EXPECT_EQ(RealAlloc(1).data(), start);
  EXPECT_NO_THROW(allocSimpleString(9'998));
}

TEST_F(Storage, TheLastingStacksOutliveAnEvaluationAndNameThemselvesWhenFull) {
  const double* const first = RealAllocNon(2).data();
  resetFunctionStack();
  EXPECT_EQ(RealAllocNon(1).data(), first + 2);
  EXPECT_THAT(ErrorOf([] { RealAllocNon(70'000); }), HasSubstr("<EndRealbufferNon|"));
  EXPECT_THAT(ErrorOf([] { IntegerAllocNon(50'000); }), HasSubstr("<EndIntegerbufferNon|"));
  EXPECT_THAT(ErrorOf([] { SizeAllocNon(50'000); }), HasSubstr("<EndSizebufferNon|"));
  EXPECT_THAT(ErrorOf([] { StringAllocNon(10'000); }), HasSubstr("<EndStringbufferNon|"));
}

TEST_F(Storage, MarksNest) {
  IntegerAlloc(1);
  // The integer allocated before keeps this mark apart from the start of the stack. Releasing to
  // the last mark leaves that mark in force; releaseStorage ends it, so the next release goes back
  // to the enclosing mark, or to the start when none is left.
  const StorageMark outer = markStorage();
  const int* const afterOuter = IntegerAlloc(2).data();
  const StorageMark inner = markStorage();
  const int* const afterInner = IntegerAlloc(3).data();
  releaseToLastMark();
  EXPECT_EQ(IntegerAlloc(3).data(), afterInner);
  releaseStorage(inner);
  releaseToLastMark();
  EXPECT_EQ(IntegerAlloc(2).data(), afterOuter);
  releaseStorage(outer);
  releaseToLastMark();
  EXPECT_EQ(markStoragePlace(), StoragePlace());
}

TEST_F(Storage, TextsSurviveAReleaseOnlyWhenKept) {
  char* const mark = getStringMark();
  NewSimpleString("ab");
  // The result lies above the discarded "ab" and is moved down to the mark, three places lower, so
  // source and target overlap. The stack then ends 7 places on: six characters and the terminator.
  const char* const kept = releaseStringMarkKeeping(NewSimpleString("result"), mark);
  EXPECT_EQ(kept, mark);
  EXPECT_STREQ(kept, "result");
  EXPECT_EQ(getStringMark(), mark + 7);

  const char* const lasting = copyStringToNon(kept);
  // A text already on the lasting stack is returned as it is, not copied again.
  EXPECT_EQ(copyStringToNon(lasting), lasting);
  EXPECT_EQ(releaseStringMarkKeeping(lasting, mark), lasting);
  EXPECT_EQ(NewSimpleString("overwritten"), mark);
  EXPECT_STREQ(lasting, "result");
}

// The sanitizers find the leak if the thread's end does not release its stacks.
TEST_F(Storage, AThreadHasItsOwnAndPaysOnlyOnUse) {
  block.initialTime = 2.5;
  const double* const mine = RealAlloc(0).data();
  std::thread([mine] {
    resetFunctionStack();
    EXPECT_EQ(getThreadRuntimeData().storage, nullptr);
    EXPECT_NE(RealAlloc(1).data(), mine);
    // The new thread has no current instance, so it reads 0 instead of the 2.5 set above.
    EXPECT_EQ(getInitialTime(), 0);
    EXPECT_THROW(runtimeError("nobody listens"), RuntimeError);
  }).join();
  EXPECT_EQ(getInitialTime(), 2.5);
  EXPECT_TRUE(lines.empty());
}

TEST(InstanceData, TheTerminalResetReleasesObjectsOnceAndKeepsTheRest) {
  int released = 0;
  InstanceDataBlock block;
  // The release function counts its calls through the object pointer, so a second reset that found
  // the slot still filled would show as 2.
  block.ownedObjects[0] = {&released, [](void* count) { ++*static_cast<int*>(count); }};
  block.crossingHistory[1] = block.sampleCounter[0] = block.evaluationTime = 7.5;
  terminalReset(block);
  terminalReset(block);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(block.crossingHistory[1] + block.sampleCounter[0], 0);
  EXPECT_EQ(block.evaluationTime, 7.5);
  copyInstanceTemplate(block);
  EXPECT_EQ(block.evaluationTime, 0);
}

TEST_F(Delays, ARampLeavesOneLengthLaterAtAnySpeedInEitherDirection) {
  const double tolerance = 2e-9;  // a small first step moves the ramp's foot to the profile's point 1e-9 inside
  for (const double step : {0.02, 0.004}) {
    const int upwards = registerProfileDelay(100, 0, 0);
    const int downwards = registerProfileDelay(100, 0, 0);
    for (int k = 0; k * step < 4; ++k) {
      const double x = k * step;
      const double expected = std::max(x - 1, 0.0);
      // The value -1 at the leaving end is only a filler and must not appear in the result. That
      // end shows what entered one length earlier, or the initial 0 while x is below 1.
      ASSERT_NEAR(storeAndInterpolateDelay({-1, x}, x, DelayEnd::high, upwards).low, expected, tolerance) << x;
      ASSERT_NEAR(storeAndInterpolateDelay({x, -1}, -x, DelayEnd::low, downwards).high, expected, tolerance) << x;
    }
    // One length holds 50 points at step 0.02, which fit into 100. At 0.004 it holds 250, so the
    // capacity goes from 100 to 400.
    EXPECT_EQ(block.delays.buffers[upwards].capacity(), step == 0.02 ? 100 : 400);
  }
}

TEST_F(Delays, ClosePointsMergeAndMovingBackForgets) {
  const int number = registerProfileDelay(100, 0, 5);
  const DelayBuffer& buffer = block.delays.buffers[number];
  // The point at 0.503 replaces the one at 0.502 instead of adding another. Going back to 0.2
  // drops the two points beyond it and adds one, 16 - 2 + 1 = 15. Going back to -5 leaves a single
  // point, which then supplies the far end as well.
  const struct {
    double position;
    std::size_t points;
  } stores[] = {{0, 14}, {0.5, 15}, {0.502, 16}, {0.503, 16}, {0.2, 15}, {-5, 1}, {-4.9999, 2}};
  for (const auto& [position, points] : stores) {
    const WindowValues values = storeAndInterpolateDelay({0, position}, position, DelayEnd::high, number);
    ASSERT_EQ(buffer.size(), points) << position;
    EXPECT_EQ(buffer[points - 1], (DelayBuffer::Point{position + 1, position}));
    if (points == 1) {
      EXPECT_EQ(values.low, position);
    }
  }
}

TEST_F(Delays, BadSizesAndNumbersAreHarmless) {
  EXPECT_EQ(interpolateDelay({1, 2}, 0, DelayEnd::high, registerDelay(1, NAN, 0, 3)), (WindowValues{3, 2}));
  EXPECT_EQ(interpolateDelay({1, 2}, 0, DelayEnd::low, registerProfileDelay(-1, 0, 3)), (WindowValues{1, 3}));
  // Only two delays are registered, so number 2 is unknown and the values pass through unchanged.
  EXPECT_EQ(storeAndInterpolateDelay({1, 2}, 0, DelayEnd::low, 2), (WindowValues{1, 2}));
  EXPECT_THROW(storeDelay({}, 0, DelayEnd::low, -1), RuntimeError);
  while (registerDelay(1, 2, 0, 0) < 1999) continue;
  EXPECT_THAT(ErrorOf([] { registerDelay(1, 2, 0, 0); }),
              HasSubstr("The maximum number of delays (= 2000) is reached."));
}

TEST_F(Delays, BelongToOneInstanceAndItsMemoryAndTravelWithSnapshots) {
  std::array<std::byte, 4096> arena;
  // The null upstream makes the arena the only source of memory, so the buffer of 1000 cannot be
  // had and the error names the size asked for. Arena and resource are declared before the
  // instance because they must outlive it.
  std::pmr::monotonic_buffer_resource memory(arena.data(), arena.size(), std::pmr::null_memory_resource());
  InstanceDataBlock instance(&memory);
  const ScopedInstanceData current(instance);
  const int number = registerProfileDelay(10, 0, 5);
  EXPECT_THAT(ErrorOf([] { registerDelay(1, 1000, 0, 0); }), HasSubstr("'double Buffersize=1000;'"));

  InstanceDataBlock snapshot;
  snapshot = instance;
  terminalReset(block);
  EXPECT_EQ(interpolateDelay({}, 0, DelayEnd::high, number).low, 5);
  terminalReset(instance);
  EXPECT_EQ(interpolateDelay({}, 0, DelayEnd::high, number).low, 0);
  // Assignment copies the contents but keeps the instance's own memory resource, so the restored
  // points must lie inside the arena again.
  instance = snapshot;
  EXPECT_EQ(interpolateDelay({}, 0, DelayEnd::high, number).low, 5);
  const auto* const restored = reinterpret_cast<const std::byte*>(&instance.delays.buffers[number][0]);
  EXPECT_TRUE(restored >= arena.begin() && restored < arena.end());
}

}  // namespace
}  // namespace corvath
