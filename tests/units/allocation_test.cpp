// After its first step no default run allocates, so a unit's memory does not grow with simulated time.
//
// A unit carries its own operator new, so requests are counted at malloc. That is why this is a program of its own.
#include <gtest/gtest.h>

#include <cstddef>

#include "bench/rigs.hpp"

namespace {
thread_local long allocations = 0;
}

// NOLINTBEGIN(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
#pragma GCC visibility push(default)
extern "C" {
#if SANITIZED
// AddressSanitizer is the allocator, and calls this for every block.
void __sanitizer_malloc_hook(const volatile void*, std::size_t) { ++allocations; }
#else
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept { return ++allocations, __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) noexcept { return ++allocations, __libc_calloc(count, size); }
void* realloc(void* block, std::size_t size) noexcept { return ++allocations, __libc_realloc(block, size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  return ++allocations, __libc_memalign(alignment, size);
}
#endif
}
#pragma GCC visibility pop
// NOLINTEND(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)

namespace {

long AllocationsIn(auto&& work) {
  const long before = allocations;
  work();
  return allocations - before;
}

// Without this the other tests could pass by counting nothing.
TEST(Allocation, IsCountedInsideAUnit) {
  for (const char* name : {"Tamrelo", "Corvath"}) {
    host::Instance unit(host::BuiltUnit(name));
    EXPECT_GT(AllocationsIn([&] { unit.Initialize(); }), 0) << name;
  }
}

// With its inputs at rest, in steps both short and long: 1000 s of simulated time, or 3 million fixed steps.
TEST(Allocation, NoneInAUnitLeftAlone) {
  const struct {
    const char* name;
    double longStep;
  } units[] = {{"Varsk", 10},     {"Brisota", 10},   {"Pellaro", 10},   {"Quindle", 10}, {"Hollind", 10},
               {"Wendrix", 0.02}, {"Tamrelo", 0.02}, {"Ulvenor", 0.02}, {"Corvath", 10}};
  for (const auto& row : units) {
    host::Instance unit(host::BuiltUnit(row.name));
    unit.Initialize();
    unit.Step(1e-5);
    const auto run = [&] {
      for (int step = 0; step < 10'000; ++step) unit.Step(step % 100 == 99 ? row.longStep : 1e-4);
    };
    EXPECT_EQ(AllocationsIn(run), 0) << row.name;
  }
}

// The rigs take the units through their limits, stages and changes of friction.
TEST(Allocation, NoneInEitherRig) {
  for (const bench::RigPlan* plan : {&bench::elevator, &bench::positionLoop}) {
    bench::Rig rig(*plan);
    for (int step = 0; step < plan->steps; ++step) {
      for (host::Instance& unit : rig.instances()) {
        const long count = AllocationsIn([&] { unit.Step(bench::communicationStep); });
        ASSERT_TRUE(step == 0 || count == 0) << unit.unit().name() << " allocates at t = " << unit.time();
      }
    }
  }
}

}  // namespace
