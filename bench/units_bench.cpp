// What the packed units cost a master, with logging off. The reference is the yardstick, except for Corvath's run.
#include <algorithm>
#include <vector>

#include "bench/bare_cvode.hpp"
#include "bench/ratios.hpp"
#include "bench/rigs.hpp"
#include "bench/yardstick.hpp"

namespace bench {
namespace {

// A slice is about a tenth of a millisecond of work, short enough to fit between two interruptions.
constexpr int yardsticksPerSlice = 5000;

// The inputs that one unit is given in a run of its rig, to be played to it again alone.
class Recording {
 public:
  // Keeps the inputs of every stride-th communication step. Played back, a step is that many times as long.
  Recording(const RigPlan& plan, std::string_view unit, int stride)
      : member_(*std::ranges::find(plan.members, unit, &RigMember::unit)), stepSize_(stride * communicationStep) {
    Rig rig(plan);
    host::Instance& recorded = rig.Find(unit);
    std::vector<host::Signal> sources;
    for (const Wire& wire : member_.wires) {
      inputs_.push_back(recorded[wire.input].reference());
      sources.push_back(rig.Find(wire.sourceUnit)[wire.output]);
    }
    for (int step = 0; step < plan.steps; ++step) {
      for (host::Instance& instance : rig.instances()) {
        if (&instance == &recorded && step % stride == 0) {
          for (const host::Signal& source : sources) values_.push_back(source.Get());
        }
        instance.Step(communicationStep);
      }
    }
  }

  const RigMember& member() const { return member_; }
  int steps() const { return static_cast<int>(values_.size() / inputs_.size()); }

  void Play(host::Instance& instance, int firstStep, int count) const {
    for (int step = firstStep; step < firstStep + count; ++step) {
      instance.Call(&host::Fmi::SetReal, inputs_.data(), inputs_.size(), &values_[step * inputs_.size()]);
      instance.Step(stepSize_);
    }
  }

 private:
  const RigMember& member_;
  double stepSize_;
  std::vector<fmi2ValueReference> inputs_;
  std::vector<double> values_;
};

const std::vector<Setting> yardstickConditions{{"torque_input", Yardstick::torqueDemand},
                                               {"psu_vol_input_v", Yardstick::supplyVoltage},
                                               {"V_IN", Yardstick::loadVelocity},
                                               {"fixed_step@solver", Yardstick::stepSize}};

// Whether the yardstick computes what Tamrelo does, to the bit.
bool YardstickIsThePlant() {
  constexpr int steps = 1000;
  host::Instance plant(host::BuiltUnit("Tamrelo"));
  Apply(yardstickConditions, plant);
  plant.Initialize();
  plant.Step(steps * Yardstick::stepSize);
  Yardstick yardstick;
  yardstick.Run(1 + steps);  // the first finds the derivative at the start
  return yardstick.force() == plant["F_OUT"].Get() && yardstick.current() == plant["I@emd_TableMachine"].Get();
}

// Times slices of work, each followed by a slice of the yardstick.
class YardstickComparison {
 public:
  void TimeSlice(int slice, auto&& work) {
    work_.TimeSlice(slice, work);
    Yardstick yardstick;
    reference_.TimeSlice(slice, [&] { yardstick.Run(yardsticksPerSlice); });
    slices_ = std::max(slices_, slice + 1);
  }

  void Report(benchmark::State& state, double repetitionsInPass, double limit) const {
    if (!YardstickIsThePlant()) return state.SkipWithError("the yardstick and Tamrelo disagree");
    ReportRatio(state, work_.SecondsPer(repetitionsInPass), reference_.SecondsPer(slices_ * yardsticksPerSlice), limit);
  }

 private:
  Stopwatch work_, reference_;
  int slices_ = 0;
};

YardstickComparison Replay(benchmark::State& state, const Recording& recording, int stepsPerSlice,
                           const std::vector<Setting>& settings = {}) {
  const host::Unit unit = host::BuiltUnit(recording.member().unit);
  YardstickComparison comparison;
  for ([[maybe_unused]] auto pass : state) {
    host::Instance instance(unit);
    Apply(recording.member().settings, instance);
    Apply(settings, instance);
    instance.Initialize();
    for (int slice = 0; slice < recording.steps() / stepsPerSlice; ++slice) {
      comparison.TimeSlice(slice, [&] { recording.Play(instance, slice * stepsPerSlice, stepsPerSlice); });
    }
  }
  return comparison;
}

// Tamrelo doing just what the yardstick does.
void SteadySubStep(benchmark::State& state) {
  constexpr int slices = 200;
  const host::Unit unit = host::BuiltUnit("Tamrelo");
  YardstickComparison comparison;
  for ([[maybe_unused]] auto pass : state) {
    host::Instance plant(unit);
    Apply(yardstickConditions, plant);
    plant.Initialize();
    for (int slice = 0; slice < slices; ++slice) {
      comparison.TimeSlice(slice, [&] { plant.Step(yardsticksPerSlice * Yardstick::stepSize); });
    }
  }
  comparison.Report(state, slices * yardsticksPerSlice, 2.5);
}

// Over the whole run of the position loop, in calls of 1 ms, so that the cost of the call itself hardly counts.
void SubStep(benchmark::State& state, const char* unit, double limit, const std::vector<Setting>& settings = {}) {
  constexpr int stride = 100;
  constexpr int subStepsPerCall = 1000;
  const Recording recording(positionLoop, unit, stride);
  Replay(state, recording, 4, settings).Report(state, recording.steps() * subStepsPerCall, limit);
}

// Setting the inputs and one fmi2DoStep, over the whole run of the elevator.
void DoStep(benchmark::State& state, const char* unit) {
  const Recording recording(elevator, unit, 1);
  Replay(state, recording, 200).Report(state, recording.steps(), 120);
}

// Instantiating, initialising, terminating and freeing, with the library loaded.
void Lifetime(benchmark::State& state, const char* name) {
  const host::Unit unit = host::BuiltUnit(name);
  YardstickComparison comparison;
  for ([[maybe_unused]] auto pass : state) comparison.TimeSlice(0, [&] { host::Instance(unit).Initialize(); });
  comparison.Report(state, 1, 100'000);
}

void CorvathUndamped(benchmark::State& state) {
  constexpr int slices = 1000;
  constexpr int stepsPerSlice = 10;
  constexpr double step = 0.1;
  const host::Unit unit = host::BuiltUnit("Corvath");
  Stopwatch work, reference;
  for ([[maybe_unused]] auto pass : state) {
    host::Instance masses(unit);
    Apply({{"msd1.d1", 0}, {"msd2.d2", 0}}, masses);
    masses.Initialize();
    BareCvode bare;
    double time = 0;
    for (int slice = 0; slice < slices; ++slice) {
      work.TimeSlice(slice, [&] {
        for (int i = 0; i < stepsPerSlice; ++i) masses.Step(step);
      });
      reference.TimeSlice(slice, [&] {
        for (int i = 0; i < stepsPerSlice; ++i) bare.IntegrateTo(time += step);
      });
    }
    if (masses["x1"].Get() != bare.firstPosition()) return state.SkipWithError("Corvath and bare CVODE disagree");
  }
  ReportRatio(state, work.SecondsPer(1), reference.SecondsPer(1), 1.5);
}

constexpr int passes = 20;
const std::vector<Setting> linearTables{{"characterization@emd_TableMachine", 2}};

BENCHMARK(SteadySubStep)->Name("SubStep/Tamrelo at half speed")->Iterations(passes);
BENCHMARK_CAPTURE(SubStep, Tamrelo, "Tamrelo", 2.5)->Iterations(passes);
BENCHMARK_CAPTURE(SubStep, Tamrelo with linear tables, "Tamrelo", 10, linearTables)->Iterations(passes);
BENCHMARK_CAPTURE(SubStep, Wendrix, "Wendrix", 1)->Iterations(passes);
BENCHMARK_CAPTURE(SubStep, Ulvenor, "Ulvenor", 2)->Iterations(passes);

BENCHMARK_CAPTURE(DoStep, Varsk, "Varsk")->Iterations(passes);
BENCHMARK_CAPTURE(DoStep, Brisota, "Brisota")->Iterations(passes);
BENCHMARK_CAPTURE(DoStep, Pellaro, "Pellaro")->Iterations(passes);
BENCHMARK_CAPTURE(DoStep, Quindle, "Quindle")->Iterations(passes);
BENCHMARK_CAPTURE(DoStep, Hollind, "Hollind")->Iterations(passes);

BENCHMARK(CorvathUndamped)->Iterations(passes);

BENCHMARK_CAPTURE(Lifetime, Varsk, "Varsk")->Iterations(10 * passes);
BENCHMARK_CAPTURE(Lifetime, Brisota, "Brisota")->Iterations(10 * passes);
BENCHMARK_CAPTURE(Lifetime, Pellaro, "Pellaro")->Iterations(10 * passes);
BENCHMARK_CAPTURE(Lifetime, Quindle, "Quindle")->Iterations(10 * passes);
BENCHMARK_CAPTURE(Lifetime, Hollind, "Hollind")->Iterations(10 * passes);
BENCHMARK_CAPTURE(Lifetime, Wendrix, "Wendrix")->Iterations(10 * passes);
BENCHMARK_CAPTURE(Lifetime, Tamrelo, "Tamrelo")->Iterations(10 * passes);
BENCHMARK_CAPTURE(Lifetime, Ulvenor, "Ulvenor")->Iterations(10 * passes);
BENCHMARK_CAPTURE(Lifetime, Corvath, "Corvath")->Iterations(10 * passes);

}  // namespace
}  // namespace bench
