// Corvath.fmu against the closed solution of its linear system, x(t) = exp(A t) x(0).
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <functional>
#include <thread>
#include <tuple>

#include "host/instance.hpp"
#include "tests/corvath/recording_master.hpp"

namespace {

using host::Fmi;
using host::Instance;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pointwise;

using State = std::array<double, 4>;
// The first mass is displaced by 1 and all else is at rest. The order x1, v1, x2, v2 is shared by
// stateNames, Slope, Outputs and the unit's own state vector.
constexpr State start{1, 0, 0, 0};
constexpr std::array stateNames{"msd1.x1", "msd1.v1", "msd2.x2", "msd2.v2"};

// A model of the unit that is computed without it. The defaults must equal the unit's own start
// values, because many tests compare an untouched instance with Plant().
struct Plant {
  double c1 = 1, d1 = 1, m1 = 1, c2 = 1, d2 = 2, k1 = 1, k2 = 100, m2 = 1;

  // A x
  State Slope(const State& x) const {
    // The two couplings act in parallel, so only their sum counts: 101 by default. At the start
    // state the slope is then {0, -102, 0, 101}, numbers that come back in the division messages
    // further down.
    const double k = k1 + k2;
    return {x[1], (-(c1 + k) * x[0] - d1 * x[1] + k * x[2]) / m1, x[3], (k * x[0] - (c2 + k) * x[2] - d2 * x[3]) / m2};
  }

  // By the exponential series, over pieces short enough for it to converge to rounding.
  State After(double time, State x = start) const {
    // No piece is longer than 0.01 s: one second makes 100 pieces. A time of zero makes none, and
    // x is returned as it came.
    const int pieces = std::ceil(time * 100);
    for (int piece = 0; piece < pieces; ++piece) {
      State term = x;
      for (int order = 1; order < 16; ++order) {
        term = Slope(term);
        // The inner assignment scales the term before x gains it. The term of order n is therefore
        // the previous one times A·h/n, with h the length of a piece, which builds up (A·h)^n / n!
        // without computing a power or a factorial.
        for (int i = 0; i < 4; ++i) x[i] += term[i] *= time / pieces / order;
      }
    }
    return x;
  }

  // Writes all eight parameters by name, so nothing is left of an earlier tuning. It works before
  // a run as well as in the middle of one.
  void WriteTo(Instance& instance) const {
    const std::pair<const char*, double> parameters[] = {{"msd1.c1", c1}, {"msd1.d1", d1}, {"msd1.m1", m1},
                                                         {"msd2.c2", c2}, {"msd2.d2", d2}, {"msd2.m2", m2},
                                                         {"k1", k1},      {"k2", k2}};
    for (const auto& [name, value] : parameters) instance[name].Set(value);
  }
};

// No two values are equal, so an exchange of two parameters would change the motion. They are
// given by position: c1, d1, m1, c2, d2, k1, k2, m2. Reordering the members of Plant would
// silently reassign them.
constexpr Plant distinct{3, 0.5, 2, 7, 0.25, 1.5, 11, 5};

// Reads the output variables and not the states msd1.x1 and so on, so each comparison also covers
// the way from state to output.
State Outputs(Instance& instance) {
  return {instance["x1"].Get(), instance["v1"].Get(), instance["x2"].Get(), instance["v2"].Get()};
}

State Advance(Instance& instance, int steps, double stepSize = 0.1) {
  for (int step = 0; step < steps; ++step) instance.Step(stepSize);
  return Outputs(instance);
}

// For a run whose time the test moves behind the master's back.
State AdvanceFrom(Instance& instance, double time, double stepSize) {
  instance.Call(&Fmi::DoStep, time, stepSize, fmi2False);
  return Outputs(instance);
}

// Brings a model-exchange instance to the mode in which time and states may be set. A failed
// ASSERT leaves this helper only, and the calling test goes on.
void StartContinuousTime(Instance& instance) {
  instance.Initialize();
  ASSERT_FALSE(instance.NewDiscreteStates().newDiscreteStatesNeeded);
  instance.EnterContinuousTimeMode();
}

// The tolerance is absolute and holds for each element by itself. The default suits runs with a
// solver tolerance of 1e-9; at the unit's default tolerance the error may be a thousand times
// larger.
auto Near(const State& expected, double tolerance = 1e-5) { return Pointwise(DoubleNear(tolerance), expected); }

// Each test gets a fresh instance of both kinds from one loaded unit. The unit is declared first,
// so it is destroyed last and outlives them.
class Corvath : public testing::Test {
 protected:
  static constexpr host::Experiment tight{.tolerance = 1e-9};

  const host::Unit unit = host::BuiltUnit("Corvath");
  Instance slave{unit};
  Instance model{unit, {.type = fmi2ModelExchange}};
};

// Several tests here use raw numbers such as 0x23000000 + row, so a renumbering would make them
// address other variables. The low digits count within a kind, for the parameters in the order of
// Plant's members: k1 is number 5 and msd2.m2 number 7.
TEST_F(Corvath, VariablesKeepTheirReferences) {
  const std::pair<const char*, fmi2ValueReference> references[] = {
      {"msd1.c1", 0x01000000}, {"k1", 0x01000005},           {"msd2.m2", 0x01000007}, {"msd1.v1", 0x02000001},
      {"x1", 0x14000000},      {"der(msd2.x2)", 0x23000002}, {"fk", 0x14000004}};
  for (const auto& [name, reference] : references) EXPECT_EQ(unit.Find(name).reference, reference) << name;
}

TEST_F(Corvath, CoSimulationFollowsTheClosedSolution) {
  // Checks the reference solution itself against fixed digits before it is used to judge the unit.
  ASSERT_THAT(Plant().After(1), Near({0.2413174015, -3.6097076483, 0.2564067725, 3.1170785481}, 1e-10));
  for (const auto& [experiment, bound] : {std::pair{host::Experiment{}, 1e-2}, {tight, 1e-5}}) {
    Instance instance(unit);
    instance.Initialize(experiment);
    State exact = start;
    for (int step = 0; step < 100; ++step) {
      // The exact state goes on from the exact state, not from the unit's, so errors that build up
      // over the 10 s count against the bound.
      exact = Plant().After(0.1, exact);
      ASSERT_THAT(Advance(instance, 1), Near(exact, bound)) << instance.time();
      // The coupling force is (k1 + k2)·(x2 - x1), and its bound grows by the same factor of 101.
      ASSERT_NEAR(instance["fk"].Get(), 101 * (exact[2] - exact[0]), 101 * bound);
    }
    EXPECT_EQ(instance.LogText(), "");
  }
}

// The test is the integrator here: the classical fourth-order method with 10,000 steps of 1 ms,
// while the unit only supplies slopes. That leaves an error below 1e-7 with parameters that are
// all different.
TEST_F(Corvath, ModelExchangeUnderRungeKuttaFollowsTheClosedSolution) {
  distinct.WriteTo(model);
  StartContinuousTime(model);
  constexpr double h = 1e-3;
  State x;
  model.GetContinuousStates(x);
  for (int step = 0; step < 10'000; ++step) {
    State slope{}, next = x;
    for (const auto& [reach, weight] : {std::pair{0.0, 1}, {0.5, 2}, {0.5, 2}, {1.0, 1}}) {
      State stage;
      // The slope is still zero at the first stage, whose reach is zero too, so that stage is x
      // itself. Each later stage starts from x along the slope of the stage before it.
      for (int i = 0; i < 4; ++i) stage[i] = x[i] + reach * h * slope[i];
      model.SetTime((step + reach) * h);
      model.SetContinuousStates(stage);
      model.GetDerivatives(slope);
      for (int i = 0; i < 4; ++i) next[i] += weight * h / 6 * slope[i];
    }
    // The unit still holds the fourth stage's trial state, so the accepted one has to be set
    // before the step is declared complete.
    model.SetContinuousStates(x = next);
    ASSERT_FALSE(model.CompletedIntegratorStep().enterEventMode);
  }
  EXPECT_THAT(Outputs(model), Near(distinct.After(10), 1e-7));
}

TEST_F(Corvath, StepsAndReadingsDoNotRestartTheIntegrator) {
  Instance instance(unit, {.logging = true});
  instance.Initialize();
  for (int step = 0; step < 20; ++step) {
    Advance(instance, 1);
    // Plant() holds the values that the parameters already have, so these writes change nothing
    // and must not be taken for a tuning.
    Plant().WriteTo(instance);
  }
  // The statistics are logged on termination, so the log is read after it. Twenty steps of 0.1 s
  // give the stop time of 2.00 s.
  instance.Terminate();
  EXPECT_THAT(instance.LogText(), HasSubstr("Stop time                                : 2.00 s\n"));
  EXPECT_THAT(instance.LogText(), HasSubstr("Number of external steps                 : 20\n"
                                            "    Number of internal steps                 : 0\n"));
  EXPECT_THAT(instance.LogText(), HasSubstr("Grouping used                            : yes"));
}

// Multiplying A by a unit vector picks out one column, so Slope yields the expected column
// directly. The three steps beforehand move the instance away from its start state, where three of
// the four states are zero.
TEST_F(Corvath, DirectionalDerivativesAreTheSystemMatrix) {
  distinct.WriteTo(slave);
  slave.Initialize();
  const State point = Advance(slave, 3);
  for (int column = 0; column < 4; ++column) {
    State unitVector{}, measured;
    unitVector[column] = 1;
    for (int row = 0; row < 4; ++row) {
      measured[row] = slave.PartialDerivative(slave.Real(0x23000000 + row), slave[stateNames[column]]);
    }
    EXPECT_THAT(measured, Near(distinct.Slope(unitVector), 1e-9));
  }
  // The force is (k1 + k2)·(x2 - x1), so its derivative by k1 is the stretch x2 - x1 at this
  // point.
  EXPECT_NEAR(slave.PartialDerivative(slave["fk"], slave["k1"]), point[2] - point[0], 1e-9);
  // Taking derivatives must leave the state exactly as it was.
  EXPECT_EQ(Outputs(slave), point);
}

// One output is asked for twice, with orders 1 and 2. The values start at -1, so a zero in the
// answer must have been written by the unit.
TEST_F(Corvath, OutputDerivativesAreSecantsOverTheLastStep) {
  const std::array references{slave["x1"].reference(), slave["x1"].reference()};
  const auto derivatives = [&] {
    std::array values{-1.0, -1.0};
    slave.Call(&Fmi::GetRealOutputDerivatives, references.data(), 2, std::array{1, 2}.data(), values.data());
    return values;
  };
  slave.Initialize({.startTime = 2});
  EXPECT_THAT(derivatives(), ElementsAre(0, 0));
  EXPECT_THAT(slave.LogText(), HasSubstr("time interval for estimate is 0.000000, returning 0"));
  // The two steps differ in length, so a secant over both, or over the wrong one, would not match.
  // Both lengths are powers of two, which keeps the times exact and allows a comparison without
  // tolerance.
  const double before = Advance(slave, 1, 0.25)[0], after = Advance(slave, 1, 0.125)[0];
  EXPECT_THAT(derivatives(), ElementsAre((after - before) / 0.125, 0));
}

TEST_F(Corvath, AStateSetInAnyModeIsNeverLost) {
  constexpr State pushed{0.5, 2, -1, 3};
  const std::function<void(Instance&)> ways[] = {
      [&](Instance& instance) {
        for (int i = 0; i < 4; ++i) instance[stateNames[i]].Set(pushed[i]);
      },
      [&](Instance& instance) { instance.SetContinuousStates(pushed); },
  };
  // The stages are: before initialization, within it, right after it, and after three steps. Each
  // is tried with both ways to set a state.
  for (int stage = 0; stage < 4; ++stage) {
    for (const auto& setStates : ways) {
      Instance instance(unit);
      const auto setIf = [&](int now) {
        if (now != stage) return;
        setStates(instance);
        // Before initialization the unit refuses to have its values read, so at stage 0 only the
        // later motion can show that the state was kept.
        if (stage > 0) {
          EXPECT_EQ(Outputs(instance), pushed);
        }
      };
      setIf(0);
      instance.EnterInitializationMode(tight);
      setIf(1);
      instance.ExitInitializationMode();
      setIf(2);
      if (stage == 3) Advance(instance, 3);
      setIf(3);
      // Time does not occur in the equations, so the solution depends only on the pushed state and
      // the 0.5 s since, even where steps went before.
      EXPECT_THAT(Advance(instance, 5), Near(Plant().After(0.5, pushed))) << "stage " << stage;
    }
  }
}

TEST_F(Corvath, ATunedParameterAndAMovedTimeActAtOnce) {
  slave.EnterInitializationMode(tight);
  slave["k2"].Set(4);
  slave.ExitInitializationMode();
  State x = Advance(slave, 3);
  EXPECT_THAT(x, Near(Plant{.k2 = 4}.After(0.3)));
  distinct.WriteTo(slave);
  // The reading between tuning and step is deliberate: it must not use up the notice that the
  // parameters have changed.
  Outputs(slave);
  EXPECT_THAT(Advance(slave, 5), Near(distinct.After(0.5, x)));

  x = Outputs(slave);
  // The run has reached 0.8 s and is sent back to 0.1 s. The state stays, so the motion simply
  // continues from x.
  slave.SetTime(0.1);
  EXPECT_THAT(Advance(slave, 5), Near(distinct.After(0.5, x)));

  x = Outputs(slave);
  // A new start time moves the unit's clock to 5, so the next step has to name that time itself.
  slave.Call(&Fmi::SetupExperiment, fmi2False, 0, 5, fmi2False, 0);
  EXPECT_THAT(AdvanceFrom(slave, 5, 0.5), Near(distinct.After(0.5, x)));
}

// The comparisons are exact. It is therefore not enough for a snapshot to bring back the four
// states: whatever else decides the integrator's next steps has to come back as well. Each replay
// goes from 0.5 s to 2 s.
TEST_F(Corvath, SnapshotsReplayBitForBitWhateverCameBetween) {
  slave.Initialize(tight);
  const State saved = Advance(slave, 2, 0.25);
  fmi2FMUstate state = nullptr;
  slave.Call(&Fmi::GetFMUstate, &state);
  const auto replay = [&] {
    slave.Call(&Fmi::SetFMUstate, state);
    EXPECT_EQ(Outputs(slave), saved);
    return AdvanceFrom(slave, 0.5, 1.5);
  };
  const State first = replay();
  EXPECT_THAT(first, Near(Plant().After(2)));
  EXPECT_EQ(replay(), first);

  distinct.WriteTo(slave);
  AdvanceFrom(slave, 2, 7);
  EXPECT_EQ(replay(), first) << "after other parameters";
  // A zero mass makes the step fail. The snapshot has to bring back the mass along with the state,
  // or the replay would fail too.
  slave["msd1.m1"].Set(0);
  ASSERT_EQ(slave.Try(&Fmi::DoStep, 2, 1, fmi2False), fmi2Error);
  EXPECT_EQ(replay(), first) << "after a failure";
  slave.Reset();
  EXPECT_EQ(replay(), first) << "after a reset";
  slave.Reset();
  slave.Initialize({.tolerance = 1e-3});
  EXPECT_EQ(replay(), first) << "after a run with another tolerance";
  // Freeing takes the address of the handle and sets it to null. Until then the snapshot stays
  // valid, even across resets.
  slave.Call(&Fmi::FreeFMUstate, &state);
  EXPECT_EQ(state, nullptr);
}

// The three steps of the first run do not appear in the final count, since a new initialization
// follows. The two attempts in the second run are each undone by a restore, which makes two
// rejected steps.
TEST_F(Corvath, RestoresCountTheWorkTheyReject) {
  fmi2FMUstate fresh = nullptr, stepping = nullptr;
  slave.Call(&Fmi::GetFMUstate, &fresh);
  slave.Initialize();
  Advance(slave, 3);
  slave.Call(&Fmi::SetFMUstate, fresh);

  slave.Initialize();
  slave.Call(&Fmi::GetFMUstate, &stepping);
  for (int attempt = 0; attempt < 2; ++attempt) {
    AdvanceFrom(slave, 0, 1);
    slave.Call(&Fmi::SetFMUstate, stepping);
  }
  // Logging is off until here, so the log holds little more than the statistics of the
  // termination.
  slave.Call(&Fmi::SetDebugLogging, fmi2True, 0, nullptr);
  slave.Terminate();
  EXPECT_THAT(slave.LogText(), HasSubstr("Rejected count\n    Number of external steps                 : 2\n"));
  for (fmi2FMUstate state : {fresh, stepping}) slave.Call(&Fmi::FreeFMUstate, &state);
}

TEST_F(Corvath, AZeroMassIsReportedToItsOwnInstanceAndAResetRecovers) {
  StartContinuousTime(model);
  slave.Initialize();
  // A third instance is initialized and destroyed at once. If the unit remembered its latest
  // instance instead of the calling one, the messages below would go astray.
  Instance(unit).Initialize();

  model.SetTime(0.5);
  // Negative zero has to be caught as well, and the message keeps its sign: (-101) / (-0). The
  // numerator is the coupling force at the start, 101·(0 - 1).
  model["msd2.m2"].Set(-0.0);
  State slope;
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(model.Try(&Fmi::GetDerivatives, slope.data(), 4), fmi2Discard);
  }
  // Both attempts fail alike with three messages each, so the first failure has not silenced the
  // second.
  ASSERT_EQ(model.log().size(), 6);
  EXPECT_EQ(model.log()[0].text, "The following error was detected at time: 0.5");
  EXPECT_EQ(model.log()[1].text,
            "\nModel error - division by zero: (msd2.c2*msd2.x2+msd2.d2*msd2.v2+fk) / (msd2.m2) = (-101) / (-0)\n");
  EXPECT_EQ(model.log()[2].text, "fmiGetDerivatives: modelBlock failed, QiErr = 1");
  EXPECT_EQ(slave.LogText(), "");

  slave.Reset();
  slave["msd1.m1"].Set(0);
  EXPECT_EQ(slave.Try(&Fmi::EnterInitializationMode), fmi2Error);
  // The force of -101 less the first spring's 1·1 gives -102.
  EXPECT_THAT(slave.LogText(), HasSubstr("(fk-(msd1.c1*msd1.x1+msd1.d1*msd1.v1)) / (msd1.m1) = (-102) / (0)"));
  slave.Reset();
  slave.Initialize(tight);
  EXPECT_THAT(Advance(slave, 10), Near(Plant().After(1)));
}

TEST_F(Corvath, AnIntegrationThatCannotBeDoneEndsWithAnError) {
  // The last plant has no damping, and its masses swing against each other at about √(2·1e10) =
  // 141,000 rad/s. Ten seconds hold some 225,000 periods, more than the solver will work through
  // in one call.
  const std::tuple<Plant, double, const char*> cases[] = {
      {{.m1 = NAN}, 10, "SUNDIALS_ERROR: CVode() failed"},
      {{}, 1e-320, "SUNDIALS_ERROR: CVode() failed"},  // CVODE's own step underflows
      {{.d1 = 0, .d2 = 0, .k2 = 1e10}, 10, "SUNDIALS_ERROR: CVode() failed with flag = CV_TOO_MUCH_WORK"},
  };
  for (const auto& [plant, step, message] : cases) {
    Instance instance(unit);
    plant.WriteTo(instance);
    instance.Initialize(tight);
    EXPECT_EQ(instance.Try(&Fmi::DoStep, 0, step, fmi2True), fmi2Error);
    EXPECT_THAT(instance.LogText(), HasSubstr(message));
    // After a failed step the instance refuses to go on, with a warning instead of another
    // attempt.
    EXPECT_EQ(instance.Try(&Fmi::DoStep, 0, 10, fmi2True), fmi2Warning);
  }
}

// Empties the log first, so that the single message expected must come from this call. The ASSERT
// on the size returns early, before the first message of an empty log could be read.
template <class Function, class... Arguments>
void ExpectAnswer(fmi2Status status, const char* message, Instance& instance, Function function,
                  Arguments... arguments) {
  instance.ClearLog();
  EXPECT_EQ(instance.Try(function, arguments...), status) << message;
  ASSERT_EQ(instance.log().size(), 1) << message;
  EXPECT_THAT(instance.log()[0].text, HasSubstr(message));
  EXPECT_EQ(instance.log()[0].status, status) << message;
  EXPECT_EQ(instance.log()[0].category, "");
}

void ExpectRefusal(const char* message, Instance& instance, auto function, auto... arguments) {
  ExpectAnswer(fmi2Warning, message, instance, function, arguments...);
}

// Leads each instance through its modes and, in each, tries calls that belong to another. The
// order of the lines matters, since a refusal is tied to the mode reached by then.
TEST_F(Corvath, CallsOutOfTurnAreRefused) {
  const fmi2ValueReference x1 = slave["x1"].reference();
  const int order = 1;
  State values{};
  fmi2EventInfo info;
  ExpectRefusal("Not allowed before call of fmiEnterInitializationMode", slave, &Fmi::GetReal, &x1, 1, values.data());
  ExpectRefusal("must be called before calling fmiGetDerivatives", model, &Fmi::GetDerivatives, values.data(), 4);
  ExpectRefusal("fmiExitSlaveInitializationMode: may only called in", slave, &Fmi::ExitInitializationMode);
  ExpectRefusal("Initialization must be finished", slave, &Fmi::DoStep, 0, 1, fmi2True);

  model.EnterInitializationMode();
  ExpectRefusal("fmiSetTime: not allowed in this state", model, &Fmi::SetTime, 1);
  ExpectRefusal("fmiExitInitializationMode must be called", model, &Fmi::GetEventIndicators, nullptr, 0);
  model.ExitInitializationMode();
  ExpectRefusal("may only be called in continuous time mode", model, &Fmi::EnterEventMode);
  ExpectRefusal("may only be called when exited event mode", model, &Fmi::EnterContinuousTimeMode);
  // Leaving initialization ends in event mode, and continuous time is barred until this call has
  // settled the events.
  model.NewDiscreteStates();
  ExpectRefusal("only allowed for discrete models", model, &Fmi::SetTime, 1);
  model.EnterContinuousTimeMode();
  ExpectRefusal("may only be called in event mode", model, &Fmi::NewDiscreteStates, &info);
  ExpectRefusal("running Co-Simulation instance", model, &Fmi::DoStep, 0, 0, fmi2True);
  ExpectRefusal("running Co-Simulation instance", model, &Fmi::GetRealOutputDerivatives, &x1, 1, &order, values.data());

  slave.Initialize();
  slave.Step(1);
  ExpectRefusal("cannot be initialized in current state(5)", slave, &Fmi::EnterInitializationMode);
  slave.EnterEventMode();
  ExpectRefusal("not allowed in event mode", slave, &Fmi::DoStep, 1, 1, fmi2True);
  slave.Terminate();
  ExpectRefusal("already terminated, ignoring call", slave, &Fmi::Terminate);
  ExpectRefusal("model terminated in previous step", slave, &Fmi::DoStep, 1, 1, fmi2True);
  ExpectRefusal("running Co-Simulation instance", slave, &Fmi::GetRealOutputDerivatives, &x1, 1, &order, values.data());

  // An instance that never ran gets an error here, not the usual warning.
  Instance neverInitialized(unit);
  ExpectAnswer(fmi2Error, "terminal section of modelBlock failed, QiErr = 1", neverInitialized, &Fmi::Terminate);
}

TEST_F(Corvath, BadArgumentsAreRefusedAndChangeNothing) {
  slave.Initialize({.stopTime = 1, .tolerance = 1e-9});
  // In decimal the first reference is 50331647, the number quoted in the messages. The second is
  // one past fk, the last of the five outputs.
  const fmi2ValueReference beyond = 0x02FFFFFF, noOutput = 0x14000005;
  const int first = 1, zeroth = 0;
  State values{};
  ExpectRefusal("fmiGetReal: cannot get #r50331647#", slave, &Fmi::GetReal, &beyond, 1, values.data());
  ExpectRefusal("fmiSetReal: cannot set #r50331647#  ", slave, &Fmi::SetReal, &beyond, 1, values.data());
  int integer = 0;
  fmi2String text = "";
  ExpectRefusal("fmiGetInteger: cannot get #i", slave, &Fmi::GetInteger, &beyond, 1, &integer);
  ExpectRefusal("fmiGetBoolean: cannot get #b", slave, &Fmi::GetBoolean, &beyond, 1, &integer);
  ExpectRefusal("fmiGetString: cannot get #s", slave, &Fmi::GetString, &beyond, 1, &text);
  ExpectRefusal("fmiSetInteger: cannot set #i", slave, &Fmi::SetInteger, &beyond, 1, &integer);
  ExpectRefusal("fmiSetBoolean: cannot set #b", slave, &Fmi::SetBoolean, &beyond, 1, &integer);
  ExpectRefusal("fmiSetString: cannot set #s", slave, &Fmi::SetString, &beyond, 1, &text);
  ExpectRefusal("NULL pointer", slave, &Fmi::GetReal, nullptr, 1, values.data());
  ExpectRefusal("NULL pointer", slave, &Fmi::GetFMUstate, nullptr);
  ExpectRefusal("FMUstate == NULL", slave, &Fmi::SetFMUstate, nullptr);
  ExpectRefusal("fmiSerializeFMUstate: not supported", slave, &Fmi::SerializeFMUstate, nullptr, nullptr, 0);
  ExpectRefusal("fmiSerializedFMUstateSize: not supported", slave, &Fmi::SerializedFMUstateSize, nullptr, nullptr);
  ExpectRefusal("fmiDeSerializeFMUstate: not supported", slave, &Fmi::DeSerializeFMUstate, nullptr, 0, nullptr);
  ExpectRefusal("argument nx = 1 is incorrect, should be 4", slave, &Fmi::GetContinuousStates, &values[2], 1);
  // The wrong count is reported, yet the one state asked for is delivered: x1 = 1 lands in the
  // third place. The zeros around it show that the refused calls before wrote nothing.
  EXPECT_THAT(values, ElementsAre(0, 0, 1, 0));
  ExpectRefusal("number of inputs = 0", slave, &Fmi::SetRealInputDerivatives, &beyond, 1, &first, values.data());
  ExpectRefusal("number of outputs = 5", slave, &Fmi::GetRealOutputDerivatives, nullptr, 0, nullptr, nullptr);
  ExpectRefusal("variable is not output", slave, &Fmi::GetRealOutputDerivatives, &noOutput, 1, &first, values.data());
  ExpectRefusal("order 0 is not allowed", slave, &Fmi::GetRealOutputDerivatives, &noOutput, 1, &zeroth, values.data());
  ExpectAnswer(fmi2Discard, "fmiStatusKind 0 unknown", slave, &Fmi::GetRealStatus, fmi2DoStepStatus, values.data());
  ExpectAnswer(fmi2Discard, "fmiStatusKind 3 unknown", slave, &Fmi::GetIntegerStatus, fmi2Terminated, &integer);
  ExpectAnswer(fmi2Discard, "fmiStatusKind 1 unknown", slave, &Fmi::GetBooleanStatus, fmi2PendingStatus, &integer);
  ExpectAnswer(fmi2Discard, "fmiGetStatus: not supported", slave, &Fmi::GetStatus, fmi2DoStepStatus, nullptr);
  ExpectAnswer(fmi2Discard, "fmiGetStringStatus: not", slave, &Fmi::GetStringStatus, fmi2PendingStatus, &text);
  ExpectAnswer(fmi2Discard, "asynchronous execution", slave, &Fmi::CancelStep);
  // Without an instance there is no logger to call, so the status is the only answer.
  EXPECT_EQ(unit.fmi().DoStep(nullptr, 0, 1, fmi2True), fmi2Error);

  for (const double point : {1e-15, double{NAN}}) {
    ExpectRefusal("expected 0.0", slave, &Fmi::DoStep, point, 1, fmi2True);
  }
  // NaN compares false with everything, so a plain test for a negative step would let it through.
  for (const double step : {-1.0, double{NAN}, HUGE_VAL}) {
    ExpectRefusal("invalid communicationStepSize", slave, &Fmi::DoStep, 0, step, fmi2True);
  }
  // An overshoot of 1e-14 is too much, while the 1e-15 below counts as rounding. That step starts
  // at 0, so the refused ones have not moved the time.
  ExpectRefusal("trying to compute past tStop", slave, &Fmi::DoStep, 0, 1 + 1e-14, fmi2True);

  // Rounding is forgiven at both ends.
  EXPECT_THAT(AdvanceFrom(slave, 5e-16, 1 + 1e-15), Near(Plant().After(1)));
  double time = 0;
  slave.Call(&Fmi::GetRealStatus, fmi2LastSuccessfulTime, &time);
  // The time is exactly the stop time, without the small excess that was asked for.
  EXPECT_EQ(time, 1);
}

TEST_F(Corvath, InstantiationChecksTheGuidAndTheType) {
  corvath::RecordingMaster master;
  const std::string guid = unit.description().Attribute("guid");
  const auto instantiate = [&](int type, fmi2String given) {
    EXPECT_EQ(unit.fmi().Instantiate(nullptr, fmi2Type{type}, given, nullptr, &master.functions, 0, 0), nullptr);
    return master.TakeLog();
  };
  // Type 2 is neither of the two kinds in FMI, and the unit turns it down without a message. The
  // digits that lead the other logs are statuses: 3 is an error and 4 is fatal.
  EXPECT_EQ(instantiate(2, guid.c_str()), "");
  EXPECT_EQ(instantiate(0, "{x}"), "3 Invalid GUID: {x}, expected " + guid + "\n4 Instantiation failed\n");
  EXPECT_THAT(instantiate(1, nullptr), HasSubstr("Invalid GUID: <NULL>"));
}

TEST_F(Corvath, WhatItCannotDoIsDroppedWithAWarning) {
  model.Call(&Fmi::SetupExperiment, fmi2True, 1e-6, 0, fmi2False, 0);
  EXPECT_THAT(model.LogText(), HasSubstr("tolerance control not supported"));

  corvath::RecordingMaster master;
  // A copy, so that the callback is added for this one instance only.
  fmi2CallbackFunctions functions = master.functions;
  functions.stepFinished = [](fmi2ComponentEnvironment, fmi2Status) {};
  const std::string guid = unit.description().Attribute("guid");
  const fmi2Component component = unit.fmi().Instantiate("", fmi2CoSimulation, guid.c_str(), "", &functions, 0, 0);
  EXPECT_NE(component, nullptr);
  EXPECT_THAT(master.TakeLog(), testing::StartsWith("1 fmiInstantiateSlave: Callback function stepFinished != NULL"));
  // No Instance owns this component, so it is freed by hand.
  unit.fmi().FreeInstance(component);
}

TEST_F(Corvath, DebugLoggingFollowsALife) {
  Instance instance(unit, {.type = fmi2ModelExchange, .logging = true});
  StartContinuousTime(instance);
  instance.SetTime(0.5);
  instance["k2"].Set(7);
  State nominals{};
  instance.Call(&Fmi::GetNominalsOfContinuousStates, nominals.data(), 4);
  EXPECT_THAT(nominals, ElementsAre(1, 1, 1, 1));
  instance.Reset();
  // Freed explicitly, so that the last message arrives while the log can still be read.
  instance.Free();

  std::string log;
  for (const host::Message& message : instance.log()) log += message.text + "|";
  EXPECT_EQ(log,
            "fmiInstantiateModel completed|fmi2SetupExperiment: startTime is set to 0|"
            "fmiEnterModelInitializationMode...|fmiEnterModelInitializationMode completed|"
            "fmiExitModelInitializationMode...|fmiExitModelInitializationMode completed|"
            "fmiNewDiscreteStates...|fmiNewDiscreteStates completed|"
            "fmiEnterContinuousTimeMode...|fmiEnterContinuousTimeMode done|"
            "fmiSetTime to 0.5|fmiSetReal: #r16777222# = 7|fmiGetNominalsOfContinuousStates|"
            "fmiReset...|fmi2Terminate|fmiReset completed|fmiFreeModelInstance|");
}

// A value set before the first run survives a reset, but after a run the reset brings back the
// default of k2.
TEST_F(Corvath, AResetRestoresTheStartValuesOfARunButKeepsItsExperiment) {
  slave["k2"].Set(4);
  slave.Reset();
  slave.Initialize({.startTime = 1, .stopTime = 2, .tolerance = 1e-9});
  EXPECT_THAT(Advance(slave, 5), Near(Plant{.k2 = 4}.After(0.5)));

  slave.Reset();
  // Called directly, without a new experiment, so the start time 1, the stop time 2 and the
  // tolerance must come from the run before.
  slave.Call(&Fmi::EnterInitializationMode);
  slave.ExitInitializationMode();
  EXPECT_THAT(AdvanceFrom(slave, 1, 1), Near(Plant().After(1)));
  ExpectRefusal("past tStop", slave, &Fmi::DoStep, 2, 1, fmi2True);
}

TEST_F(Corvath, InstancesRunSideBySideOnTheirOwnThreads) {
  slave.Initialize();
  const State alone = Advance(slave, 100);
  // Declared after the result it is compared with, so the threads are joined before that goes
  // away.
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      Instance instance(unit);
      instance.Initialize();
      // The match is exact, so any state shared between instances that disturbed a step would
      // show.
      EXPECT_EQ(Advance(instance, 100), alone);
    });
  }
}

}  // namespace
