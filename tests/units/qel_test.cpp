// The older units as a host meets them that uses nothing but the QEL functions.

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/c_locale.hpp"
#include "tests/units/qel_library.hpp"
#include "tests/units/template_fixture.hpp"

namespace test {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;

// These are globals because the print function handed to the unit is a plain function pointer and
// cannot carry a reference to the fixture.
std::string printed;
std::function<void()> onPrint;

// Appends the text before it calls onPrint, so the hook runs while the unit is still inside the
// evaluation or call that printed.
int Print(std::FILE*, const char* format, va_list arguments) {
  printed += platform::FormatV(format, arguments);
  if (onPrint) onPrint();
  return 0;
}

// Pellaro's registry, and its lag towards a demand of 4 Nm.
constexpr int temperature = 0, maximumTorque = 4, characterization = 10, firstText = 21, initialTorque = 41;
// A first-order rise from 0 with a time constant of 0.1 s: Lag(0.1) = 4 * (1 - 1/e), about 2.5285.
double Lag(double time) { return 4 * (1 - std::exp(-time / 0.1)); }

class Qel : public testing::Test {
 protected:
  // The globals outlive a single test, so each test clears what the one before left in them, and
  // above all a hook that may point into a unit already gone.
  Qel() {
    printed.clear();
    onPrint = nullptr;
    qel.Installfprintf(Print);
  }

  // Returns 1 on success and fills outputs as well, so torque can be read straight after it. It
  // can be called again without Terminate, which several tests do to begin a fresh run.
  int Start(double startTime = 0, double printInterval = -1, int runType = dynamic) {
    return qel.InitModel(startTime, printInterval, 1e30, 1e-8, 0, 2, 0, 0, runType, 0, 4, 3, inputs.data(),
                         outputs.data());
  }
  int StepTo(double time) { return qel.doAStep2(time, 4, 3, inputs.data(), outputs.data()); }

  // A failed read is reported but does not stop the test; the caller then gets the preset -1.
  double RealParameter(int index) const {
    double value = -1;
    EXPECT_EQ(qel.GetParam_double(index, &value), 1);
    return value;
  }

  // The time of each record in the results file.
  std::vector<double> RecordedTimes() const {
    const std::string bytes = ReadFile(directory.Path("Pellaro.results"));
    // The file begins with two 32-bit integers, the number of records and the number of variables.
    // The bytes are copied out with memcpy because doubles in the file need not be aligned.
    std::array<std::int32_t, 2> header;
    std::memcpy(header.data(), bytes.data(), sizeof header);
    const auto [records, variables] = header;
    // A negative number of variables means that a list of that many 32-bit integers follows the
    // header. With -3 the records start at 8 + 12 = 20 bytes, and each is 4 doubles or 32 bytes
    // long, the time first.
    const std::size_t start = sizeof header + (variables < 0 ? -variables * sizeof(std::int32_t) : 0);
    std::vector<double> times(records);
    for (std::size_t i = 0; i < times.size(); ++i) {
      std::memcpy(&times[i], &bytes.at(start + i * (1 + std::abs(variables)) * sizeof(double)), sizeof(double));
    }
    return times;
  }

  // Declared before qel and so destroyed after it: the directory is still there while the unit is
  // torn down.
  const ScratchDirectory directory;
  const QelLibrary qel{host::BuiltUnit("Pellaro")};
  std::array<double, 4> inputs{-3000, 4, 400, 0};
  std::array<double, 3> outputs{};
  // References into the arrays, so a value assigned to demand goes out with the next call that
  // passes inputs, and torque shows the latest outputs.
  double& demand = inputs[1];
  const double& torque = outputs[2];
};

TEST_F(Qel, DescribesTheModelWithoutASystem) {
  EXPECT_EQ(qel.GetTemplateVersion(), 100);
  std::array<int, 4> sizes;
  EXPECT_EQ(qel.GetSizes(&sizes[0], &sizes[1], &sizes[2], &sizes[3]), 1);
  EXPECT_THAT(sizes, ElementsAre(4, 3, 1, 0));

  // The names are copied before the lists are handed back to be freed, since the pointers are of
  // no use afterwards.
  const auto namesFrom = [&](auto list) {
    int count = 0;
    char **names = nullptr, **units = nullptr;
    EXPECT_EQ(list(&count, &names, &units), 0);
    const std::vector<std::string> copy(names, names + count);
    qel.ModelFreeVariableLablesAndUnits(&count, &names, &units);
    return copy;
  };
  EXPECT_THAT(namesFrom(qel.ModelGetInputVariables), ElementsAre("Omega_shaft", "Tcmd", "U_low", "U_high"));
  EXPECT_THAT(namesFrom(qel.ModelGetOutputVariables), ElementsAre("I_high", "I_low", "T_shaft"));

  // Each row holds a variable, the expected result, the parameter entry and its role. In the last
  // row the lookup fails with -3: the index is overwritten with -1, while kind keeps the 9 it was
  // preset to.
  const std::array<int, 4> variables[] = {{15, 1, initialTorque, 1}, {1, 1, temperature, 2}, {0, -3, -1, 9}};
  for (const auto& [variable, result, entry, role] : variables) {
    int index = 9, kind = 9;
    EXPECT_EQ(qel.FindParamFromVariable(variable, &index, &kind), result);
    EXPECT_EQ(index, entry);
    EXPECT_EQ(kind, role);
  }
}

TEST_F(Qel, RunsWithTheVariableStepSolver) {
  ASSERT_EQ(Start(), 1);
  ASSERT_EQ(StepTo(0.1), 1);
  EXPECT_NEAR(outputs[0], 2.4823316297, 1e-6);
  EXPECT_NEAR(torque, 2.5284822353, 1e-6);
  qel.Terminate();
  EXPECT_THAT(printed, HasSubstr("Total CPU time"));

  const int indices[] = {0, 27, -1};
  double values[3];
  // Values can still be read after Terminate. The result is -1000 although index 0 is valid: its
  // value is delivered, and the two bad indices get 1e40. An empty request gives -1.
  EXPECT_EQ(qel.GetDisplayVariableValues(3, indices, values), -1000);
  EXPECT_THAT(values, ElementsAre(DoubleNear(198.58653038, 1e-4), 1e40, 1e40));
  EXPECT_EQ(qel.GetDisplayVariableValues(0, indices, values), -1);
}

TEST_F(Qel, MinimalDiscontinuityHandlingStopsAtTheCommunicationPoint) {
  ASSERT_EQ(Start(), 1);
  qel.SetMinDisHanOption(1);
  for (const double time : {0.01, 0.1, 1.25}) {
    ASSERT_EQ(StepTo(time), 1);
    EXPECT_NEAR(torque, Lag(time), 1e-6);
  }
}

TEST_F(Qel, RunsWithTheFixedStepSolver) {
  // Both counts are wrong here, but only the inputs are complained of, with result 1; wrong
  // outputs alone give 2. The two messages carry no line break, which is why they are expected run
  // together.
  EXPECT_EQ(qel.SetUpFixedStepSolver(0, 5, 7, 1, 1, 1e-3, -1), 1);
  EXPECT_EQ(qel.SetUpFixedStepSolver(0, 4, 2, 1, 1, 1e-3, -1), 2);
  EXPECT_THAT(printed, HasSubstr("Expected numinputs = 4, got 5 - exit!Expected numoutputs = 3, got 2 - exit!"));
  EXPECT_EQ(StepTo(0.1), 0);

  ASSERT_EQ(qel.SetUpFixedStepSolver(0, 4, 3, 1, 1, 1e-3, -1), 0);
  EXPECT_EQ(qel.Inputs(4, inputs.data()), 1);
  EXPECT_EQ(qel.Outputs(0.1, 3, outputs.data()), 1);
  // This is the explicit Euler result rather than the exact lag. A step of 1e-3 against a time
  // constant of 0.1 leaves 0.99 of the distance, so a hundred steps give 4 * (1 - 0.99^100) =
  // 2.53587, where Lag(0.1) is 2.52848.
  EXPECT_NEAR(torque, 2.5358706349, 1e-10);

  ASSERT_EQ(Start(), 1) << "the other solver, on the same system";
  ASSERT_EQ(StepTo(0.1), 1);
  EXPECT_NEAR(torque, Lag(0.1), 1e-6);
}

TEST_F(Qel, ARunStartedAgainSaysNothingOfTheLastOnesDiscontinuities) {
  qel.WorkingDir(directory.path().c_str());
  const auto start = [&](double printInterval) {
    return qel.InitModel(0, printInterval, 1e30, 1e-8, 0, 0, 0, 0, dynamic, 0, 4, 3, inputs.data(), outputs.data());
  };
  ASSERT_EQ(start(0.01), 1);
  ASSERT_EQ(qel.Outputs(0.05, 3, outputs.data()), 1);
  // Whatever the first run printed is dropped, so a message found below can only come from the
  // second start or its run.
  printed.clear();
  ASSERT_EQ(start(-1), 1);
  ASSERT_EQ(qel.Outputs(0.05, 3, outputs.data()), 1);
  EXPECT_THAT(printed, testing::Not(HasSubstr("discontinuity at")));
  EXPECT_NEAR(torque, Lag(0.05), 1e-6);
}

TEST_F(Qel, InputsGivenWithOutputsFirstActFromThenOn) {
  for (const double start : {0.0, -5.0}) {
    demand = 0;
    ASSERT_EQ(Start(start), 1);
    demand = 4;
    for (int step = 0; step < 6; ++step) {
      // The demand of 4 is passed with the step but acts only from its end. The step to 0.05 still
      // gives Lag(0) = 0, and the one to 0.10 gives Lag(0.05), about 1.574. Starting at -5 as well
      // shows that this does not hang on time zero.
      ASSERT_EQ(qel.doAStep(start + 0.05 * (step + 1), 4, 3, inputs.data(), outputs.data()), 1);
      EXPECT_NEAR(torque, Lag(0.05 * step), 1e-6) << "step " << step << " from " << start;
    }
  }
}

TEST_F(Qel, StepsPastTheFinalTime) {
  // The final time lies before the end of the first step, so each of the steps goes beyond it.
  qel.SetFinalTime(0.05);
  ASSERT_EQ(Start(), 1);
  for (const double time : {0.1, 0.15, 150.0}) {
    ASSERT_EQ(StepTo(time), 1);
    EXPECT_NEAR(torque, Lag(time), 1e-6);
  }
}

TEST_F(Qel, WithoutASystemOrARunCallsAreRefused) {
  // The three ways to advance a run, each of which has to answer 0. It is used before a system
  // exists, after a working directory alone has been set, and after the unload signal.
  const auto expectNoStep = [&] {
    EXPECT_EQ(qel.Outputs(1, 3, outputs.data()), 0);
    EXPECT_EQ(qel.doAStep(1, 4, 3, inputs.data(), outputs.data()), 0);
    EXPECT_EQ(StepTo(1), 0);
  };
  expectNoStep();
  EXPECT_EQ(qel.Inputs(4, inputs.data()), 0);
  EXPECT_EQ(qel.InitializeConditions(0, 3, outputs.data()), 0);
  EXPECT_EQ(qel.LoadParameters(), -1);
  EXPECT_EQ(qel.ChangeOrAddTextGlobalParamValue("a", "b"), 0);
  qel.SetStabilizingOptions(1);
  qel.SetMinDisHanOption(1);
  qel.RequestSimulationInterupt();
  qel.SignalModelUnload();
  qel.Terminate();
  EXPECT_EQ(printed, "");

  qel.WorkingDir("");
  expectNoStep();
  ASSERT_EQ(Start(), 1);
  // A time that is not a number is refused without ending the run: the next step succeeds on the
  // same system.
  EXPECT_EQ(StepTo(NAN), 0);
  EXPECT_EQ(StepTo(0.1), 1);
  qel.SignalModelUnload();
  expectNoStep();
}

TEST_F(Qel, AFatalErrorEndsTheSystemAndAGoodRunFollows) {
  // Each entry pairs a call, which returns true if it failed with the expected result, with a text
  // that it has to print. The order is free, because the loop starts a new run after each failure.
  const std::pair<std::function<bool()>, const char*> failures[] = {
      {[&] { return qel.Inputs(3, inputs.data()) == 0; }, "QELInputs> Expected 4 inputs but got 3\n"},
      {[&] { return qel.Outputs(1, 4, outputs.data()) == 0; }, "QELOutputs> Expected 3 outputs but got 4\n"},
      {[&] { return qel.InitializeConditions(0, 2, outputs.data()) == 0; }, "number of outputs does not correspond"},
      {[&] { return StepTo(-1) == 0; }, "trying to integrate backwards"},
      {[&] { return Start(0, -1, 0) == 0; }, "The runtype option is not valid"},
      {[&] {
         // The bad value would survive the failure and spoil the next Start, so it is set back to
         // 1 before returning. Setting up the fixed-step solver reports the failure as -1, where
         // the other calls give 0.
         qel.SetParam_int(characterization, 3);
         const int result = qel.SetUpFixedStepSolver(0, 4, 3, 1, 1, 1e-3, -1);
         qel.SetParam_int(characterization, 1);
         return result == -1;
       },
       "characterization type must be in range"},
  };
  ASSERT_EQ(Start(), 1);
  for (const auto& [fails, text] : failures) {
    printed.clear();
    EXPECT_TRUE(fails()) << text;
    EXPECT_THAT(printed, HasSubstr(text));
    EXPECT_THAT(printed, testing::EndsWith("Kaldor Tarnwick model Pellaro did an abnormal exit!\n"));
    // The error has ended the system, so a step is refused until Start makes a new one, whose
    // torque must show no trace of the failure.
    EXPECT_EQ(StepTo(1), 0);
    ASSERT_EQ(Start(), 1);
    ASSERT_EQ(StepTo(0.1), 1);
    EXPECT_NEAR(torque, Lag(0.1), 1e-6);
  }
}

TEST_F(Qel, ParametersAreCheckedAndKeptFromRunToRun) {
  int integer = 7;
  // A failed read leaves the preset 7 alone. Reading the wrong type gives -4, and an index outside
  // the registry, such as 42 or -1, gives -3.
  EXPECT_EQ(qel.GetParam_int(maximumTorque, &integer), -4);
  EXPECT_EQ(qel.GetParam_type(42, &integer), -3);
  EXPECT_EQ(integer, 7);
  EXPECT_EQ(qel.GetParam_type(firstText, &integer), 1);
  EXPECT_EQ(integer, 2);
  EXPECT_EQ(qel.SetParam_string(-1, "x"), -3);

  EXPECT_EQ(qel.SetParam_double(initialTorque, 5), 1);
  EXPECT_EQ(qel.SetParam_string(firstText, "mine"), 1);
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(torque, 5);
    // The step moves the torque from 5 towards the demand of 4, so the 5 after
    // InitializeConditions shows that the state was really set back.
    StepTo(0.1);
    ASSERT_EQ(qel.InitializeConditions(0, 3, outputs.data()), 1);
    EXPECT_EQ(torque, 5);
    qel.Terminate();
  }
  const char* text = nullptr;
  EXPECT_EQ(qel.GetParam_string(firstText, &text), 1);
  EXPECT_STREQ(text, "mine");
}

TEST_F(Qel, LoadsParametersFromTheWorkingDirectory) {
  // The buffer has 500 characters, but size is what the unit is told. With 10 it may write nine
  // characters and the terminating null, hence "Invalid p".
  const auto explain = [&](int code, int size = 500) {
    std::string text(500, '\0');
    qel.GetErrorMsg(code, text.data(), size);
    return std::string(text.c_str());
  };
  qel.WorkingDir("");
  EXPECT_EQ(explain(qel.LoadParameters()), "Unable to open Pellaro.data.");
  qel.WorkingDir((directory.path() + "/").c_str());
  directory.Write("Pellaro.data", "30\n");
  EXPECT_EQ(explain(qel.LoadParameters()), "Error occured while reading " + directory.Path("Pellaro.data") + ".");
  directory.Write("Pellaro.data", "warm\n");
  // "warm" is not yet defined as a global parameter, so the line cannot be evaluated; further down
  // it is given a value and the load succeeds.
  EXPECT_EQ(qel.LoadParameters(), -5);
  EXPECT_EQ(explain(-3, 10), "Invalid p");
  EXPECT_EQ(explain(0), "Unknown error");

  std::string lines = "warm + step\n";
  // One line per registry entry, 42 with the first. That one evaluates to 30.5 + 2 = 32.5, and the
  // line of firstText takes its text from the global parameter "word".
  for (int entry = 1; entry <= initialTorque; ++entry) lines += entry == firstText ? "${word}\n" : "1\n";
  directory.Write("Pellaro.data", lines);
  qel.ChangeOrAddRealGlobalParamValue("warm", 30.5);
  qel.ChangeOrAddIntGlobalParamValue("step", 2);
  qel.ChangeOrAddTextGlobalParamValue("word", "map");
  qel.SetParam_double(maximumTorque, 3);
  EXPECT_EQ(qel.LoadParameters(), 1);
  EXPECT_EQ(RealParameter(temperature), 32.5);
  // The file says 1 for this entry, but the value set by hand before loading wins.
  EXPECT_EQ(RealParameter(maximumTorque), 3);
  const char* text = nullptr;
  qel.GetParam_string(firstText, &text);
  EXPECT_STREQ(text, "map");

  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(RealParameter(temperature), 25) << "the start of a run gives it its default again";
}

TEST_F(Qel, AFixedStepRunKeepsItsOutputTimesAcrossSteps) {
  qel.WorkingDir(directory.path().c_str());
  // The run starts at 1 with steps of 1/64 and output every 0.25, while the host steps by 1/8, so
  // a record is due at the end of every second host step. These are binary fractions, which lets
  // the times be compared exactly.
  ASSERT_EQ(qel.SetUpFixedStepSolver(1, 4, 3, 0, 2, 0x1p-6, 0.25), 0);
  for (int step = 1; step <= 8; ++step) ASSERT_EQ(StepTo(1 + step / 8.0), 1);
  qel.Terminate();
  EXPECT_THAT(RecordedTimes(), ElementsAre(1.25, 1.5, 1.75, 2));
}

TEST_F(Qel, AContinuationRunTakesUpWhereTheResultsEnd) {
  qel.WorkingDir(directory.path().c_str());
  ASSERT_EQ(qel.SetUpFixedStepSolver(0, 4, 3, 0, 3, 0x1p-12, 0.125), 0);
  ASSERT_EQ(StepTo(0.125), 1);
  qel.Terminate();

  qel.WorkingDir(directory.path().c_str());
  qel.SetFinalTime(1);
  // The start time passed is 0, but the run takes up the stored state and time, so the torque is
  // already Lag(0.125) before a step is made.
  ASSERT_EQ(Start(0, 0.125, dynamic | 1), 1);
  EXPECT_NEAR(torque, Lag(0.125), 1e-6);
  ASSERT_EQ(StepTo(0.2), 1);
  EXPECT_NEAR(torque, Lag(0.2), 1e-6);
  ASSERT_EQ(StepTo(0.26), 1);
  qel.Terminate();
  // The continuation adds to the file: 0.125 from the first run, 0.125 again as its own start,
  // then 0.25. The end at 0.26 leaves no record.
  EXPECT_THAT(RecordedTimes(), ElementsAre(0.125, 0.125, DoubleNear(0.25, 1e-12)));

  // Old final values are the states alone: the time and the file start afresh.
  qel.WorkingDir(directory.path().c_str());
  qel.SetFinalTime(1);
  ASSERT_EQ(Start(0, 0.125, dynamic | 2), 1);
  ASSERT_EQ(StepTo(0.1), 1);
  // The states are those of the last record at 0.25, not of the end at 0.26, so 0.1 s more gives
  // Lag(0.35). The single record at 0 follows because the next is due at 0.125, after the end.
  EXPECT_NEAR(torque, Lag(0.35), 1e-6);
  qel.Terminate();
  EXPECT_THAT(RecordedTimes(), ElementsAre(0));
}

TEST_F(Qel, AnFmiInstanceContinuesFromTheTimeInTheResults) {
  const ScopedVariable installation("QEL", "/nonexistent");
  const auto continueRun = [&](host::Instance& motor, double startTime) {
    motor["Omega_shaft"].Set(inputs[0]);
    motor["Tcmd"].Set(demand);
    motor["U_low"].Set(inputs[2]);
    motor["run_type@solver"].Set(dynamic | 1);
    motor.Initialize({.startTime = startTime});
  };
  const host::InstanceOptions inDirectory{.resourceLocation = "file://" + directory.path()};
  {
    host::Instance motor(qel.unit, inDirectory);
    continueRun(motor, 0.05);
    EXPECT_EQ(LastTime(motor), 0.05) << "without stored results the run starts afresh";
  }

  qel.WorkingDir(directory.path().c_str());
  ASSERT_EQ(qel.SetUpFixedStepSolver(0, 4, 3, 0, 3, 0x1p-12, 0.125), 0);
  ASSERT_EQ(StepTo(0.125), 1);
  qel.Terminate();

  host::Instance motor(qel.unit, inDirectory);
  continueRun(motor, 0);
  EXPECT_EQ(LastTime(motor), 0.125);
  EXPECT_NEAR(motor["T_shaft"].Get(), Lag(0.125), 1e-6);

  EXPECT_EQ(TryStep(motor, 0, 0.1), fmi2Error) << "the master's own start is not where the run stands";
  EXPECT_THAT(motor.log().back().text, HasSubstr("does not match last evaluation time (0.125000)"));
  EXPECT_EQ(TryStep(motor, 0.125, 0.1), fmi2OK);
  EXPECT_NEAR(motor["T_shaft"].Get(), Lag(0.225), 1e-6);
  EXPECT_EQ(LastTime(motor), 0.225);
}

TEST_F(Qel, AnInterruptedStepEndsEarlyAndSucceeds) {
  const QelLibrary probe{ProbeUnit("OlderProbe")};
  const double inflow = 0;
  double level = 0;
  probe.Installfprintf(Print);
  // Entry 1 of the probe's parameters is "fault".
  probe.SetParam_int(1, probe::warnInStep);
  ASSERT_EQ(probe.SetUpFixedStepSolver(0, 1, 1, 1, 1, 0.25, -1), 0);

  probe.RequestSimulationInterupt();  // between steps, and so forgotten
  onPrint = probe.RequestSimulationInterupt;
  // From t = 0.5 on the probe prints a warning, Print calls the hook, and the hook asks for the
  // interruption. Two Euler steps of 0.25 are done by then, so the level is 0.75^2 = 0.5625.
  EXPECT_EQ(probe.doAStep2(10, 1, 1, &inflow, &level), 1);
  EXPECT_EQ(level, std::pow(0.75, 2));
  onPrint = nullptr;
  // Only two more steps of 0.25 are made, which shows that the interrupted call left the clock at
  // 10 and not at 0.5.
  EXPECT_EQ(probe.doAStep2(10.5, 1, 1, &inflow, &level), 1);
  EXPECT_EQ(level, std::pow(0.75, 4));
}

TEST_F(Qel, AnotherThreadCanEndAVariableStepRunThatIsTooLong) {
  ASSERT_EQ(Start(), 1);
  const std::jthread interrupter([&](const std::stop_token& over) {
    // A request made between steps is forgotten, so a single one might come too early; it is
    // repeated until the thread is told to stop. The destructor of the jthread does that and joins
    // it before the fixture goes.
    while (!over.stop_requested()) {
      qel.RequestSimulationInterupt();
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(StepTo(1e15), 1);
}

TEST_F(Qel, AStepLimitLastsForItsOwnRunOnly) {
  const QelLibrary probe{ProbeUnit("OlderProbe")};
  probe.Installfprintf(nullptr);
  const auto evaluations = [&](int stepLimit) {
    const int counter = 2;
    const double inflow = 0;
    double level = 0, count = 0;
    probe.InitModel(0, -0.001, 1e30, 1e-4, 0, 2, 0, 0, dynamic, stepLimit, 1, 1, &inflow, &level);
    probe.doAStep2(1, 1, 1, &inflow, &level);
    probe.GetDisplayVariableValues(1, &counter, &count);
    probe.Terminate();
    return count;
  };
  // The probe sets its counter to 0 at each initialisation, so each number belongs to one run. The
  // last run must repeat the first exactly, which it could not if the limit of 1 were still in
  // force.
  const double unlimited = evaluations(0);
  EXPECT_GT(evaluations(1), unlimited + 500);
  EXPECT_EQ(evaluations(0), unlimited);
}

}  // namespace
}  // namespace test
