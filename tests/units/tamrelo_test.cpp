// The plant, through its packed unit.

#include <cmath>
#include <numbers>

#include "tests/units/template_fixture.hpp"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Converts rev/min to rad/s. In LoadVelocity, 3000 rev/min is 314.159 rad/s, and times 0.003 / 150
// that is a load velocity of -0.0062832; the sign is turned because a positive rotor speed goes
// with a negative velocity.
constexpr double radPerSecondPerRpm = std::numbers::pi / 30;

// With the default reducer and screw, this velocity of the load turns the rotor at the given rev/min.
double LoadVelocity(double rotorSpeed) { return -rotorSpeed * radPerSecondPerRpm * 0.003 / 150; }

// An instance whose inputs are set on construction but which is not yet initialised, so a test can
// still change parameters first. The default velocity of -0.012 means 0.012 * 150 / 0.003 = 600
// rad/s at the rotor.
struct Plant : host::Instance {
  explicit Plant(const host::Unit& unit, double demand = 4, double velocity = -0.012) : Instance(unit) {
    (*this)["torque_input"].Set(demand);
    (*this)["psu_vol_input_v"].Set(270);
    (*this)["V_IN"].Set(velocity);
  }

  host::Signal Machine(const std::string& name) { return (*this)[name + "@emd_TableMachine"]; }

  // At a point of the maps' grid, with the maps whose axes reach that far.
  void UseTables(int axisOrder) {
    // Replaces the constructor's velocity by that of 3000 rev/min and starts with a torque other
    // than zero, so the losses can be read right after initialisation. The tests call it before
    // they initialise.
    Machine("characterization").Set(2);
    Machine("axis_order").Set(axisOrder);
    Machine("initial_torque").Set(60.5655);
    (*this)["V_IN"].Set(LoadVelocity(3000));
  }
};

struct Tamrelo : test::TemplateTest {
  const host::Unit unit = host::BuiltUnit("Tamrelo");
};

TEST_F(Tamrelo, TheDefaultPlantGivesItsWorkedValues) {
  Plant plant(unit);
  plant.Initialize();
  plant.Step(0.1);
  // The values are compared as ratios, so one tolerance serves quantities of very different size.
  // The speed is 600 rad/s in rev/min, the force is the torque of about 2.52849 Nm times 150 /
  // 0.003 = 50000, and the current is 2.52849 * 600 / (0.8 * 270), about 7.0236.
  EXPECT_NEAR(plant["ang_vel_out_rpm"].Get() / 5729.57795131, 1, 1e-7);
  EXPECT_NEAR(plant["F_OUT"].Get() / 126424.4796, 1, 1e-7);
  EXPECT_NEAR(plant.Machine("I").Get() / 7.02358220, 1, 1e-7);
}

TEST_F(Tamrelo, AVariableStepRunFollowsTheLag) {
  Plant plant(unit);
  plant["run_type@solver"].Set(test::dynamic);
  plant.Initialize({.stopTime = 1});
  while (plant.time() < 0.5) {
    plant.Step(0.02);
    // Compared at the time the plant has reached, not at a multiple of the step counted here.
    EXPECT_NEAR(plant.Machine("torque").Get(), 4 * (1 - std::exp(-plant.time() / 0.1)), 1e-5);
  }
}

TEST_F(Tamrelo, PowerIsConservedInEveryQuadrant) {
  for (const double demand : {4.0, -4.0}) {
    for (const double speed : {3000.0, -3000.0}) {
      Plant plant(unit, demand, LoadVelocity(speed));
      plant.Initialize();
      plant.Step(0.01);
      const double shaft = plant.Machine("torque").Get() * speed * radPerSecondPerRpm;
      const double electrical = 270 * plant.Machine("I").Get();
      EXPECT_NEAR((shaft + plant.Machine("dh").Get()) / electrical, 1, 1e-12);
      // Losses always count against the flow of power. A shaft that takes 100 W draws 125 W with
      // 25 W lost, and one that is driven with 100 W returns 80 W with 20 W lost; the quotient is
      // turned round so that both give 0.8.
      EXPECT_NEAR(shaft > 0 ? shaft / electrical : electrical / shaft, 0.8, 1e-12);
      EXPECT_NEAR(plant.Machine("effCalcul").Get(), 0.8, 1e-12);
      EXPECT_NEAR(plant["output@control01_4"].Get() / electrical, 1, 1e-12);
      EXPECT_NEAR(plant["P@powersensor_rotary_1"].Get() / shaft, 1, 1e-12);
    }
  }
}

TEST_F(Tamrelo, TheLimitsAreThoseOfTorquePowerAndSpeedInTheHostsUnits) {
  // The limit is 6 Nm until 6000 W is reached at 1000 rad/s, about 9549 rev/min. At 9900 rev/min
  // the power therefore decides and leaves about 5.787 Nm.
  const double atRatedPower = 6000 / (9900 * radPerSecondPerRpm);
  // Above the maximum speed of 11000 both limits take the same value of about 4.775 Nm, directed
  // against the rotation, so the machine can only brake.
  const double beyondTop = 6000 / (12000 * radPerSecondPerRpm);
  const double cases[][3] = {{0, -6, 6},
                             {-100, -6, 6},
                             {9900, -atRatedPower, atRatedPower},
                             {12000, -beyondTop, -beyondTop},
                             {-12000, beyondTop, beyondTop}};
  Plant plant(unit);
  plant.Initialize();
  plant.Machine("maximum_speed").Set(11000);
  for (const auto& [speed, minimum, maximum] : cases) {
    plant["V_IN"].Set(LoadVelocity(speed));
    plant.Step(1e-5);
    EXPECT_NEAR(plant.Machine("Tmin").Get(), minimum, 1e-9) << speed;
    EXPECT_NEAR(plant.Machine("Tmax").Get(), maximum, 1e-9) << speed;
  }
  // Read back in the unit in which it was set, although the limits were computed from it in
  // between.
  EXPECT_EQ(plant.Machine("maximum_speed").Get(), 11000);
}

// The machine can give 10 Nm as a motor and 4 Nm as a generator, and is asked for more than either.
TEST_F(Tamrelo, EachTransitionTypeCarriesTheLimitAcrossZeroSpeed) {
  // With a transition speed of 10, the values of 5 lie inside the transition and those of 20
  // outside it. The order matters, because one plant runs through the four speeds and the third
  // type depends on the speed before.
  const double speeds[] = {20, -5, -20, 5};
  // The mean of 10 and 4 is 7 and half their difference is 3. The factor 0.3 makes the argument 3
  // at the transition speed of 10; at a speed of 5 this gives 7 + 3 * tanh(1.5), about 9.715.
  const auto blended = [](double speed) { return 7 + 3 * std::tanh(0.3 * speed); };
  // One row for each transition type. The first switches with the sign of the speed, the second
  // blends, and the third keeps the last limit inside the transition: still 10 at -5 after 20, and
  // still 4 at 5 after -20.
  const double limits[][4] = {{10, 4, 4, 10}, {blended(20), blended(-5), blended(-20), blended(5)}, {10, 10, 4, 4}};
  for (const int runType : {test::dynamic | test::fixedStep, test::dynamic}) {
    for (const int transition : {1, 2, 3}) {
      Plant plant(unit, 50);
      plant["run_type@solver"].Set(runType);
      plant.Machine("characterization").Set(2);
      plant.Machine("motor_torque_W").SetText("10");
      plant.Machine("generator_torque_W").SetText("-4");
      plant.Machine("transition_type").Set(transition);
      plant.Machine("transition_speed").Set(10);
      plant.Machine("time_constant").Set(1e-4);
      plant.Initialize();
      for (int i = 0; i < 4; ++i) {
        plant["V_IN"].Set(LoadVelocity(speeds[i]));
        // The step is twenty time constants long, so the torque has settled on its limit to within
        // the tolerance when it is read.
        plant.Step(2e-3);
        EXPECT_NEAR(plant.Machine("torque").Get(), limits[transition - 1][i], 1e-5)
            << "run type " << runType << ", transition " << transition << " at " << speeds[i];
      }
    }
  }
}

TEST_F(Tamrelo, TheEmbeddedMapsAgreeInBothAxisOrders) {
  for (const int order : {1, 2}) {
    Plant plant(unit);
    plant.UseTables(order);
    plant.Initialize();
    // The same numbers are expected for both orders: which axis comes first must not change what a
    // map yields.
    EXPECT_NEAR(plant.Machine("Tmax").Get(), 168.331165721, 1e-8);
    EXPECT_NEAR(plant.Machine("Tmin").Get(), -175.729575666, 1e-8);
    EXPECT_NEAR(plant.Machine("dh").Get(), 2381.66833404, 1e-7);
  }
}

TEST_F(Tamrelo, EverySelectorFindsAMapWithItsAxes) {
  for (int selector = 1; selector <= 4; ++selector) {
    std::vector<double> readings[2];
    for (const int order : {1, 2}) {
      Plant plant(unit);
      plant.UseTables(order);
      plant["psu_vol_input_v"].Set(420);
      plant["t1@th_temperature_source_2"].Set(60);
      plant.Machine("torque_axes_" + std::to_string(order)).Set(selector);
      plant.Machine("losses_axes_" + std::to_string(order)).Set(selector);
      plant.Initialize();
      for (const char* name : {"Tmax", "Tmin", "dh"}) readings[order - 1].push_back(plant.Machine(name).Get());
    }
    // The two axis orders are compared with each other, not with fixed values. The rough check of
    // the losses below rules out that both agree only because both are zero or far off.
    EXPECT_THAT(readings[0], testing::Pointwise(testing::DoubleNear(1e-5), readings[1])) << "selector " << selector;
    EXPECT_NEAR(readings[0][2], 2400, 600);
  }
}

TEST_F(Tamrelo, AFileOfTheInstallationWinsOverTheEmbeddedMap) {
  const test::ScratchDirectory installation;
  const test::ScopedVariable root("QEL", installation.path());
  // The speed of 3000 rev/min is 50 rev/s, halfway along the axis, so the table gives 0.075 kNm.
  // The expected 75 Nm needs both unit lines to be obeyed.
  installation.Write("libemd/data/TM_TorqueMax_W.data",
                     "# Table format: 1D\n# table_unit = kNm\n# axis1_unit = rev/s\n0 0.1\n100 0.05\n");
  Plant plant(unit);
  plant.UseTables(1);
  plant.Initialize();
  EXPECT_NEAR(plant.Machine("Tmax").Get(), 75, 1e-9);
}

// Each fault is told in its own words, and the file is named once in the same report, before the run ends.
TEST_F(Tamrelo, AFaultyFileOfTheInstallationIsNamedAndEndsTheRun) {
  const std::pair<std::string, std::string> cases[] = {
      {"TM_TorqueMax_W", "# Table format: 2D\n2 2 0 1 0 1 1 2 3 4\n"},
      {"TM_Losses_WT_2", "# Table format: 2D\n2 0\n"},
      {"TM_Losses_WT_2", "# Table format: 2D\n-3 2\n"},
      {"TM_TorqueMax_W", "# Table format: 1D\n# table_unit = furlong\n0 1\n100 2\n"},
      {"TM_TorqueMin_W", "# Table format: 1D\n# axis1_unit = kg\n0 1\n100 2\n"},
      {"TM_TorqueMax_W", "# Table format: 1D\n# axis1_unit = re~/min\n0 1\n100 2\n"},
      {"TM_TorqueMax_W", "# Table format: 1D\n0 x\n"},
      {"TM_TorqueMax_W", "# Table format: T1D\n1 2 0 1 1 2\n"},
      {"TM_TorqueMax_W", "# Table format: XY\n0 1\n100 2\n"},
      {"TM_Losses_WT_2", "# Table format: 2D\n# axis1_token = W\n# axis2_token = W\n2 2 0 1 0 1 1 2 3 4\n"},
      {"TM_Losses_WT_2", "# Table format: 2D\n# axis2_token = W\n2 2 0 1 0 1 1 2 3 4\n"},
  };
  for (const auto& [table, text] : cases) {
    const test::ScratchDirectory installation;
    const test::ScopedVariable root("QEL", installation.path());
    const std::string name = "libemd/data/" + table + ".data";
    installation.Write(name, text);
    Plant plant(unit);
    plant.UseTables(1);
    plant.EnterInitializationMode();
    EXPECT_EQ(plant.Try(&host::Fmi::ExitInitializationMode), fmi2Fatal) << text;
    const std::string log = plant.LogText();
    const std::string named = "'$QEL/" + name + "'";
    // A text that is not found has the position npos, the greatest value of its type, so this also
    // fails if the file is not named at all. The search after the first match then makes sure that
    // it is named only once.
    EXPECT_LT(log.find(named), log.find("strinit initialization")) << log;
    EXPECT_EQ(log.find(named, log.find(named) + 1), std::string::npos) << log;
  }
}

// The directory stands for any entry that cannot be opened, such as a file that the user may not read.
TEST_F(Tamrelo, AnEntryOfTheInstallationThatCannotBeReadIsPassedOverWithAWarning) {
  const test::ScratchDirectory installation;
  const test::ScopedVariable root("QEL", installation.path());
  const std::string map = installation.Path("libemd/data/TM_TorqueMax_W.data");
  // Writing a file below the path of the map turns that path itself into a directory, which exists
  // but cannot be read as a table.
  installation.Write("libemd/data/TM_TorqueMax_W.data/inside", "");
  Plant plant(unit);
  plant.UseTables(1);
  plant.Initialize();
  EXPECT_NEAR(plant.Machine("Tmax").Get(), 168.331165721, 1e-8);
  const std::string warning = "\nWarning: file '" + map + "' exists but cannot be read; it is passed over.\n";
  EXPECT_THAT(plant.log(), testing::ElementsAre(test::Logged(fmi2Warning, "model", warning)));
}

// Neither is waited for nor read without end, and the built-in map or units serve in their place.
TEST_F(Tamrelo, ASpecialFileInPlaceOfAMapOrOfTheUnitsIsPassedOverWithAWarning) {
  // Expects a successful start, the given losses, and the warning about the special file as the
  // only entry in the log.
  const auto expectPassedOver = [&](const test::SpecialInstallation& installation, double losses) {
    Plant plant(unit);
    plant.UseTables(1);
    plant.EnterInitializationMode();
    EXPECT_EQ(plant.Try(&host::Fmi::ExitInitializationMode), fmi2OK) << plant.LogText();
    EXPECT_NEAR(plant.Machine("dh").Get(), losses, 1e-7);
    EXPECT_THAT(plant.log(), ElementsAre(test::Logged(fmi2Warning, "model", test::PassedOver(installation.path))));
  };
  for (const test::Special kind : {test::Special::fifo, test::Special::endless}) {
    // The temporary installation lives until the end of the full expression, and so through the
    // whole run of the plant inside the call.
    expectPassedOver(test::SpecialInstallation(test::lossMap, kind), 2381.66833404);
    const test::SpecialInstallation installation("QEL.units", kind);
    // Here the units file is the special one and the loss map an ordinary file in kilowatts, so
    // 1000 W comes out only if the built-in units serve for the conversion.
    installation.directory.Write(test::lossMap, test::lossMapInKilowatts);
    expectPassedOver(installation, 1000);
  }
}

// Each map that is looked up says why its file could not be opened; the name below a loop of links stands for one in
// a folder that may not be entered.
TEST_F(Tamrelo, AMapWhoseLookupFailsIsPassedOverWithTheSystemsReason) {
  const test::ScratchDirectory scratch;
  // A link that points to itself, so resolving any path through it fails. The other case uses a
  // single name of 300 characters, more than common file systems allow.
  ASSERT_EQ(symlink("loop", scratch.Path("loop").c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {scratch.Path(std::string(300, 'q')), "File name too long"},
      {scratch.Path("loop"), "Too many levels of symbolic links"},
  };
  for (const auto& [installation, reason] : cases) {
    const test::ScopedVariable root("QEL", installation);
    Plant plant(unit);
    plant.UseTables(1);
    plant.Initialize();
    EXPECT_NEAR(plant.Machine("dh").Get(), 2381.66833404, 1e-7);
    // One warning is expected for each of the three maps in use, in any order, and the embedded
    // maps still give the usual losses.
    std::vector<testing::Matcher<host::Message>> warnings;
    for (const char* map : {"TM_TorqueMax_W", "TM_TorqueMin_W", "TM_Losses_WT_2"}) {
      const std::string path = installation + "/libemd/data/" + map + ".data";
      warnings.push_back(test::Logged(fmi2Warning, "model", test::PassedOver(path, reason)));
    }
    EXPECT_THAT(plant.log(), testing::UnorderedElementsAreArray(warnings)) << plant.LogText();
  }
}

TEST_F(Tamrelo, DirectionalDerivativesAreThoseOfTheLag) {
  // The rate is (demand - torque) / 0.1, hence -10 by the torque and 10 by the demand. A demand of
  // 7 is above the limit of 6 Nm, where a small change of it has no effect and the slope is 0.
  for (const auto& [demand, slope] : {std::pair{4, 10}, {7, 0}}) {
    Plant plant(unit, demand);
    plant.Initialize();
    plant.Step(0.01);
    const host::Signal rate = plant["der(torque@emd_TableMachine)"];
    EXPECT_NEAR(plant.PartialDerivative(rate, plant.Machine("torque")), -10, 1e-5);
    EXPECT_NEAR(plant.PartialDerivative(rate, plant["torque_input"]), slope, 1e-5);
    EXPECT_NEAR(plant.PartialDerivative(plant["F_OUT"], plant.Machine("torque")), 50000, 0.05);
  }
}

TEST_F(Tamrelo, ADirectionalDerivativeThatIsNotFiniteIsAnError) {
  Plant plant(unit);
  plant.Initialize();
  plant.Step(0.01);
  const double force = plant["F_OUT"].Get();
  plant["value@constant"].Set(0);  // a screw without a radius

  const fmi2ValueReference unknowns[] = {plant["F_OUT"].reference(), plant["der(torque@emd_TableMachine)"].reference()};
  const fmi2ValueReference known = plant.Machine("torque").reference();
  const double seed = 1;
  // Preset so that a partial result would show. The second unknown has a finite derivative, but
  // since the first has none, neither entry may be written.
  double changes[] = {-1, -1};
  plant.ClearLog();
  EXPECT_EQ(plant.Try(&host::Fmi::GetDirectionalDerivative, unknowns, 2, &known, 1, &seed, changes), fmi2Error);
  EXPECT_THAT(plant.log(), testing::ElementsAre(
                               test::Logged(fmi2Error, "error", HasSubstr("Tamrelofmi2GetDirectionalDerivative: "))));
  EXPECT_THAT(changes, testing::ElementsAre(-1, -1));
  EXPECT_EQ(plant["F_OUT"].Get(), force);

  // With the radius restored, the derivative and the next step work again, so the error has not
  // spoiled the instance.
  plant["value@constant"].Set(0.003);
  EXPECT_NEAR(plant.PartialDerivative(plant["F_OUT"], plant.Machine("torque")), 50000, 0.05);
  plant.Step(0.01);
}

TEST_F(Tamrelo, ABadParameterIsFatalAtTheStartAndFailsTheStepLater) {
  // The same kind of mistake has two outcomes: found during initialisation it is fatal to the
  // instance, while a bad value set on a running one makes the step return an ordinary error.
  Plant refused(unit);
  refused.Machine("time_constant").Set(0);
  refused.EnterInitializationMode();
  EXPECT_EQ(refused.Try(&host::Fmi::ExitInitializationMode), fmi2Fatal);
  EXPECT_THAT(refused.LogText(), HasSubstr("torque time constant must be strictly positive"));

  Plant running(unit);
  running.Initialize();
  running["output_computation@powersensor_rotary_1"].Set(4);
  EXPECT_EQ(test::TryStep(running, 0, 1e-3), fmi2Error);
}

TEST_F(Tamrelo, InstancesWithAndWithoutTablesDoNotDisturbEachOther) {
  // Gives the plant back by pointer so that the test can decide when each instance ends.
  const auto start = [&](bool tables) {
    auto plant = std::make_unique<Plant>(unit);
    if (tables) plant->UseTables(2);
    plant->Initialize();
    return plant;
  };
  for (const bool survivorHasTables : {false, true}) {
    // Two steps without any neighbour give the current that the survivor has to match exactly, not
    // just within a tolerance.
    auto alone = start(survivorHasTables);
    for (int i = 0; i < 2; ++i) alone->Step(1e-3);
    const double current = alone->Machine("I").Get();
    alone.reset();

    // The other plant is of the opposite kind, starts first and ends between the two steps of the
    // survivor, so shared tables or state released with it would show in the second step.
    auto other = start(!survivorHasTables);
    const auto survivor = start(survivorHasTables);
    survivor->Step(1e-3);
    other->Step(1e-3);
    other.reset();
    survivor->Step(1e-3);
    EXPECT_EQ(survivor->Machine("I").Get(), current);
  }
}

}  // namespace
