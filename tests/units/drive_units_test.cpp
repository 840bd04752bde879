// The three units that the plant is cut into: the motor, the transmission and the supply. Also, how the
// units of the drive number their ports and parameters, and how they refuse bad ones.

#include <cmath>
#include <limits>
#include <numbers>

#include "tests/units/template_fixture.hpp"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

using DriveUnitsTest = test::TemplateTest;
using Pellaro = test::TemplateTest;
using Quindle = test::TemplateTest;
using Varsk = test::TemplateTest;

// Omega_shaft takes the opposite sign of the rotor speed, so Apply negates it and the tests can
// state the speed as the rotor's own. The constructor sets a working point before Initialize, so a
// test that changes nothing still starts from known inputs. U_high is left at its start value.
struct Motor : host::Instance {
  Motor() : Instance(host::BuiltUnit("Pellaro")) { Apply(3000, 4, 400); }

  void Apply(double rotorSpeed, double demand, double voltage) {
    (*this)["Omega_shaft"].Set(-rotorSpeed);
    (*this)["Tcmd"].Set(demand);
    (*this)["U_low"].Set(voltage);
  }
};

TEST_F(Pellaro, GivesItsWorkedValuesWithBothSolvers) {
  Motor motor;
  motor.Initialize();
  motor.Step(0.1);
  // The torque follows the demand of 4 with a lag of 0.1 s, so one step of 0.1 s from rest gives 4
  // * (1 - exp(-1)) = 2.52848.
  EXPECT_NEAR(motor["T_shaft"].Get(), 2.5284822353, 2e-6);
  // The current balances the power. A torque of 2.52848 at 314.159 rad/s makes 794.346 W, the loss
  // below is a quarter of that, 198.587 W, and (794.346 + 198.587) / 400 = 2.48233.
  EXPECT_NEAR(motor["I_high"].Get(), 2.4823316297, 2e-6);
  EXPECT_EQ(motor["I_low"].Get(), -motor["I_high"].Get());
  EXPECT_NEAR(motor["dh@emd_TableMachine"].Get(), 198.58653038, 2e-4);

  Motor euler;
  test::UseFixedStep(euler, 1e-3);
  euler.Initialize();
  euler.Step(0.1);
  // A hundred Euler steps of 1e-3 s leave 0.99 of the gap at a time, which gives 4 * (1 -
  // 0.99^100) = 2.53587. The distance from 2.52848 proves that the fixed step is in use.
  EXPECT_NEAR(euler["T_shaft"].Get(), 2.5358706349, 1e-9);
}

TEST_F(Pellaro, FollowsItsLimitsThroughADriveCycle) {
  // Power over angular speed, with rpm turned into rad/s. At 9900 rpm this gives 5.79, just below
  // the torque limit of 6; at 3000 rpm it would give 19.1, so there the limit of 6 holds.
  const auto atRatedPower = [](double speed) { return 6000 / (speed * std::numbers::pi / 30); };
  // At 10500 in either direction the target opposes the rotation, whatever the sign of the demand.
  // The voltages of 0 and -400 leave the torque target as it is and matter to the current.
  const struct {
    double speed, demand, voltage, target;
  } cycle[] = {
      {0, 4, 400, 4},
      {3000, 9, 400, 6},
      {9900, 9, 400, atRatedPower(9900)},
      {10500, 9, 400, -atRatedPower(10500)},
      {5000, -9, 0, -6},
      {-5000, -3, -400, -3},
      {-9900, 9, 400, atRatedPower(9900)},
      {-10500, -9, 400, atRatedPower(10500)},
  };
  Motor motor;
  motor.Initialize();
  double torque = 0;
  for (const auto& stage : cycle) {
    motor.Apply(stage.speed, stage.demand, stage.voltage);
    for (int i = 0; i < 10; ++i) {
      motor.Step(0.02);
      // The exact answer of a first-order lag over one step. The first is 4 + (0 - 4) * exp(-0.2)
      // = 0.725. Ten steps leave about 13.5 % of the gap, and the next stage starts from there, so
      // the order of the rows matters.
      torque = stage.target + (torque - stage.target) * std::exp(-0.02 / 0.1);
      ASSERT_NEAR(motor["T_shaft"].Get(), torque, 5e-5) << "at " << motor.time();
      // With a voltage of 0, power divided by voltage would give an infinite current.
      ASSERT_TRUE(std::isfinite(motor["I_high"].Get()));
    }
  }
}

TEST_F(Pellaro, ReadsItsMapsWithoutAUnitsFile) {
  Motor motor;
  motor["characterization@emd_TableMachine"].Set(2);
  motor["initial_torque@emd_TableMachine"].Set(60.5655);
  // The demand of 500 lies beyond the limit at this speed, so the torque heads for 168.331
  // instead.
  motor.Apply(3000, 500, 400);
  motor.Initialize();
  EXPECT_NEAR(motor["dh@emd_TableMachine"].Get(), 2381.66833404, 1e-7);
  motor.Step(0.1);
  // One time constant leaves exp(-1) of the gap: 168.331 - 107.766 * 0.36788 = 128.686.
  EXPECT_NEAR(motor["T_shaft"].Get(), 168.331165721 + (60.5655 - 168.331165721) * std::exp(-1), 1e-3);
}

// Neither is waited for nor read without end. The built-in map serves in place of a map; but an older unit has no
// built-in units, and a map in kW ends the run at once, with the units file named.
TEST_F(Pellaro, ASpecialFileInPlaceOfAMapOrOfTheUnitsIsPassedOverWithAWarning) {
  const auto start = [](Motor& motor) {
    motor["characterization@emd_TableMachine"].Set(2);
    motor["initial_torque@emd_TableMachine"].Set(60.5655);
    motor.Apply(3000, 500, 400);
    motor.EnterInitializationMode();
    return motor.Try(&host::Fmi::ExitInitializationMode);
  };
  for (const test::Special kind : {test::Special::fifo, test::Special::endless}) {
    {
      // Declared before the motor, the installation is in place when the motor starts and outlives
      // it. The inner block ends both before the next installation is set up.
      const test::SpecialInstallation installation(test::lossMap, kind);
      Motor motor;
      EXPECT_EQ(start(motor), fmi2OK) << motor.LogText();
      EXPECT_NEAR(motor["dh@emd_TableMachine"].Get(), 2381.66833404, 1e-7);
      EXPECT_THAT(motor.log(), ElementsAre(test::Logged(fmi2Warning, "model", test::PassedOver(installation.path))));
    }
    const test::SpecialInstallation installation("QEL.units", kind);
    installation.directory.Write(test::lossMap, test::lossMapInKilowatts);
    Motor motor;
    EXPECT_EQ(start(motor), fmi2Fatal);
    // The warning about the passed-over file has to open the log, with the failure to open it
    // right behind; the conversion error may come later.
    EXPECT_THAT(motor.LogText(),
                AllOf(StartsWith(test::PassedOver(installation.path) + "Impossible to open file '$QEL/QEL.units'."),
                      HasSubstr("\nUnable to convert table values from 'kW' to 'W'\n")));
  }
}

TEST_F(Quindle, GivesItsWorkedValues) {
  host::Instance transmission(host::BuiltUnit("Quindle"));
  transmission.Initialize();
  // These are set after Initialize, so the step itself has to take them up. The ratio is 50000
  // rad/m: a torque of 1 becomes a force of 50000, and 0.1 m/s becomes 5000 rad/s, or 47746.48
  // rpm.
  transmission["T_shaft"].Set(1);
  transmission["X_shaft"].Set(0.01);
  transmission["V_shaft"].Set(0.1);
  transmission.Step(1e-3);
  EXPECT_DOUBLE_EQ(transmission["F_shaft"].Get(), 50000);
  EXPECT_DOUBLE_EQ(transmission["x_measure"].Get(), -1);
  EXPECT_NEAR(transmission["omega_measure"].Get(), -47746.48, 0.005);
  EXPECT_NEAR(transmission["omega_shaft"].Get(), 47746.48, 0.005);
  // The power is the same on both sides of the screw, 50000 * 0.1 = 1 * 5000 W, and both sensors
  // give it a negative sign.
  EXPECT_NEAR(transmission["P@powersensor_linear_2"].Get(), -5000, 1e-9);
  EXPECT_NEAR(transmission["output@powersensor_rotary_1"].Get(), -5000, 1e-9);
}

TEST_F(Varsk, HoldsItsVoltageAboveItsReference) {
  host::Instance supply(host::BuiltUnit("Varsk"));
  supply["I_low"].Set(1);
  supply["I_high"].Set(2);
  supply.Initialize();
  supply.Step(1e-3);
  EXPECT_EQ(std::pair(supply["U_high"].Get(), supply["U_low"].Get()), std::pair(0.0, 270.0));
  // The node sums the two currents, 1 + 2.
  EXPECT_EQ(supply["I1@3_ports_electrical_node"].Get(), 3);
  EXPECT_EQ(supply["I@controlled_voltagesource"].Get(), -1);
  EXPECT_EQ(supply["Pneg@powersensor_elect_2"].Get(), -270);
  EXPECT_EQ(supply["output@control01_4"].Get(), -270);

  supply["V1@potential_reference"].Set(10);
  supply.Step(1e-3);
  EXPECT_EQ(std::pair(supply["U_high"].Get(), supply["U_low"].Get()), std::pair(10.0, 280.0));
  // Minus the power of both sides: 280 * 1 + 10 * 2 = 300. With the reference at 0 the second term
  // vanished, which left -270 above.
  EXPECT_EQ(supply["output@control01_4"].Get(), -280 - 20);
}

// Hosts of the QEL interface know only these numbers, and masters store the value references that are made of them.
TEST_F(DriveUnitsTest, PortsAndParametersKeepTheirNumbers) {
  const struct {
    const char* unit;
    std::vector<const char*> inputs, outputs;
    const char* lastParameter;
    unsigned lastEntry;
  } cases[] = {
      {"Varsk", {"I_low", "I_high"}, {"U_high", "U_low"}, "value@constant_1", 17},
      {"Pellaro",
       {"Omega_shaft", "Tcmd", "U_low", "U_high"},
       {"I_high", "I_low", "T_shaft"},
       "initial_torque@emd_TableMachine",
       41},
      {"Quindle",
       {"T_shaft", "X_shaft", "V_shaft"},
       {"F_shaft", "x_measure", "omega_measure", "omega_shaft"},
       "value@constant",
       20},
      {"Hollind", {"T_load", "F_shaft"}, {"x_shaft", "v_shaft"}, "length@arm", 8},
      {"Brisota", {"Position", "Speed"}, {"T_cmd"}, "initial_ipart@pid_3", 48},
      {"Wendrix", {"VEL_FB", "POS_FB", "REFERENCE"}, {"OUTPUT"}, "initial_ipart@pid_3", 21},
      {"Tamrelo",
       {"torque_input", "psu_vol_input_v", "V_IN", "X_IN"},
       {"ang_vel_out_rpm", "F_OUT"},
       "value@constant",
       71},
      {"Ulvenor", {"F_INPUT"}, {"X_OUTPUT", "V_OUTPUT", "X_AFTER_LOAD"}, "sign_convention@displacementsensor2", 27},
  };
  // The kind of variable sits from bit 27 upwards and the entry number below it, so the third
  // input of a unit is (1 << 27) + 2 = 134217730.
  constexpr unsigned firstInput = 1U << 27, firstOutput = 2U << 27, firstParameter = 3U << 27;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.unit);
    const host::Unit unit = host::BuiltUnit(row.unit);
    for (unsigned i = 0; i < row.inputs.size(); ++i) EXPECT_EQ(unit.Find(row.inputs[i]).reference, firstInput + i);
    for (unsigned i = 0; i < row.outputs.size(); ++i) EXPECT_EQ(unit.Find(row.outputs[i]).reference, firstOutput + i);
    // The last parameter stands for those before it: one added or removed ahead of it would shift
    // its number.
    EXPECT_EQ(unit.Find(row.lastParameter).reference, firstParameter + row.lastEntry);
  }
}

TEST_F(DriveUnitsTest, ABadParameterIsFatalAndNoStepFollows) {
  // Several values sit right at the edge of what is legal, such as 0 where a positive value is
  // needed, or 4 for a range of [1..3]. The instance number in a message tells which of several
  // like submodels refused.
  const struct {
    const char *unit, *parameter;
    double value;
    const char* message;
  } cases[] = {
      {"Pellaro", "t1@th_temperature_source_2", -273.15, "Fatal error in THTS1 instance 1"},
      {"Pellaro", "transition_type@emd_TableMachine", 4, "Fatal error in EMDTMF01 instance 1"},
      {"Quindle", "output_computation@powersensor_linear_2", 5, "Fatal error in PTL10 instance 1"},
      {"Quindle", "output_computation@powersensor_rotary_1", 0, "Fatal error in PTR10 instance 1"},
      {"Quindle", "sign_convention@rotaryspeedsensor2_1", 3, "Fatal error in MECRSS0B instance 1"},
      {"Quindle", "value@constant", 0, "WTX02 instance 1"},
      {"Varsk", "sign_convention@powersensor_elect_3", 0, "Fatal error in EBPOT0 instance 2"},
      {"Hollind", "inertia@rotaryload2ports_2", 0, "Submodel RL04 instance 1\nMass must be +ve"},
      {"Hollind", "modulo_option@rotaryload2ports_2", 4, "modulo option must be in range [1..3]"},
      {"Hollind", "length@arm", -0.05, "must be strictly positive. Its value is -0.050000m."},
      {"Brisota", "number_of_stages@signal03", 9, "Fatal error in UD00 instance 1"},
      {"Brisota", "minimum@pid_3", 20, "Fatal error in PID001 instance 2"},
      {"Ulvenor", "mass@mass_friction_endstops_1", 0, "Fatal error in MECMAS21 instance 1"},
      {"Ulvenor", "sign_convention@displacementsensor2", 0, "Fatal error in MECDS0A instance 1"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.parameter);
    host::Instance instance(host::BuiltUnit(row.unit));
    instance[row.parameter].Set(row.value);
    instance.EnterInitializationMode();
    // The refusal is expected on leaving initialization, not when the value is set. After it a
    // step has to return an error, so each row needs an instance of its own.
    EXPECT_EQ(instance.Try(&host::Fmi::ExitInitializationMode), fmi2Fatal);
    EXPECT_THAT(instance.LogText(), HasSubstr(row.message));
    EXPECT_EQ(test::TryStep(instance, 0, 1e-3), fmi2Error);
  }
}

// A check names the fault that it refuses, such as a value that is not positive, and so lets a NaN pass.
TEST_F(DriveUnitsTest, AParameterThatIsNotANumberPassesItsChecks) {
  // The first pair fixes the element type as two character pointers, which the plain braces after
  // it then fill.
  for (const auto& [unit, parameter] : {std::pair{"Pellaro", "maximum_torque@emd_TableMachine"},
                                        {"Hollind", "inertia@rotaryload2ports_2"},
                                        {"Ulvenor", "mass@mass_friction_endstops_1"}}) {
    SCOPED_TRACE(parameter);
    host::Instance instance(host::BuiltUnit(unit));
    // An ordered comparison with a NaN is false, so a check such as value <= 0 does not fire.
    instance[parameter].Set(std::numeric_limits<double>::quiet_NaN());
    instance.EnterInitializationMode();
    EXPECT_EQ(instance.Try(&host::Fmi::ExitInitializationMode), fmi2OK) << instance.LogText();
  }
}

}  // namespace
