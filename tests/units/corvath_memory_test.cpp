// Corvath.fmu under a master whose memory runs out, at each of the allocations of a whole life in turn.
#include <gmock/gmock.h>

#include <array>
#include <climits>
#include <optional>
#include <set>

#include "host/instance.hpp"

namespace {

using host::Fmi;
using testing::HasSubstr;
using testing::IsEmpty;

using State = std::array<double, 4>;
using References = std::array<fmi2ValueReference, 4>;
constexpr References states{0x02000000, 0x02000001, 0x02000002, 0x02000003};
constexpr References derivatives{0x23000000, 0x23000001, 0x23000002, 0x23000003};

// The master's memory, which knows its blocks and denies a range of requests, counted from 0.
struct Heap {
  int firstDenied = INT_MAX;
  int lastDenied = INT_MAX;
  int requests = 0;
  int denials = 0;
  std::set<void*> blocks;
} heap;

void* Allocate(std::size_t count, std::size_t size) {
  const int request = heap.requests++;
  if (request < heap.firstDenied || request > heap.lastDenied) {
    return *heap.blocks.insert(std::calloc(count, size)).first;
  }
  ++heap.denials;
  return nullptr;
}

void Free(void* block) {
  EXPECT_EQ(heap.blocks.erase(block), 1);
  std::free(block);
}

// A master that carries on whatever it is answered, short of making up states.
class Life {
 public:
  // Throws host::Error when there is no memory for the instance.
  Life(const host::Unit& unit, fmi2Type type)
      : type_(type), instance_(unit, {.type = type, .allocateMemory = Allocate, .freeMemory = Free}) {}

  ~Life() {
    for (fmi2FMUstate& snapshot : snapshots_) EXPECT_EQ(instance_.Try(&Fmi::FreeFMUstate, &snapshot), fmi2OK);
  }

  // Goes through every call that needs memory, and ends in the middle of a run.
  void Live() {
    auto& [instantiated, initializing, running] = snapshots_;
    Ask(&Fmi::GetFMUstate, &instantiated);
    EnterInitialization();
    Ask(&Fmi::GetFMUstate, &initializing);
    ExitInitialization();
    Advance();
    Ask(&Fmi::GetFMUstate, &running);
    Differentiate(1);
    Advance();
    Ask(&Fmi::SetFMUstate, running);
    Differentiate(4);
    Ask(&Fmi::Terminate);

    Ask(&Fmi::SetFMUstate, initializing);
    ExitInitialization();
    Advance();
    Ask(&Fmi::SetFMUstate, instantiated);
    EnterInitialization();
    ExitInitialization();
    Ask(&Fmi::GetFMUstate, &instantiated);
    Ask(&Fmi::Reset);
    Ask(&Fmi::SetFMUstate, running);
    Advance();
  }

  // What a master does over and over in a run.
  void Cycle() {
    Ask(&Fmi::GetFMUstate, &snapshots_.back());
    Advance();
    Differentiate(2);
    Ask(&Fmi::SetFMUstate, snapshots_.back());
  }

  // The derivatives after a step of a new run.
  State RunAfresh() {
    instance_.Reset();
    Ask(&Fmi::SetupExperiment, fmi2False, 0, 0, fmi2False, 0);
    EnterInitialization();
    ExitInitialization();
    Advance();
    State result{};
    instance_.GetDerivatives(result);
    return result;
  }

 private:
  // A call that is denied memory must say so. Any other must succeed, unless one has failed before it.
  template <class Function, class... Arguments>
  void Ask(Function function, Arguments... arguments) {
    instance_.ClearLog();
    const int denialsBefore = heap.denials;
    const fmi2Status status = instance_.Try(function, arguments...);
    if (heap.denials == denialsBefore) {
      EXPECT_LE(status, denialsBefore == 0 ? fmi2OK : fmi2Error) << instance_.LogText();
    } else if (status != fmi2Fatal) {  // by which an instance without its integrator is told
      EXPECT_EQ(status, fmi2Error);
      EXPECT_THAT(instance_.LogText(), HasSubstr("memory allocation failed"));
    }
  }

  void EnterInitialization() { Ask(&Fmi::EnterInitializationMode); }

  void ExitInitialization() {
    Ask(&Fmi::ExitInitializationMode);
    if (type_ == fmi2CoSimulation) return;
    fmi2EventInfo info;
    Ask(&Fmi::NewDiscreteStates, &info);
    Ask(&Fmi::EnterContinuousTimeMode);
  }

  void Advance() {
    constexpr double step = 0.01;
    double time = 0;
    Ask(&Fmi::GetRealStatus, fmi2LastSuccessfulTime, &time);
    if (type_ == fmi2CoSimulation) return Ask(&Fmi::DoStep, time, step, fmi2False);

    State x{}, slope{};
    if (instance_.Try(&Fmi::GetContinuousStates, x.data(), x.size()) != fmi2OK) return;
    Ask(&Fmi::GetDerivatives, slope.data(), slope.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += step * slope[i];
    Ask(&Fmi::SetTime, time + step);
    Ask(&Fmi::SetContinuousStates, x.data(), x.size());
  }

  void Differentiate(std::size_t count) {
    const State seed{1, 1, 1, 1};
    State result;
    Ask(&Fmi::GetDirectionalDerivative, derivatives.data(), count, states.data(), count, seed.data(), result.data());
  }

  fmi2Type type_;
  host::Instance instance_;
  std::array<fmi2FMUstate, 3> snapshots_{};
};

class CorvathMemory : public testing::TestWithParam<fmi2Type> {
 protected:
  CorvathMemory() { heap = {}; }

  // The result of a new run after a whole life, with memory to be had again; none if there never was an instance.
  std::optional<State> LiveAndRunAfresh() try {
    Life life(unit, GetParam());
    life.Live();
    heap.firstDenied = INT_MAX;
    return life.RunAfresh();
  } catch (const host::Error& error) {
    if (heap.requests > 1) {  // being denied its very first block, the unit says nothing
      EXPECT_THAT(error.what(), HasSubstr("Instantiation failed"));
    }
    return std::nullopt;
  }

  const host::Unit unit = host::BuiltUnit("Corvath");
};

TEST_P(CorvathMemory, WhereverItRunsOutTheCallFailsNothingLeaksAndAResetRecovers) {
  const State expected = LiveAndRunAfresh().value();
  for (int denied = 0;; ++denied) {
    for (const int lastDenied : {denied, INT_MAX}) {
      SCOPED_TRACE(testing::Message() << "denying requests " << denied << " to " << lastDenied);
      heap = {.firstDenied = denied, .lastDenied = lastDenied};
      EXPECT_EQ(LiveAndRunAfresh().value_or(expected), expected);
      ASSERT_THAT(heap.blocks, IsEmpty());
    }
    if (heap.denials == 0) {
      EXPECT_GT(denied, 30) << "the unit does not take its memory from the master";
      break;
    }
  }
}

TEST_P(CorvathMemory, ARunThatIsUnderWayNeedsNoMore) {
  Life life(unit, GetParam());
  life.Live();
  const int requests = heap.requests;
  life.Cycle();
  EXPECT_EQ(heap.requests, requests);
}

INSTANTIATE_TEST_SUITE_P(, CorvathMemory, testing::Values(fmi2ModelExchange, fmi2CoSimulation), [](const auto& row) {
  return row.param == fmi2CoSimulation ? "CoSimulation" : "ModelExchange";
});

}  // namespace
