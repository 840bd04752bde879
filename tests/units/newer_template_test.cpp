// What is the newer template's own, and Wendrix, its smallest unit.

#include <array>
#include <cmath>
#include <memory>
#include <thread>

#include "platform/c_locale.hpp"
#include "tests/units/qel_library.hpp"
#include "tests/units/template_fixture.hpp"

namespace test {
namespace {

using host::Fmi;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

// GoogleTest builds the fixture anew for each test, so probe starts out instantiated but not
// initialised, and a test may set parameters, solver and fault before it calls Initialize. The
// numbers expected below follow from y' = -y with y = 1 at the start, which an Euler step of
// length h turns into a factor of 1 - h.
class NewerTemplate : public TemplateTest {
 protected:
  host::Instance probe{ProbeUnit("NewerProbe")};
};

TEST_F(NewerTemplate, ParametersAreWrittenBeforeInitialisationButReadOnlyAfterIt) {
  probe["rate@probe"].Set(2);
  // The value written above is held back until initialisation. Reading it now is refused, where
  // returning a default would mislead the master, and line by line the same read succeeds once
  // Initialize has run.
  EXPECT_THAT([&] { probe["rate@probe"].Get(); }, ThrowsMessage<host::Error>(HasSubstr("for parameter 0")));
  probe.Initialize();
  EXPECT_EQ(probe["rate@probe"].Get(), 2);
}

TEST_F(NewerTemplate, NeitherTerminatingNorASecondInitialisationDisturbsTheRun) {
  // Each Euler step of 0.5 halves y, so the two steps up to time 1 leave 1/4 and the two after it
  // leave 1/16. A run that had been started again in between would end at 1/4.
  UseFixedStep(probe, 0.5);
  probe.Initialize();
  probe.Step(1);
  probe.Terminate();
  // Terminate does not make room for a second run here: leaving initialisation mode again fails,
  // and the step that follows has to carry on from time 1.
  EXPECT_THAT([&] { probe.ExitInitializationMode(); },
              ThrowsMessage<host::Error>(HasSubstr("error during fixed step solver setup")));
  probe.Step(1);
  EXPECT_EQ(probe["y"].Get(), 1.0 / 16);
}

TEST_F(NewerTemplate, AFailedStepLeavesTheInstanceReady) {
  UseFixedStep(probe, 0.25);
  probe.Initialize();
  const std::pair<probe::Fault, const char*> faults[] = {{probe::exitInStep, "The probe gives up"},
                                                         {probe::noMemoryInStep, "Could not allocate storage"}};
  // Both faults strike in the step itself and the time stays at 0, so the second fault is met by
  // the same instance without a new initialisation.
  for (const auto& [fault, text] : faults) {
    probe["fault@probe"].Set(fault);
    EXPECT_THAT([&] { probe.Step(1); }, ThrowsMessage<host::Error>(HasSubstr(text)));
    EXPECT_THAT(probe.log().back(), Logged(fmi2Error, "stepping", "NewerProbefmi2DoStep failed at 0.000000"));
  }
  // ElementsAre compares the whole log, so the entries of the two faults have to go first.
  probe.ClearLog();
  EXPECT_EQ(TryStep(probe, 0, -1), fmi2Error);
  EXPECT_THAT(probe.log(), ElementsAre(Logged(fmi2Warning, "model", "trying to integrate backwards\n\n"),
                                       Logged(fmi2Error, "stepping", "NewerProbefmi2DoStep failed at 0.000000")));

  probe["fault@probe"].Set(probe::none);
  probe.Step(1);
  EXPECT_EQ(LastTime(probe), 1);
}

// Each row runs a new instance to the time first and then asks for a step from time that would end
// before it. The refusal is an error and not fatal, and the last time must stay where it was. The
// end of the step is what counts, not the sign of its length: two rows have a positive step and
// are refused all the same.
TEST_F(NewerTemplate, NoStepEndsBeforeTheLastTime) {
  // As h is a power of two, h / 2 and 1 - h are exact, and the spacing of doubles just below h / 2
  // = 2^-13 is 2^-66, so the third row ends one representable number too early. In the fourth row
  // the start is 5e-8 too low, within the relative tolerance of 1e-7, and the step makes up half
  // of that, ending at h / 2 * (1 - 2.5e-8).
  constexpr double h = 0x1p-12, tolerance = 1e-7;
  const struct {
    int runType;
    double first, time, stepSize;
  } steps[] = {{dynamic | fixedStep, h / 2, h / 2, -h / 4},  // too short for a fixed step, so the system stays at 0
               {dynamic | fixedStep, h / 2, h / 2, -h},
               {dynamic | fixedStep, h / 2, h / 2, -0x1p-66},                     // to the time just below
               {dynamic | fixedStep, h / 2, h / 2 * (1 - 5e-8), h / 2 * 2.5e-8},  // begins within the tolerance
               {dynamic | fixedStep, h, h, -h / 4},                               // from where the system stands
               {stabilizing, 0, 0, -h},                                           // whose steps integrate nothing
               {stabilizing, h, h * (1 - 5e-8), h * 2.5e-8}};
  for (const auto& [runType, first, time, stepSize] : steps) {
    host::Instance instance(ProbeUnit("NewerProbe"));
    UseFixedStep(instance, h);
    instance["run_type@solver"].Set(runType);
    instance.Initialize({.tolerance = tolerance});
    instance.Step(first);
    instance.ClearLog();
    EXPECT_EQ(TryStep(instance, time, stepSize), fmi2Error) << runType << " " << time << " " << stepSize;
    EXPECT_THAT(instance.log(), ElementsAre(Logged(fmi2Warning, "model", "trying to integrate backwards\n\n"),
                                            Logged(fmi2Error, "stepping",
                                                   platform::Format("NewerProbefmi2DoStep failed at %f", time))));
    EXPECT_EQ(LastTime(instance), first);
  }

  // The first half step is too short for a fixed step and stays pending. The refused step must
  // neither use it up nor shorten it, so that the next half completes one whole step and y is
  // exactly 1 - h.
  UseFixedStep(probe, h);
  probe.Initialize();
  probe.Step(h / 2);
  EXPECT_EQ(TryStep(probe, h / 2, -h / 4), fmi2Error);
  probe.Step(h / 2);
  EXPECT_EQ(probe["y"].Get(), 1 - h) << "one Euler step, of the pending half and this one";
  EXPECT_EQ(LastTime(probe), h);
}

TEST_F(NewerTemplate, AContinuationRunStepsFromTheTimeInTheResults) {
  const ScratchDirectory directory;
  // The instance looks for stored results in the resource location it is given, which is the
  // scratch directory here. What that directory holds at the moment of the call therefore decides
  // whether the run starts afresh.
  const auto continueRun = [&](double startTime) {
    auto instance = std::make_unique<host::Instance>(
        ProbeUnit("NewerProbe"), host::InstanceOptions{.resourceLocation = "file://" + directory.path()});
    (*instance)["run_type@solver"].Set(dynamic | 1);
    instance->Initialize({.startTime = startTime});
    return instance;
  };
  EXPECT_EQ(LastTime(*continueRun(0.25)), 0.25) << "without stored results the run starts afresh";

  // The older probe is the same model, and its run leaves results that the newer one can take up: y = 0.75² at 0.5.
  const QelLibrary older{ProbeUnit("OlderProbe")};
  const double inflow = 0;
  double level = 0;
  older.Installfprintf(nullptr);
  older.WorkingDir(directory.path().c_str());
  // The fixed step is 0.25, so doAStep2 up to 0.5 takes two Euler steps, each with a factor of
  // 0.75.
  ASSERT_EQ(older.SetUpFixedStepSolver(0, 1, 1, 1, 1, 0.25, 0.25), 0);
  ASSERT_EQ(older.doAStep2(0.5, 1, 1, &inflow, &level), 1);
  older.Terminate();
  // The results are read after the older run has terminated, and stored under the newer probe's
  // name, since that is the file the continuation run takes up.
  directory.Write("NewerProbe.results", ReadFile(directory.Path("OlderProbe.results")));

  const std::unique_ptr<host::Instance> continued = continueRun(0);
  // The time in the results overrules the start time of 0 passed to Initialize, so a master has to
  // step from 0.5.
  EXPECT_EQ(LastTime(*continued), 0.5);
  EXPECT_EQ((*continued)["y"].Get(), 0.5625);
  EXPECT_EQ(TryStep(*continued, 0, 1), fmi2Error) << "the master's own start is not where the run stands";
  EXPECT_THAT(continued->log(),
              Contains(Logged(fmi2Error, "stepping", HasSubstr("does not match last evaluation time (0.500000)"))));
  EXPECT_EQ(TryStep(*continued, 0.5, 0.5), fmi2OK);
  // From here the level decays from the stored 0.5625 for half a second. The exponential, and not
  // a power of 0.75, is expected because this run does without the fixed step.
  EXPECT_NEAR((*continued)["y"].Get(), 0.5625 * std::exp(-0.5), 1e-6);
  EXPECT_EQ(LastTime(*continued), 1);
}

// The same fault fails the step in AFailedStepLeavesTheInstanceReady. With an exit code of 0 the
// step counts as done, since Step would throw otherwise, but the run is over: clearing the fault
// does not bring it back.
TEST_F(NewerTemplate, ANormalExitSucceedsAndStopsTheRun) {
  probe["fault@probe"].Set(probe::exitInStep);
  probe["exit_code@probe"].Set(0);
  probe.Initialize();
  probe.Step(1);
  probe["fault@probe"].Set(probe::none);
  EXPECT_EQ(TryStep(probe, 1, 1), fmi2Error);
}

TEST_F(NewerTemplate, ADirectionalDerivativeThatCannotBeHadIsAnError) {
  const auto expectRefusal = [&](host::Signal unknown, host::Signal known, const char* text) {
    EXPECT_THAT([&] { probe.PartialDerivative(unknown, known); }, ThrowsMessage<host::Error>(HasSubstr(text)));
  };
  expectRefusal(probe["y"], probe["u"], "(getPartialDerivatives)");
  // The fault is armed for all the refusals below, yet the first three must name a bad reference
  // instead, so the references are checked before the model is linearised.
  probe["fault@probe"].Set(probe::exitInLinearisation);
  probe.Initialize();
  // 134217728 is 0x08000000, the reference of input 0, which is u. An input may be a known but not
  // an unknown. In the next two calls the kind is right and the index, 1, is one past the single
  // state and the single input.
  expectRefusal(probe["u"], probe["u"], "wrong value reference (134217728)\n");
  expectRefusal(probe.Real(0x38000001), probe["u"], "for state variable derivative 1");
  expectRefusal(probe["y"], probe.Real(0x08000001), "for input 1");
  expectRefusal(probe["y"], probe["u"], "The probe gives up");

  // The failed linearisation has to leave the state at its start value and the run able to step,
  // although the fault is still set.
  EXPECT_EQ(probe["y@probe"].Get(), 1);
  probe.Step(1);
  EXPECT_NEAR(probe["y"].Get(), std::exp(-1), 1e-6);
}

// The fixture keeps the unit and no instance, because the tests compare several instances made
// from one library.
class Wendrix : public TemplateTest {
 protected:
  // The position error is small enough to keep both controllers within their limits.
  static void Start(host::Instance& cascade, double positionError = 1e-4) {
    cascade["REFERENCE"].Set(positionError);
    cascade["VEL_FB"].Set(2);
    cascade.Initialize();
  }

  const host::Unit unit = host::BuiltUnit("Wendrix");
};

TEST_F(Wendrix, FollowsItsClosedFormWithBothSolvers) {
  for (const int runType : {dynamic | fixedStep, dynamic}) {
    host::Instance cascade(unit);
    cascade["run_type@solver"].Set(runType);
    Start(cascade);
    // The values are checked before each step, so the start is covered too. Steps of 0.125 add up
    // without rounding, which gives eight checks, from 0 to 0.875.
    for (; cascade.time() < 1; cascade.Step(0.125)) {
      const double t = cascade.time();
      // The position error of 1e-4 gives a speed demand of 1.2e5 * 1e-4 = 12, less VEL_FB = 2
      // makes 10, and the first controller's integral adds 300 * 1e-4 = 0.03 per second. The
      // second controller has a gain of 0.5 and integrates 0.5 * speedError, hence the two terms
      // of OUTPUT.
      const double speedError = 10 + 0.03 * t;
      EXPECT_NEAR(cascade["OUTPUT"].Get(), 0.5 * speedError + 0.5 * (10 * t + 0.015 * t * t), 1e-5);
      EXPECT_NEAR(cascade["ipart@pid_1"].Get(), 0.03 * t, 1e-9);
      EXPECT_NEAR(cascade["der(ipart@pid_3)"].Get(), 0.5 * speedError, 1e-5);
    }
  }
}

TEST_F(Wendrix, SaturatedGivesExactlyItsLimits) {
  // An error of 1 would ask for a speed of about 1.2e5, and even the limited 10000 for a torque
  // near 5000, so both controllers are far beyond their limits. The speed limits differ in size by
  // sign, so a limit applied with the wrong sign shows.
  for (const auto& [error, speed, torque] : {std::array{1., 10000., 20.}, {-1., -9000., -20.}}) {
    host::Instance cascade(unit);
    Start(cascade, error);
    cascade.Step(0.01);
    EXPECT_EQ(cascade["v@pid_1"].Get(), speed);
    EXPECT_EQ(cascade["OUTPUT"].Get(), torque);
    // The integral part must not wind up while the output is held at its limit.
    EXPECT_EQ(cascade["ipart@pid_3"].Get(), 0);
  }
}

TEST_F(Wendrix, ABadParameterIsNamedWithItsComponent) {
  host::Instance cascade(unit);
  cascade["anti_windup_method@pid_3"].Set(4);
  // The message counts instances of the component, so pid_3, the second PID001, appears as
  // instance 2. Setting the bad value succeeds; initialising is what fails.
  EXPECT_THAT([&] { cascade.Initialize(); }, ThrowsMessage<host::Error>(HasSubstr("Fatal error in PID001 instance 2")));
}

TEST_F(Wendrix, IsLinearisedWithoutBeingDisturbed) {
  // The twin takes the same steps but is not linearised, so a difference between them is the work
  // of the derivative calls.
  host::Instance cascade(unit), twin(unit);
  for (host::Instance* instance : {&cascade, &twin}) {
    Start(*instance);
    instance->Step(0.01);
  }

  const char* knowns[] = {"ipart@pid_1", "ipart@pid_3", "VEL_FB", "POS_FB", "REFERENCE"};
  // The columns follow the order of knowns. OUTPUT by REFERENCE is the product of both gains,
  // 1.2e5 * 0.5 = 6e4, and by POS_FB its negative.
  const std::pair<const char*, std::array<double, 5>> rows[] = {{"der(ipart@pid_1)", {0, 0, 0, -300, 300}},
                                                                {"der(ipart@pid_3)", {0.5, 0, -0.5, -6e4, 6e4}},
                                                                {"OUTPUT", {0.5, 1, -0.5, -6e4, 6e4}}};
  for (const auto& [unknown, row] : rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      EXPECT_NEAR(cascade.PartialDerivative(cascade[unknown], cascade[knowns[column]]), row[column],
                  1e-6 * (1 + std::abs(row[column])))
          << unknown << " by " << knowns[column];
    }
  }

  const fmi2ValueReference unknowns[] = {cascade["OUTPUT"].reference(), cascade["der(ipart@pid_1)"].reference()};
  const fmi2ValueReference along[] = {cascade["ipart@pid_3"].reference(), cascade["REFERENCE"].reference()};
  // Along this direction OUTPUT changes by 1 * 3 + 6e4 * 1e-4 = 9 and der(ipart@pid_1) by 0 * 3 +
  // 300 * 1e-4 = 0.03.
  const double direction[] = {3, 1e-4};
  double changes[2];
  cascade.Call(&Fmi::GetDirectionalDerivative, unknowns, 2, along, 2, direction, changes);
  EXPECT_THAT(changes, ElementsAre(testing::DoubleNear(9, 1e-5), testing::DoubleNear(0.03, 1e-7)));

  for (fmi2ValueReference variable = 0; variable < 11; ++variable) {
    EXPECT_EQ(cascade.Real(variable).Get(), twin.Real(variable).Get());
  }
  // A further step also brings out a disturbance inside the solver, which the values compared
  // above would not show.
  cascade.Step(0.01);
  twin.Step(0.01);
  EXPECT_EQ(cascade["OUTPUT"].Get(), twin["OUTPUT"].Get());
}

// Each run has its own solver, tolerance, gain and input, so anything that two of them shared would show.
class Scenario {
 public:
  Scenario(const host::Unit& unit, int number) : cascade_(unit) {
    cascade_["run_type@solver"].Set(number % 2 == 0 ? dynamic : dynamic | fixedStep);
    // Run 3 keeps the default gain, so a gain that leaked from another run would change its
    // outputs.
    if (number != 3) cascade_["integral_gain@pid_3"].Set(10 + number);
    cascade_["REFERENCE"].Set(1e-4 * (1 + number));
    cascade_.Initialize({.startTime = 1.0 * number, .tolerance = std::pow(10, -4 - number)});
  }

  // The input depends on the run's own time and not on the loop counter, so the outputs are the
  // same however the steps are divided among calls.
  void Advance(int steps) {
    for (int step = 0; step < steps; ++step) {
      cascade_["VEL_FB"].Set(std::sin(100 * cascade_.time()));
      cascade_.Step(1e-3);
      outputs.push_back(cascade_["OUTPUT"].Get());
    }
  }

  std::vector<double> outputs;

 private:
  host::Instance cascade_;
};

TEST_F(Wendrix, InstancesOfOneLibraryEqualTheirSoloRuns) {
  constexpr int steps = 60;
  std::vector<std::vector<double>> solo;
  for (int number = 0; number < 4; ++number) {
    Scenario run(host::BuiltUnit("Wendrix"), number);
    run.Advance(steps);
    solo.push_back(run.outputs);
  }

  std::array<std::unique_ptr<Scenario>, 4> runs;
  // Runs the steps still to do, whatever number has been done, compares the whole history exactly
  // and frees the instance while others may still be running.
  const auto finish = [&](int number) {
    runs[number]->Advance(steps - static_cast<int>(runs[number]->outputs.size()));
    EXPECT_EQ(runs[number]->outputs, solo[number]) << "run " << number;
    runs[number].reset();
  };
  for (const int number : {0, 1, 2}) runs[number] = std::make_unique<Scenario>(unit, number);
  for (int step = 0; step < steps / 2; ++step) {
    for (const int number : {0, 1, 2}) runs[number]->Advance(1);
  }
  finish(1);
  // Run 3 starts while runs 0 and 2 are halfway and run 1 has just been freed, so both starting
  // and freeing are tried in the middle of other runs.
  runs[3] = std::make_unique<Scenario>(unit, 3);
  for (const int number : {0, 3, 2}) finish(number);

  // Being declared after runs and solo, the threads are joined before either is destroyed. Each
  // thread changes its own element of runs and otherwise just reads, and number is copied because
  // the loop goes on changing it.
  std::vector<std::jthread> threads;
  for (int number = 0; number < 4; ++number) {
    threads.emplace_back([&, number] {
      runs[number] = std::make_unique<Scenario>(unit, number);
      finish(number);
    });
  }
}

}  // namespace
}  // namespace test
