// After its first step no default run allocates, so a unit's memory does not grow with simulated time; and a request
// that is denied fails a call, not the host.
//
// A unit carries its own operator new, so requests are counted at malloc. That is why this is a program of its own.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "bench/rigs.hpp"
#include "tests/units/unit_rows.hpp"

namespace {
thread_local long allocations = 0;
thread_local long denied = 0;  // the number of the request that is to fail

[[maybe_unused]] bool Granted() { return ++allocations != denied; }
}  // namespace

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

void* malloc(std::size_t size) noexcept { return Granted() ? __libc_malloc(size) : nullptr; }
void* calloc(std::size_t count, std::size_t size) noexcept { return Granted() ? __libc_calloc(count, size) : nullptr; }
void* realloc(void* block, std::size_t size) noexcept { return Granted() ? __libc_realloc(block, size) : nullptr; }
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  return Granted() ? __libc_memalign(alignment, size) : nullptr;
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

// Each delivered unit with its longest step.
const struct LeftAlone {
  std::string name;
  double longStep;
} leftAlone[] = {{"Varsk", 10},     {"Brisota", 10},   {"Pellaro", 10},   {"Quindle", 10}, {"Hollind", 10},
                 {"Wendrix", 0.02}, {"Tamrelo", 0.02}, {"Ulvenor", 0.02}, {"Corvath", 10}};

// A failure lists the rows by their units, not as bytes.
void PrintTo(const LeftAlone& row, std::ostream* stream) { *stream << row.name; }

TEST(Allocation, EachDeliveredUnitHasARowAndEachRowAnArchive) {
  test::ExpectARowForEachDeliveredUnit(leftAlone, "leftAlone");
}

// With its inputs at rest, in steps both short and long: 1000 s of simulated time, or 3 million fixed steps.
TEST(Allocation, NoneInAUnitLeftAlone) {
  for (const LeftAlone& row : leftAlone) {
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

// The output after one step, unless a call failed. Nothing but the unit allocates meanwhile.
std::optional<double> Life(const host::Fmi& fmi, fmi2ValueReference input, fmi2ValueReference output) {
  const fmi2CallbackFunctions silent{};
  const fmi2Component instance = fmi.Instantiate("victim", fmi2CoSimulation, "", "file:///", &silent, 0, fmi2True);
  if (instance == nullptr) return std::nullopt;
  double value = 2;
  const fmi2Status worst = std::max({fmi.SetReal(instance, &input, 1, &value), fmi.ExitInitializationMode(instance),
                                     fmi.DoStep(instance, 0, 1e-4, fmi2True), fmi.GetReal(instance, &output, 1, &value),
                                     fmi.Terminate(instance)});
  fmi.FreeInstance(instance);
  return worst == fmi2OK ? std::optional(value) : std::nullopt;
}

TEST(Allocation, AnyOneMayBeDenied) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer's allocator denies nothing";
  const struct {
    const char *name, *input, *output;
  } units[] = {{"Tamrelo", "torque_input", "F_OUT"}, {"Hollind", "T_load", "x_shaft"}};
  for (const auto& [name, input, output] : units) {
    const host::Unit unit = host::BuiltUnit(name);
    const auto life = [&, in = unit.Find(input), out = unit.Find(output)] {
      return Life(unit.fmi(), in.reference, out.reference);
    };
    const double truth = life().value();
    int failures = 0;
    for (long request = AllocationsIn(life); request > 0; --request) {
      denied = allocations + request;
      const std::optional<double> result = life();
      denied = 0;
      failures += !result;
      EXPECT_EQ(result.value_or(truth), truth) << name << ", request " << request;
      ASSERT_EQ(life(), truth) << name << ", after request " << request;
    }
    EXPECT_GT(failures, 0) << name;
  }
}

}  // namespace
