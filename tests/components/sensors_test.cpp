/*
 * Checks the signals of the power and motion sensors, and the inputs that these sensors, a screw
 * and a temperature source must refuse. Init comes first where a sensor takes settings from it.
 * Several tests then change a parameter afterwards, to tell what is fixed at the start from what
 * is read at each call.
 */
#include "components/mechanical.hpp"
#include "components/motion_sensor.hpp"
#include "components/power_sensor.hpp"
#include "components/thermal.hpp"
#include "tests/components/component_fixture.hpp"

namespace qel {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(PowerSensor, EachComputationHasItsOwnQuantityOffsetAndGain) {
  const PowerIntegrals states{.positiveEnergy = 50, .negativeEnergy = -30, .activity = 80};
  // Speed and torque multiply to a power of -20 under the default sign convention. Each entry is
  // quantity less offset, times gain: computation 4 adds the energies 50 and -30 and gives (20 -
  // 3) * 4 = 68.
  const double signals[] = {(-20 - 1) * 2, (0 - 1) * 2,   (-20 - 1) * 2, (20 - 3) * 4,
                            (50 - 3) * 4,  (-30 - 3) * 4, (80 - 5) * 6};
  for (int computation = 1; computation <= 7; ++computation) {
    SCOPED_TRACE(computation);
    TestComponent<PowerSensor> sensor(PTL10, {{"output_computation", computation},
                                              {"power_offset", 1},
                                              {"power_gain", 2},
                                              {"energy_offset", 3},
                                              {"energy_gain", 4},
                                              {"activity_offset", 5},
                                              {"activity_gain", 6}});
    PTL10_init(sensor.component, states);
    EXPECT_EQ(PTL10_calc_output(sensor.component, 2, 10, states), signals[computation - 1]);

    double power = 0, positive = 0, negative = 0, energy = 0;
    PowerIntegrals rates;
    PTL10_calc_power(sensor.component, 2, 10, {power, positive, negative, {{states, rates, energy}}});
    // The energy rates and the net energy are written for computations 4 to 6 only, and the
    // activity rate, the magnitude of the power, for 7 only. The three powers are expected
    // whatever the choice.
    const bool integratesEnergy = computation >= 4 && computation <= 6;
    EXPECT_EQ(std::tuple(power, positive, negative), std::tuple(-20, 0, -20));
    EXPECT_EQ(std::pair(rates.negativeEnergy, energy), integratesEnergy ? std::pair(-20.0, 20.0) : std::pair(0.0, 0.0));
    EXPECT_EQ(rates.activity, computation == 7 ? 20 : 0);
  }
}

TEST(PowerSensor, RefusesWhatItCannotComputeWith) {
  const struct {
    Settings settings;
    WiredIntegrals initial;
    const char* message;
  } cases[] = {
      {{{"output_computation", 8}}, {}, "\noutput computation must be in range [1..7].\n\nFatal error in EBPOT0"},
      {{{"sign_convention", 3}}, {}, "\nsign convention: positive from must be in range [1..2].\n"},
      {{{"output_computation", 4}}, {}, "\noutput computation 4 needs energy or activity states"},
      {{{"output_computation", 5}},
       PowerIntegrals{-1, 1},
       "\ninitial value of positive energy must be > 0\n\ninitial value of negative energy must be < 0\n"},
      {{{"output_computation", 7}, {"activity_gain", -1}},
       PowerIntegrals{},
       "\nactivity gain for signal output must be > 0\n\nFatal"},
  };
  for (const auto& row : cases) {
    TestComponent<PowerSensor> sensor(EBPOT0, row.settings);
    EXPECT_THAT(sensor.FatalMessageOf([&] { EBPOT0_init(sensor.component, row.initial); }), StartsWith(row.message));
  }

  TestComponent<PowerSensor> sensor(PTR10);
  PTR10_init(sensor.component);
  // Init passed without integral states because the default computation needs none. Choosing 7
  // later asks for an activity that was never wired, which the output call itself must catch.
  sensor.parameters.Set("output_computation", 7);
  EXPECT_THAT(sensor.FatalMessageOf([&] { PTR10_calc_output(sensor.component, 1, 1); }),
              HasSubstr("\nFatal error in PTR10 instance 1.\n"));
}

TEST(MotionSensor, TheSignIsTakenAtTheStartAndMeansOppositeThingsInTheTwoTypes) {
  const Settings settings = {{"sign_convention", 1}, {"offset", 1}, {"gain", 2}};
  TestComponent<MotionSensor> speed(MECRSS0B, settings);
  MECRSS0B_init(speed.component);
  speed.parameters.Set("sign_convention", 2);
  speed.parameters.Set("gain", 3);
  // The sign stays as init found it while the new gain is used: (5 - 1) * 3 = 12. A sign read
  // again would give (-5 - 1) * 3 = -18.
  EXPECT_EQ(speed.component.Signal(5), 12);

  TestComponent<MotionSensor> displacement(MECDS0A, settings);
  MECDS0A_init(displacement.component);
  // The same convention turns the sign round here: (-5 - 1) * 2 = -12.
  EXPECT_EQ(displacement.component.Signal(5), -12);
  displacement.parameters.Set("sign_convention", 0);
  EXPECT_THAT(displacement.FatalMessageOf([&] { MECDS0A_init(displacement.component); }),
              HasSubstr("[1..2].\n\nFatal error in MECDS0A instance 1.\n"));
}

TEST(Screw, AVanishingRatioIsReportedWhileLockedAndFatalWhenFree) {
  TestComponent<BoundInstance> screw(WTX02);
  // A magnitude of exactly 1e-10 is still accepted. Just below it, the recording call reports and
  // returns, so that only the later call is fatal.
  WTX02_calc(screw.Begin(), screw.component, -1e-10);
  WTX02_calc(screw.Begin(CallFlag::recording), screw.component, 0.99e-10);
  EXPECT_TRUE(screw.Reported());
  EXPECT_THAT(screw.FatalMessageOf([&] { WTX02_calc(screw.Begin(), screw.component, 0.99e-10); }),
              StartsWith("\n\nWTX02 instance 1\nThe absolute value"));
}

TEST(TemperatureSource, MustBeAboveAbsoluteZero) {
  TestComponent<BoundInstance> source(THTS1);
  // The bound itself is excluded: -273.14 passes and -273.15 is refused.
  THTS1_init(source.component, -273.14);
  EXPECT_THAT(source.FatalMessageOf([&] { THTS1_init(source.component, -273.15); }), HasSubstr("below absolute zero"));
}

}  // namespace
}  // namespace qel
