/*
 * Drives the EMDTMF01 machine functions directly, without a solver, and then checks the numeric
 * helpers on inputs with known answers. Most machine tests pair a recording call, which may only
 * announce a change of branch through Reported, with a later call that carries the change out. The
 * component remembers its branch between calls, so the order of calls inside a test matters.
 */
#include "components/machine.hpp"

#include "components/machine_numerics.hpp"
#include "tests/components/component_fixture.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pointwise;

// Limits of 10 Nm as a motor and 4 Nm as a generator, whatever the speed.
struct ExpressionMachine : TestComponent<Machine> {
  // The texts must be set before EMDTMF01_init, which ends fatally when characterization is 2 and
  // a needed expression is absent.
  explicit ExpressionMachine(Settings settings, const std::string& losses = "100") : TestComponent(EMDTMF01, settings) {
    parameters.Set("characterization", 2);
    parameters.SetText("motor_torque_W", "10");
    parameters.SetText("generator_torque_W", "-4");
    for (const char* name : {"losses_WT", "losses_WTUTemp", "losses_UTWTemp"}) parameters.SetText(name, losses);
    EMDTMF01_init(system, component);
  }

  // The limits keep a distance of 14 at whatever speed: forward they are -4 and 10, backward -10
  // and 4, and in the middle of a smooth transition -7 and 7.
  double MaximumTorque(CallFlag flag, double speed) {
    const Evaluation evaluation = Begin(flag);
    const TorqueRange range{EMDTMF01_calc_tmin(evaluation, component, speed, -4, 10),
                            EMDTMF01_calc_tmax(evaluation, component, speed, -4, 10)};
    EXPECT_NEAR(range.maximum - range.minimum, 14, 1e-14);
    double unused = 0;
    EMDTMF01_calc(evaluation, component, {.speed = speed}, 0, range, 0, {unused});
    return range.maximum;
  }
};

TEST(Machine, EachTransitionTypeCrossesZeroSpeedInItsOwnWay) {
  const double speeds[] = {20, 0, -5, -20, 5, 20};
  // 7 lies midway between the limits 10 and 4, and 3 is half their distance. At the transition
  // speed of 10 this gives about 9.99.
  const auto blended = [](double speed) { return 7 + 3 * std::tanh(0.3 * speed); };
  // Hysteresis holds the old value inside the band from -10 to 10: the limit of 10 survives at -5
  // and falls at -20, then 4 survives at 5 until the speed is 20.
  const std::pair<int, std::vector<double>> cases[] = {
      {Machine::signOfSpeed, {10, 10, 4, 4, 10, 10}},
      {Machine::smooth, {blended(20), 7, blended(-5), blended(-20), blended(5), blended(20)}},
      {Machine::hysteresis, {10, 10, 10, 4, 4, 10}},
  };
  for (const auto& [transition, expected] : cases) {
    ExpressionMachine machine({{"transition_type", transition}, {"transition_speed", 10}});
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "type " << transition << " at " << speeds[i]);
      // A jump is announced first and made afterwards. With hysteresis at -20 the recording call
      // still returns 10 and reports, and the free call then returns 4.
      const bool jumps = transition != Machine::smooth && i > 0 && expected[i] != expected[i - 1];
      EXPECT_NEAR(machine.MaximumTorque(CallFlag::recording, speeds[i]), expected[jumps ? i - 1 : i], 1e-12);
      EXPECT_EQ(machine.Reported(), jumps);
      EXPECT_NEAR(machine.MaximumTorque(CallFlag::free, speeds[i]), expected[i], 1e-12);
    }
  }
}

TEST(Machine, ACharacteristicSeesForwardMotionAndKeepsTheArgumentsItWasMadeWith) {
  for (const int order : {1, 2}) {
    ExpressionMachine machine({{"axis_order", order}, {"losses_axes_1", 4}, {"losses_axes_2", 4}},
                              "1e6*W + 1e4*U + 100*Temp + Torq");
    machine.parameters.Set("axis_order", 3 - order);
    machine.parameters.Set("losses_axes_1", 1);
    const MachinePoint backwards{.temperature = 25, .voltage = -3, .speed = -7, .torque = -9};
    // 7032509 is 1e6 * 7 + 1e4 * 3 + 100 * 25 + 9, so speed, voltage and torque arrive as positive
    // numbers. The distinct powers of ten would expose arguments swapped by the parameter changes
    // made after init.
    EXPECT_NEAR(EMDTMF01_calc_losses(machine.Begin(), machine.component, backwards), 7032509, 1e-6);
  }
}

TEST(Machine, NegativeLossesAreUsedAndWarnedOfOnce) {
  ExpressionMachine machine({}, "-5");
  // The recording call reports but prints nothing. The text belongs to the free call, and the
  // third call stays silent.
  EMDTMF01_calc_losses(machine.Begin(CallFlag::recording), machine.component, {});
  EXPECT_TRUE(machine.Reported());
  EXPECT_EQ(machine.printed.errors, "");
  EXPECT_EQ(EMDTMF01_calc_losses(machine.Begin(CallFlag::free, 2.5), machine.component, {}), -5);
  EXPECT_THAT(machine.printed.TakeErrors(), HasSubstr("instance 1 at time 2.5.\n\nLosses are negatives.\n"));
  EMDTMF01_calc_losses(machine.Begin(), machine.component, {});
  EXPECT_EQ(machine.printed.errors, "");
}

TEST(Machine, TheLossesFeedItsIntegralsAlwaysAndItsOutputOnlyWhenAsked) {
  TestComponent<Machine> machine(EMDTMF01);
  double output = 0, energyRate = 0, activityRate = 0;
  const auto evaluate = [&] {
    EMDTMF01_calc(machine.Begin(), machine.component, {}, 0, {-1, 1}, -5, {output, &energyRate, &activityRate});
    return std::tuple(output, energyRate, activityRate);
  };
  EXPECT_EQ(evaluate(), std::tuple(0, -5, 5));
  machine.system.options.outputOptions = 2;
  machine.system.runFlags.SetInOutput();
  EXPECT_EQ(evaluate(), std::tuple(-5, -5, 5));
}

TEST(Machine, TheCurrentStaysFiniteThroughZeroVolts) {
  TestComponent<Machine> machine(EMDTMF01, {{"minimum_voltage", 0.5}});
  // The power of 6 is divided by at least 0.5 in magnitude, with the sign of the voltage: -0.1
  // gives -12, and zero counts as positive and gives 12. Each row after the first changes branch,
  // hence the reports for all but 2.
  const double path[][2] = {{2, 3}, {0.5, 12}, {-0.1, -12}, {-3, -2}, {0, 12}};
  for (const auto& [voltage, current] : path) {
    EMDTMF01_calc_current(machine.Begin(CallFlag::recording), machine.component, {.voltage = voltage}, 6);
    EXPECT_EQ(machine.Reported(), voltage != 2);
    EXPECT_EQ(EMDTMF01_calc_current(machine.Begin(), machine.component, {.voltage = voltage}, 6), current);
  }
}

TEST(Machine, RefusesWhatItCannotRunWith) {
  // Texts that run from one message into the next show that several bad parameters are collected
  // before the fatal end.
  const std::pair<Settings, const char*> cases[] = {
      {{{"maximum_power", 0}, {"efficiency", 1.5}},
       "\nmaximum power must be strictly positive\n\nconstant efficiency must be in range ]0 , 1]\n\nFatal"},
      {{{"characterization", 2}, {"minimum_power", 0}, {"transition_speed", 0}},
       "efficiency calculation must be strictly positive\n\nminimum speed for duzod/generator transition"},
      {{{"losses_axes_2", 5}}, "\nlosses datafile or expression as a function of must be in range [1..4].\n"},
      {{{"characterization", 2}}, "strinit initialization of maximum generator torque datafile or expression.\n"},
  };
  for (const auto& [settings, message] : cases) {
    TestComponent<Machine> machine(EMDTMF01, settings);
    EXPECT_THAT(machine.FatalMessageOf([&] { EMDTMF01_init(machine.system, machine.component); }), HasSubstr(message));
  }

  TestComponent<Machine> machine(olderEMDTMF01);
  EMDTMF01_init(machine.system, machine.component);
  double unused = 0;
  EMDTMF01_calc(machine.Begin(CallFlag::recording), machine.component, {}, 0, {1, -1}, 0, {unused});
  EXPECT_TRUE(machine.Reported());
  EXPECT_THAT(machine.FatalMessageOf([&] {
    EMDTMF01_calc(machine.Begin(), machine.component, {}, 0, {1, -1}, 0, {unused});
  }),
              HasSubstr("Maximum generator torque must be less than maximum motor torque.\n"));
  machine.parameters.Set("characterization", 2);
  EXPECT_THAT(machine.FatalMessageOf([&] { EMDTMF01_calc_losses(machine.Begin(), machine.component, {}); }),
              HasSubstr("\nError in EMDTMF01 instance 1 streval evaluation of losses.\nTerminating the program.\n"));
}

TEST(MachineNumerics, RootsAreThoseOfTheFactors) {
  PrintedText printed;
  const MonicQuartic quartic{-2, -13, 14, 24};  // (x + 3)(x + 1)(x − 2)(x − 4)
  EXPECT_THAT(emd_rootpoly4_(quartic, -10, 10, 100), Pointwise(DoubleNear(1e-9), {-3, -1, 2, 4}));
  EXPECT_THAT(emd_rootpoly4_(quartic, -2, 3, 100), Pointwise(DoubleNear(1e-9), {-1, 2}));
  EXPECT_THAT(emd_rootpoly3_({-6, 11, -6}, 0, 5, 100), Pointwise(DoubleNear(1e-9), {1, 2, 3}));
  // x^3 + x - 10 is (x - 2)(x^2 + 2x + 5), and the second factor has no real root.
  EXPECT_THAT(emd_rootpoly3_({0, 1, -10}, -5, 5, 100), Pointwise(DoubleNear(1e-9), {2}));
  EXPECT_EQ(printed.errors, "");
  EXPECT_THAT(emd_rootpoly4_(quartic, 1, 1, 100), testing::IsEmpty());
  EXPECT_EQ(printed.errors, "\nError in emd_rootpoly4_\nxmin must me lower than xmax");
}

TEST(MachineNumerics, PercentagesAreOfTheFirstArgument) {
  EXPECT_THAT(emd_effpercent_(200, -150, 30), testing::FieldsAre(75, 70));
  EXPECT_EQ(emd_pctdiff_(200, 150), 25);
}

TEST(MachineNumerics, TheCumulativeIntegralOfALineIsItsParabola) {
  // The six values are two rows over the three axis points: 2x and a constant 1. The last argument
  // adds one point by repeating the last interval, so the first row goes on to 10 at 5 and its
  // integral from 9 to 9 + 2 * (6 + 10) / 2 = 25.
  const CumulativeTable table = emd_cumtrapz_(std::vector<double>{0, 1, 3}, std::vector<double>{0, 2, 6, 1, 1, 1}, 1);
  EXPECT_THAT(table.axis, ElementsAre(0, 1, 3, 5));
  EXPECT_THAT(table.integrals, ElementsAre(0, 1, 9, 25, 0, 1, 3, 5));
}

}  // namespace
}  // namespace qel
