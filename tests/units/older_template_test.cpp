// What is the older template's own, as an FMI master meets it.

#include <cmath>
#include <functional>
#include <thread>

#include "tests/units/template_fixture.hpp"

namespace test {
namespace {

using host::Fmi;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

// Pellaro's torque after 0.1 s, which is one time constant, of a demand of 4 Nm.
constexpr double lagTorque = 2.5284822353;

// Why an instance without a run of its own may not step, before the step's refusal.
constexpr const char* notInitialised = "Pellarofmi2DoStep: the instance has not been initialised";
// This is a separate reason from notInitialised, and both are logged ahead of the general message
// that the step failed.
constexpr const char* terminated = "Pellarofmi2DoStep: the instance has been terminated, and not initialised again";

// Instances of one library share a single system here, with its parameters and its time, while
// each has input and output ports of its own. The tests lean on this: they start the system
// through one instance and watch or step it through another.
class OlderTemplate : public TemplateTest {
 protected:
  // These inputs are ports of motor alone. A test that runs a second instance has to copy them
  // over before the two can give equal torques.
  OlderTemplate() {
    motor["Omega_shaft"].Set(-3000);
    motor["Tcmd"].Set(4);
    motor["U_low"].Set(400);
  }

  // Starts a run without terminating the one before, so calling it twice also tries a restart.
  // With the parameters at their defaults it returns about lagTorque, 4 * (1 - 1/e).
  double RunMotor(const host::Experiment& experiment = {}) {
    motor.Initialize(experiment);
    motor.Step(0.1);
    return motor["T_shaft"].Get();
  }

  host::Instance motor{host::BuiltUnit("Pellaro")};
};

TEST_F(OlderTemplate, BeforeTheFirstRunParametersAreBlankAndStepsRefused) {
  EXPECT_EQ(motor["maximum_torque@emd_TableMachine"].Get(), 0);
  EXPECT_EQ(motor.String(0x18000015).GetText(), "");
  EXPECT_EQ(TryStep(motor, 0, 0.1), fmi2Error);
  EXPECT_THAT(motor.log(), ElementsAre(Logged(fmi2Error, "stepping", notInitialised),
                                       Logged(fmi2Error, "stepping", "Pellarofmi2DoStep failed at 0.000000")));
  // The refused step must not stand in the way of a proper first run.
  EXPECT_NEAR(RunMotor(), lagTorque, 1e-5);
}

TEST_F(OlderTemplate, AFixedStepRunHasNoOutputsUntilItsFirstStep) {
  UseFixedStep(motor, 1e-3);
  motor["initial_torque@emd_TableMachine"].Set(1);
  motor.Initialize();
  EXPECT_EQ(motor["T_shaft"].Get(), 0);
  // A step of no length is enough to compute the outputs: T_shaft goes from 0 to the initial
  // torque of 1 without time passing.
  motor.Step(0);
  EXPECT_EQ(motor["T_shaft"].Get(), 1);
}

TEST_F(OlderTemplate, ValuesOutlastTheSystem) {
  const double torque = RunMotor();
  EXPECT_EQ(motor["initial_torque@emd_TableMachine"].Get(), torque) << "during a run it is the state itself";
  motor.Terminate();
  motor.Terminate();
  // The torque can still be read after the run, but the initial torque is back at 0, the value the
  // next run starts from. Had it kept the last state, that run would begin at about 2.53.
  EXPECT_EQ(motor["torque@emd_TableMachine"].Get(), torque);
  EXPECT_EQ(motor["initial_torque@emd_TableMachine"].Get(), 0);
  // Set between runs, the limit counts for the next one: the demand of 4 is cut to 2, which halves
  // the torque after one time constant. The refused step in between must not lose it.
  motor["maximum_torque@emd_TableMachine"].Set(2);
  EXPECT_EQ(TryStep(motor, 0.1, 0.1), fmi2Error);
  EXPECT_NEAR(RunMotor(), lagTorque / 2, 1e-5);
}

TEST_F(OlderTemplate, EveryRunEqualsTheFirstWithOrWithoutTerminating) {
  motor["initial_torque@emd_TableMachine"].Set(1);
  motor["maximum_speed@emd_TableMachine"].Set(3000.2);  // close enough for the limit to bite
  // Without the speed limit the torque would go from 1 to 4 - 3/e, about 2.9, after one time
  // constant. A result below lagTorque, about 2.53, shows that the limit took part.
  const double first = RunMotor();
  EXPECT_GT(first, 1);
  EXPECT_LT(first, lagTorque);
  // The second run must start from the initial torque of 1 again, although during the first run
  // that parameter was the state itself and nothing terminated it.
  EXPECT_EQ(RunMotor(), first);
  motor.Terminate();
  EXPECT_EQ(RunMotor(), first);
  EXPECT_EQ(motor["maximum_speed@emd_TableMachine"].Get(), 3000.2);
  EXPECT_FALSE(exists(motor.unit().directory() / "resources" / "Pellaro.results"));
}

TEST_F(OlderTemplate, ARunThatWasNotTerminatedDoesNotUpsetTheSearchForAnEquilibrium) {
  RunMotor();
  motor["run_type@solver"].Set(stabilizing);
  motor.Initialize({.startTime = 1});
  // The torque has settled at the demand of 4 straight after initialisation, with no step taken.
  // What was left of the earlier run must not keep the search from getting there.
  EXPECT_NEAR(motor["T_shaft"].Get(), 4, 1e-6);
}

TEST_F(OlderTemplate, EachRunHasItsOwnTolerance) {
  // The loose tolerance has to leave a visible error, or else the tight run below would not prove
  // that the tolerance was replaced.
  EXPECT_GT(std::abs(RunMotor({.tolerance = 1e-2}) - lagTorque), 1e-5);
  motor.Terminate();
  EXPECT_NEAR(RunMotor({.tolerance = 1e-11}), lagTorque, 1e-9);
}

TEST_F(OlderTemplate, AGoodRunFollowsAFatalStartAndAFatalStep) {
  const double good = RunMotor();
  motor["t1@th_temperature_source_2"].Set(-273.15);
  EXPECT_THAT([&] { motor.Initialize(); }, ThrowsMessage<host::Error>(HasSubstr("Fatal error in THTS1 instance 1")));
  motor["t1@th_temperature_source_2"].Set(25);
  // The comparison is exact, so the start that failed may leave no trace in the run that follows.
  EXPECT_EQ(RunMotor(), good);

  motor.ClearLog();
  EXPECT_EQ(TryStep(motor, 0.1, -0.05), fmi2Fatal);
  EXPECT_THAT(motor.log(), ElementsAre(Logged(fmi2Warning, "model", "trying to integrate backwards\n\n"),
                                       Logged(fmi2Fatal, "error", "Pellarofmi2DoStep failed at 0.100000")));
  // After the fatal step a further step is merely refused as an error and the outputs keep their
  // last values. A new initialisation is all it takes to get a good run again.
  EXPECT_EQ(TryStep(motor, 0.1, 0.1), fmi2Error);
  EXPECT_EQ(motor["T_shaft"].Get(), good);
  EXPECT_EQ(RunMotor(), good);
}

// The newer template refuses such a step as an error and leaves the run usable, while here it is
// fatal. One instance serves for all rows, since Initialize starts a new run even after a fatal
// step.
TEST_F(OlderTemplate, ANegativeStepGoesToTheSystemAndIsFatal) {
  constexpr double h = 1e-3;
  const struct {
    int runType;
    double first, back;
    const char* failure;
  } steps[] = {
      {dynamic | fixedStep, h / 2, -h / 4, "Pellarofmi2DoStep failed at 0.000500"},  // too short for a fixed step
      {dynamic | fixedStep, h / 2, -h, "Pellarofmi2DoStep failed at 0.000500"},
      {dynamic | fixedStep, h, -h / 4, "Pellarofmi2DoStep failed at 0.001000"},
      {stabilizing, h, -h / 4, "Pellarofmi2DoStep failed at 0.001000"}};  // whose steps integrate nothing
  motor["fixed_step@solver"].Set(h);
  for (const auto& [runType, first, back, failure] : steps) {
    motor["run_type@solver"].Set(runType);
    motor.Initialize();
    motor.Step(first);
    motor.ClearLog();
    EXPECT_EQ(TryStep(motor, first, back), fmi2Fatal) << runType << " " << first << " " << back;
    EXPECT_THAT(motor.log(), ElementsAre(Logged(fmi2Warning, "model", "trying to integrate backwards\n\n"),
                                         Logged(fmi2Fatal, "error", failure)));
    // The last time stays at the end of the good step, which is also the time named in the
    // failure, 0.0005 or 0.001.
    EXPECT_EQ(LastTime(motor), first);
  }
}

TEST_F(OlderTemplate, ASecondInstanceSharesTheSystemButNotThePorts) {
  host::Instance other(motor.unit());
  // The time constant belongs to the shared system and outlasts the instance that set it. Over 0.1
  // s motor then passes two time constants instead of one, giving 4 * (1 - e^-2), about 3.46.
  other["time_constant@emd_TableMachine"].Set(0.05);
  other.Free();
  EXPECT_NEAR(RunMotor(), 4 * (1 - std::exp(-2)), 1e-5);

  host::Instance onlooker(motor.unit());
  EXPECT_EQ(onlooker["torque@emd_TableMachine"].Get(), motor["T_shaft"].Get());
  // The parameter above is read from the system, but the output port is the onlooker's own, and it
  // has taken no step to fill it.
  EXPECT_EQ(onlooker["T_shaft"].Get(), 0);
}

TEST_F(OlderTemplate, AnInstanceStepsOnlyFromWhereTheSharedSystemStands) {
  host::Instance other(motor.unit());
  for (const char* input : {"Omega_shaft", "Tcmd", "U_low"}) other[input].Set(motor[input].Get());
  other.Initialize({.startTime = -1e3});
  EXPECT_EQ(TryStep(motor, 0, 1e-4), fmi2Error) << "never initialised itself";
  EXPECT_THAT(motor.log(), ElementsAre(Logged(fmi2Error, "stepping", notInitialised),
                                       Logged(fmi2Error, "stepping", "Pellarofmi2DoStep failed at 0.000000")));

  RunMotor();
  // This puts the shared system back to time 0 while motor still stands at 0.1, so its next step
  // no longer fits. As motor has had a run of its own, the log holds just the failure and no
  // reason before it.
  other.Initialize();
  motor.ClearLog();
  EXPECT_EQ(TryStep(motor, 0.1, 0.1), fmi2Error) << "the other has started the system again";
  EXPECT_THAT(motor.log(), ElementsAre(Logged(fmi2Error, "stepping", "Pellarofmi2DoStep failed at 0.100000")));
  EXPECT_EQ(LastTime(motor), 0.1);

  other.Step(0.1);
  // The other's step has brought the system to 0.1, and motor may go on from there. The torque
  // then is that of 0.2 s, two time constants, half of them stepped by each instance.
  EXPECT_EQ(TryStep(motor, 0.1, 0.1), fmi2OK) << "the system stands where this instance does";
  EXPECT_NEAR(motor["T_shaft"].Get(), 4 * (1 - std::exp(-2)), 1e-5);
}

TEST_F(OlderTemplate, AnInstanceThatHasTerminatedStepsAgainOnlyOnceItHasInitialisedAgain) {
  host::Instance other(motor.unit());
  for (const char* input : {"Omega_shaft", "Tcmd", "U_low"}) other[input].Set(motor[input].Get());
  RunMotor();
  motor.Terminate();
  // The start time is chosen to match the end of motor's run, so a comparison of times alone would
  // let the step through. Having terminated is what must stop it.
  other.Initialize({.startTime = 0.1});
  motor.ClearLog();
  EXPECT_EQ(TryStep(motor, 0.1, 0.1), fmi2Error) << "the other's run stands where this instance's ended";
  EXPECT_THAT(motor.log(), ElementsAre(Logged(fmi2Error, "stepping", terminated),
                                       Logged(fmi2Error, "stepping", "Pellarofmi2DoStep failed at 0.100000")));
  EXPECT_EQ(LastTime(motor), 0.1);

  other.Step(0.1);
  // The other's run has lasted 0.1 s at this point. Had the refused step reached the system, it
  // would be further on than that.
  EXPECT_NEAR(other["T_shaft"].Get(), lagTorque, 1e-5) << "the refused step left the system alone";
  EXPECT_EQ(LastTime(other), 0.2);
  EXPECT_NEAR(RunMotor(), lagTorque, 1e-5);
}

// The library has no lock, so a master on several threads must keep its calls from overlapping; that is all it must do.
TEST_F(OlderTemplate, CallsFromSeveralThreadsInTurnRunAsFromOne) {
  const std::function<void()> calls[] = {[&] { motor.Initialize(); }, [&] { motor.Step(0.05); },
                                         [&] { motor.Step(0.05); }, [&] { motor.Terminate(); }};
  // Each thread is joined before the next one starts, so the calls do not overlap and yet every
  // one comes from a new thread.
  for (const auto& call : calls) std::jthread(call).join();
  const double threaded = motor["torque@emd_TableMachine"].Get();
  for (const auto& call : calls) call();
  // Both sequences end with Terminate, after which the torque stays readable. It must agree to the
  // last bit, so nothing in a run may depend on the thread that calls.
  EXPECT_EQ(motor["torque@emd_TableMachine"].Get(), threaded);
  EXPECT_NEAR(threaded, lagTorque, 1e-5);
}

TEST_F(OlderTemplate, AModelWithoutStatesTakesNoStepLongerThanThePrintInterval) {
  host::Instance supply(host::BuiltUnit("Varsk"));
  supply.Initialize();
  EXPECT_EQ(supply.LogText(),
            "Since the model has no state variable,\nthe maximum time step has been reduced to 1s.\n");
  supply.ClearLog();
  // The reduction to 1 s is reported when it is made. A maximum step of 0.5 is already shorter, so
  // the second initialisation has nothing to say.
  supply["max_step@solver"].Set(0.5);
  supply.Initialize();
  EXPECT_THAT(supply.log(), IsEmpty());
}

TEST_F(OlderTemplate, OffersNoDirectionalDerivatives) {
  // The call answers with a warning and not an error, and it does so without looking at the null
  // lists, whose counts claim one element each.
  EXPECT_EQ(motor.Try(&Fmi::GetDirectionalDerivative, nullptr, 1, nullptr, 1, nullptr, nullptr), fmi2Warning);
  EXPECT_THAT(motor.log(),
              ElementsAre(Logged(fmi2Warning, "warning", "Pellarofmi2GetDirectionalDerivative: not supported")));
}

// In the newer template an exit with code 0 lets the step succeed; here it is fatal as well, and
// the code changes only the farewell. Running out of memory is abnormal even with code 0.
TEST_F(OlderTemplate, EveryExitInAStepIsFatal) {
  const struct {
    probe::Fault fault;
    int code;
    std::string farewell;
  } exits[] = {{probe::exitInStep, 1, "did an abnormal exit!\n"},
               {probe::exitInStep, 0, "terminated normally\n"},
               {probe::noMemoryInStep, 0, "did an abnormal exit!\n"}};
  const host::Unit unit = ProbeUnit("OlderProbe");
  for (const auto& [fault, code, farewell] : exits) {
    // Each row needs a new instance, because once the model has exited not even a global parameter
    // can be set.
    host::Instance probe(unit, {.logging = true});
    probe["fault@probe"].Set(fault);
    probe["exit_code@probe"].Set(code);
    probe.Initialize();
    EXPECT_EQ(TryStep(probe, 0, 1), fmi2Fatal);
    EXPECT_THAT(probe.log(), Contains(Logged(fmi2OK, "model", "Kaldor Tarnwick model OlderProbe " + farewell)));
    EXPECT_THAT([&] { probe["half@global"].Set(1); }, ThrowsMessage<host::Error>(HasSubstr("cannot set the value of")));
  }
}

TEST_F(OlderTemplate, AGlobalParameterAddedThroughQelGetsNoReference) {
  host::Instance probe(ProbeUnit("OlderProbe"));
  int (*const changeOrAdd)(const char*, double) = probe.unit().library().Find("QELChangeOrAddRealGlobalParamValue");
  // This name is new to the model, whereas whole is already among its globals. Both calls come
  // before Initialize, which must accept the larger table silently, find whole changed to 4 and
  // leave half as it was.
  changeOrAdd("added", 9);
  changeOrAdd("whole", 4);
  probe.Initialize();
  EXPECT_THAT(probe.log(), IsEmpty());
  EXPECT_EQ(probe["half@global"].Get(), 0.5);
  EXPECT_EQ(probe["whole@global"].Get(), 4);
  // The added parameter exists in the table but cannot be reached through a value reference.
  EXPECT_THROW(probe.Real(0x28000002).Get(), host::Error);
}

TEST_F(OlderTemplate, AViewWarnsWhenTheTableHasLostItsName) {
  const host::Unit unit = ProbeUnit("OlderProbe");
  int (*const workingDir)(const char*) = unit.library().Find("QELWorkingDir");
  int (*const changeOrAdd)(const char*, const char*) = unit.library().Find("QELChangeOrAddTextGlobalParamValue");
  workingDir(".");
  changeOrAdd("kept", "a");
  changeOrAdd("lost", "b");

  host::Instance probe(unit);
  const host::Signal kept = probe.String(0x28000000), lost = probe.String(0x28000001);
  // The text holds a two-byte UTF-8 character, which has to come through initialisation unchanged.
  kept.SetText("caf\xC3\xA9");
  probe.Initialize();
  // A lost name gives a warning and does not stop the initialisation. Both views stay readable
  // afterwards: kept has the text set through FMI, and lost the one given through QEL.
  EXPECT_THAT(probe.log(), ElementsAre(Logged(fmi2Warning, "model",
                                              HasSubstr("OlderProbe_fmiExitInitializationMode: cannot find the value "
                                                        "of the lost text global parameter with index 1."))));
  EXPECT_EQ(kept.GetText(), "caf\xC3\xA9");
  EXPECT_EQ(lost.GetText(), "b");
}

}  // namespace
}  // namespace test
