// No master brings a unit down, or spoils it for the next. For a longer search, name the seeds:
//   HOSTILE_SEEDS="1000 50000" units_test --gtest_filter='*Hostile*'

#include "tests/units/hostile_master.hpp"

#include <malloc.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "tests/support/comma_locale.hpp"
#include "tests/units/delivered_units.hpp"
#include "tests/units/qel_library.hpp"
#include "tests/units/template_fixture.hpp"

namespace test {
namespace {

const std::vector<std::string> olderUnits = DeliveredOlderUnits();
const std::vector<std::string> allUnits = DeliveredUnits();

using Values = std::map<std::string, double>;

// Every number that a new instance shows after a short run.
Values FreshRun(const host::Unit& unit, int runType = dynamic) {
  const auto variables = unit.description().List("ModelVariables");
  host::Instance instance(unit);
  // Under a steady force a load has no equilibrium.
  for (double value = (runType & stabilizing) != 0 ? 0 : 0.5; const host::XmlElement& variable : variables) {
    if (variable.Attribute("causality") == "input") instance[variable.Attribute("name")].Set(value *= 3);
  }
  if (unit.name() != "Corvath") instance["run_type@solver"].Set(runType);
  instance.Initialize();
  instance.Step(1e-4);
  instance.Step(1e-4);

  Values values;
  for (const host::XmlElement& variable : variables) {
    const std::string name = variable.Attribute("name");
    if (variable.Child("String") == nullptr) values[name] = instance[name].Get();
  }
  return values;
}

// Seeds that were asked for are shown as they come, so that the last one names a crash or a hang.
void ForEachSeed(const std::function<void(unsigned)>& test) {
  unsigned first = 0, end = 150;
  const char* asked = std::getenv("HOSTILE_SEEDS");
  ASSERT_TRUE(asked == nullptr || std::sscanf(asked, "%u %u", &first, &end) == 2);
  for (unsigned seed = first; seed < end && !testing::Test::HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (asked != nullptr) std::fprintf(stderr, "seed %u\n", seed);
    test(seed);
  }
}

class InScratchDirectory : public testing::Test {
  const WorkingDirectory directory_;
};

class HostileFmi : public InScratchDirectory, public testing::WithParamInterface<std::string> {
 protected:
  // With each way of running in turn.
  void ExpectAFreshInstanceToRunTrue(unsigned seed) {
    const int runType = std::array{dynamic, dynamic | fixedStep, dynamic | stabilizing}[seed % 3];
    if (!truth_.contains(runType)) truth_[runType] = FreshRun(host::BuiltUnit(GetParam()), runType);
    EXPECT_THAT(FreshRun(unit, runType), testing::ContainerEq(truth_[runType]));
  }

  const host::Unit unit = host::BuiltUnit(GetParam());

 private:
  std::map<int, Values> truth_;
};

TEST_P(HostileFmi, EveryCallReturnsAndAFreshInstanceRunsTrue) {
  ForEachSeed([&](unsigned seed) {
    AbuseThroughFmi(unit, seed);
    ExpectAFreshInstanceToRunTrue(seed);
  });
}

using HostileQel = HostileFmi;

TEST_P(HostileQel, EveryCallReturnsAndAFreshInstanceRunsTrue) {
  const QelLibrary qel{unit};
  ForEachSeed([&](unsigned seed) {
    qel.Installfprintf(nullptr);
    AbuseThroughFmiAndQel(unit, seed);
    // A QEL host's options rightly last as long as the system, and its parameters until an instance is freed.
    qel.Terminate();
    host::Instance{unit};
    ExpectAFreshInstanceToRunTrue(seed);
  });
}

INSTANTIATE_TEST_SUITE_P(, HostileFmi, testing::ValuesIn(allUnits), [](const auto& row) { return row.param; });
INSTANTIATE_TEST_SUITE_P(, HostileQel, testing::ValuesIn(olderUnits), [](const auto& row) { return row.param; });

using AllUnits = InScratchDirectory;

TEST_F(AllUnits, ComeAndGoUnderACommaLocaleWithoutATrace) {
  std::map<std::string, Values> truth;
  const ScratchDirectory copies;
  for (const std::string& name : allUnits) {
    const host::Unit unit = host::BuiltUnit(name);
    truth[name] = FreshRun(unit);
    copy(unit.directory(), copies.Path(name), std::filesystem::copy_options::recursive);
  }

  // An older library is unloaded in the middle of a run, with its results file open.
  const auto loadRunAndUnload = [&] {
    std::vector<host::Unit> units;
    for (const std::string& name : allUnits) units.emplace_back(copies.Path(name));
    for (const host::Unit& unit : units) {
      EXPECT_THAT(FreshRun(unit), testing::ContainerEq(truth[unit.name()]));
      for (unsigned seed = 0; seed < 3; ++seed) AbuseThroughFmi(unit, seed);
      if (const QelLibrary qel{unit}; qel.Terminate != nullptr) {
        int inputs = 0, outputs = 0;
        qel.GetSizes(&inputs, &outputs, nullptr, nullptr);
        const std::ptrdiff_t before = OpenDescriptors();
        EXPECT_EQ(qel.SetUpFixedStepSolver(0, inputs, outputs, 1, 1, 1e-4, 1e-4), 0);
        EXPECT_EQ(OpenDescriptors(), before + 1);
      }
    }
  };

  const CommaLocale locale;
  const std::ptrdiff_t descriptors = OpenDescriptors();
  // The end of a thread empties the allocator's cache, which would count as memory in use. A sanitized build has an
  // allocator and a search for leaks of its own.
  const auto heapAfter = [&](int rounds) {
    for (int round = 0; round < rounds; ++round) std::jthread{loadRunAndUnload};
    return mallinfo2().uordblks;
  };
  // The C library's own records still settle a little, but by less than one block for each round.
  constexpr int rounds = SANITIZED ? 1 : 20;
  constexpr std::size_t smallestBlock = 32;
  const std::size_t heap = heapAfter(2);
  EXPECT_LT(heapAfter(rounds), heap + rounds * smallestBlock);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_THAT(ReadFile("/proc/self/maps"), testing::Not(testing::HasSubstr(copies.path())));
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

}  // namespace
}  // namespace test
