// The mass and the rotary load: their checks, and the outputs and states that no unit wires.

#include <cmath>
#include <limits>
#include <numbers>

#include "components/check_value.hpp"
#include "components/mass.hpp"
#include "components/rotary_load.hpp"
#include "tests/components/component_fixture.hpp"

namespace qel {
namespace {

using testing::FieldsAre;
using testing::HasSubstr;

// Until this is called, the tests expect the power outputs to stay 0, even when the same powers
// are being computed for the activities or energies.
void AskForPowers(GlobalSystem& system) {
  system.options.outputOptions = 2;
  system.runFlags.SetInOutput();
}

// Clears the flag of the first evaluation once, in the constructor; a test that wants the start of
// a run sets it again.
struct TestMass : TestComponent<Mass> {
  explicit TestMass(const Settings& settings) : TestComponent(MECMAS21, settings) { system.firstEvaluation = false; }

  void Evaluate(double displacement, double velocity, double force, const MassIntegrals& integrals = {}) {
    // One variable takes all the outputs that no test looks at, so its value means nothing.
    double unread = 0;
    MECMAS21_calc(Begin(), component, 0, force,
                  {velocity,
                   unread,
                   displacement,
                   unread,
                   acceleration,
                   unread,
                   unread,
                   viscousForce,
                   unread,
                   stick,
                   {powers.friction, powers.inertia, powers.spring, powers.weight, powers.damping}},
                  integrals);
  }

  double acceleration = 0, viscousForce = 0, stick = 0;
  MassFlows<double> powers{};
};

// An empty message stands for settings that must be accepted. The first row has bad limits,
// friction and stiffness, but no end stop or friction in use that would read them. Elsewhere the
// faults gather in one message, in the order of the checks, and end the run only then.
TEST(Mass, InitialisationReportsEveryFaultOfWhatTheConfigurationUses) {
  const std::pair<Settings, std::string> cases[] = {
      {{{"lower_limit", 2}, {"viscous_coefficient", -1}, {"lower_stiffness", 0}}, ""},
      {{{"endstop_type", 1}, {"lower_limit", 0}, {"higher_limit", 0}}, ""},
      {{{"endstop_type", 3}, {"use_friction", 2}, {"stiction_force", -1}}, ""},
      {{{"mass", std::numeric_limits<double>::quiet_NaN()}}, ""},
      {{{"mass", 0}, {"use_friction", 2}, {"windage_coefficient", -1}, {"coulomb_force", 1}, {"stribeck_constant", 0}},
       "\nMass must be > 0\nWindage coefficient must be >= 0"
       "\nCoulomb friction force (dynamic) cannot be greater than stiction force (static)"
       "\nStribeck constant must be > 0"},
      {{{"endstop_type", 1}, {"lower_limit", 1}, {"higher_limit", -1}},
       "\nLower displacement limit must be smaller than \nhigher displacement limit"
       "\nInitial mass displacement must be greater \nthan lower displacement limit"},
      {{{"endstop_type", 1}, {"higher_limit", -0.5}},
       "\nInitial mass displacement must be smaller \nthan higher displacement limit"},
      {{{"endstop_type", 2}, {"lower_stiffness", 0}, {"higher_damping_penetration", 0}},
       "\nLower limit stiffness must be > 0\nHigher limit contact damping must be > 0 (see documentation)"},
      {{{"endstop_type", 3}, {"restitution_coefficient", 1.1}, {"velocity_threshold", 0}},
       "\nrestitution coefficient must be in range [0,1]\nvelocity threshold must be > 0"},
      {{{"use_friction", 3}, {"stiction_force", -1}, {"endstop_type", 0}, {"friction_type", 3}},
       "\nuse friction must be in range [1..2].\n\nendstop type must be in range [1..4].\n"
       "\nfriction type must be in range [1..2].\n"},
  };
  for (const auto& [settings, message] : cases) {
    TestMass mass(settings);
    if (message.empty()) {
      EXPECT_NO_THROW(MECMAS21_init(mass.component, 0));
    } else {
      // The closing lines are the same for every row, so the table holds just the faults.
      EXPECT_EQ(mass.FatalMessageOf([&] { MECMAS21_init(mass.component, 0); }),
                message + "\nFatal error in MECMAS21 instance 1.\nTerminating the program.\n");
    }
  }
}

// The drag is the viscous 5·2 = 10 N on the default mass of 100 kg, hence -0.1; with the Coulomb
// force it would be -0.17. The output of the viscous force stays 0 all the same.
TEST(Mass, WithFrictionOffOnlyTheClassicalModelStillDrags) {
  for (const auto& [type, acceleration] : {std::pair{1, -0.1}, {2, 0.0}}) {
    TestMass mass({{"friction_type", type}, {"viscous_coefficient", 5}, {"coulomb_force", 7}});
    mass.Evaluate(0, 2, 0);
    EXPECT_EQ(mass.acceleration, acceleration);
    EXPECT_EQ(mass.viscousForce, 0);
  }
}

// Runs both friction models in both directions with every kind of power present. The applied force
// keeps its sign, so on the negative side it works against the motion and the balance is tested
// with negative power too.
TEST(Mass, ThePowersBalanceThatOfTheForce) {
  for (const int frictionType : {1, 2}) {
    for (const double side : {1.0, -1.0}) {
      TestMass mass({{"use_friction", 2},
                     {"friction_type", frictionType},
                     {"stiction_force", 30},
                     {"coulomb_force", 20},
                     {"viscous_coefficient", 5},
                     {"windage_coefficient", 3},
                     {"inclination", 30},
                     {"endstop_type", 2},
                     {"lower_stiffness", 2},
                     {"higher_stiffness", 2}});
      MECMAS21_init(mass.component, 0, true);
      EXPECT_EQ(mass.printed.errors, "");
      mass.system.firstEvaluation = true;
      // The limits are at -1 and 1 by default, so this is 0.01 inside the elastic stop of either
      // side.
      const double x = 1.01 * side, v = 2 * side, force = 400;

      MassFlows<double> activity{};
      // Asks for the activity rates while the power outputs are off. The rates must be right
      // without them, and are compared below with the powers of a second, equal evaluation.
      mass.Evaluate(x, v, force, {.activityRates = &activity});
      EXPECT_THAT(mass.powers, FieldsAre(0, 0, 0, 0, 0));
      AskForPowers(mass.system);
      mass.Evaluate(x, v, force);

      const auto [friction, inertia, spring, weight, damping] = mass.powers;
      // Coulomb 20, viscous 5·2 = 10 and windage 3·2² = 12 make 42 N, times a speed of 2. Friction
      // opposes the motion, so the power is positive on both sides.
      EXPECT_EQ(friction, (20 + 10 + 12) * 2);
      EXPECT_NEAR(spring, 2000 * 0.01 * 2, 1e-9);
      // 100 kg on a slope of 30 degrees is pulled by 100·9.80665·0.5 N. The force does not turn
      // with the velocity, so this power does change its sign.
      EXPECT_NEAR(weight, 490.3325 * v, 1e-9);
      EXPECT_NEAR(force * v + weight, friction + inertia + spring + damping, 1e-9);
      // The rates differ from the outputs in two places: inertia has the opposite sign, and weight
      // counts by its size whatever the direction.
      EXPECT_THAT(activity, FieldsAre(friction, -inertia, spring, std::abs(weight), damping));
    }
  }
}

// The default 100 kg arrive with a speed of 2, which is 200 J. The ideal stop keeps none of it. A
// restitution of 0.25 leaves a speed of 0.5 and so 12.5 J, and the other 187.5 J go to damping.
TEST(Mass, ARigidImpactMovesTheLostEnergyOnce) {
  const struct {
    int endStop;
    const char* name;
    double keptEnergy;
    double dampingPowers[3];
  } cases[] = {{1, "ideal", 0, {600, 600, 0}}, {3, "restitution", 12.5, {900, 450, 0}}};

  for (const auto& row : cases) {
    TestMass mass({{"endstop_type", row.endStop}, {"restitution_coefficient", 0.25}});
    MECMAS21_init(mass.component, 0, true);
    EXPECT_THAT(mass.printed.errors, HasSubstr(std::string("cannot be computed when using ") + row.name + " endstop"));

    // The second round shows that leaving the stop makes the model ready for another impact. It
    // starts with fresh energies, or the first transfer would be counted in it.
    for (int impact = 0; impact < 2; ++impact) {
      MassFlows<double> energies{0, 200, 0, 0, 0}, rates{};
      const MassIntegrals integrals{.energies = MassIntegrals::Energies{energies, rates}};
      // Still short of the stop: all the power of the force, 300·2, goes into the motion.
      mass.Evaluate(0.9, 2, 300, integrals);
      EXPECT_EQ(rates.inertia, 600);
      for (int i = 0; i < 3; ++i) {
        // Just the first of the three evaluations brings the impact speed; the others repeat the
        // contact at rest. The energies must be the same after each, so the loss is moved once and
        // not at every evaluation.
        mass.Evaluate(1, i == 0 ? 2 : 0, 300, integrals);
        EXPECT_EQ(rates.damping, row.dampingPowers[i]);
        EXPECT_EQ(mass.stick, row.endStop == 1);
        EXPECT_THAT(energies, FieldsAre(0, row.keptEnergy, 0, 0, 200 - row.keptEnergy));
      }
    }
  }
}

// Unlike TestMass, it leaves the first evaluation of a run to be the first, and clears the flag
// after it.
struct TestLoad : TestComponent<RotaryLoad> {
  explicit TestLoad(const Settings& settings) : TestComponent(RL04, settings) {}

  void Evaluate(CallFlag flag, double angle, double speed = 0, const RotaryLoadIntegrals& integrals = {}) {
    double unread = 0;
    RL04_calc(Begin(flag), component, 5, 2,
              {speed, unread, angle, unread, unread, wrapped, cycles, viscousTorque, {powers.friction, powers.inertia}},
              integrals);
    system.firstEvaluation = false;
  }

  double wrapped = 0, cycles = 0, viscousTorque = 0;
  RotaryLoadFlows<double> powers{};
};

// The checks stop at the first fault, so in the first row the negative Coulomb torque is never
// mentioned. The value shown is the one checked, such as the difference 1 - 2 = -1. The last row
// fails at the upper end of the range, with the same text as for a negative value.
TEST(RotaryLoad, TheFirstFailedCheckEndsTheRun) {
  const std::pair<Settings, std::string> cases[] = {
      {{{"inertia", 0}, {"coulomb_torque", -1}}, "Mass must be +ve\nValue is 0"},
      {{{"coulomb_torque", 2}, {"stiction_torque", 1}}, "Stiction - Coulomb friction can't be -ve\nValue is -1"},
      {{{"viscous_coefficient", 2e30}}, "Viscous friction coefficient can't be -ve\nValue is 2e+30"},
  };
  for (const auto& [settings, message] : cases) {
    TestLoad load(settings);
    EXPECT_EQ(load.FatalMessageOf([&] { RL04_init(load.component); }),
              "\nSubmodel RL04 instance 1\n" + message + "\n\nTerminating program\n\n");
  }

  TestLoad load({{"inertia", 1e-30}, {"coulomb_torque", std::numeric_limits<double>::quiet_NaN()}});
  EXPECT_NO_THROW(RL04_init(load.component));
  // With false as its last argument a failed check prints its remark and returns, and the lines
  // about terminating are left out.
  checkvalue(2, 0, 1, load.component, "a mere remark", false);
  EXPECT_EQ(load.printed.errors, "\nSubmodel RL04 instance 1\na mere remark\nValue is 2\n\n");
}

// With the offset of 10, an input of 760 is an angle of 750. Option 1 leaves that alone, option 2
// takes off two turns of 360, and option 3 one span of 720.
TEST(RotaryLoad, WrapsItsAngleOnlyInAFreeEvaluation) {
  const struct {
    int option;
    double wrapped, cycles;
  } cases[] = {{1, 750, 0}, {2, 30, 2}, {3, 30, 1}};

  for (const auto& row : cases) {
    TestLoad load({{"modulo_option", row.option}, {"angle_offset", 10}});
    RL04_init(load.component);
    load.Evaluate(CallFlag::free, 20);
    // A locked evaluation keeps the angle unwrapped, and reports if a wrap is due.
    load.Evaluate(CallFlag::recording, 760);
    EXPECT_NEAR(load.wrapped, 750, 1e-9);
    EXPECT_EQ(load.Reported(), row.option != 1);
    load.Evaluate(CallFlag::free, 760);
    EXPECT_NEAR(load.wrapped, row.wrapped, 1e-9);
    EXPECT_EQ(load.cycles, row.cycles * 0.9999999999999994);

    // Neighbouring doubles are much more than a turn apart here, so no exact remainder can be
    // expected, only that it stays within the span.
    load.Evaluate(CallFlag::free, 1e300);
    EXPECT_LE(load.wrapped, row.option == 1 ? 1.1e300 : 720);
    // An infinite angle has no remainder; it must come back as it is, and the evaluation must end.
    load.Evaluate(CallFlag::free, HUGE_VAL);
    EXPECT_EQ(load.wrapped, HUGE_VAL);
  }
}

// 60 rev/min are 2π rad/s. The viscous torque is taken per rev/min, 0.1·60 = 6, and with the
// Coulomb torque of 1 makes 7; the powers are per rad/s. Of the outer torques 5 - 2 = 3 remains,
// so the load slows down and its inertia gives power back.
TEST(RotaryLoad, ThePowersBalanceThatOfTheTorques) {
  TestLoad load({{"viscous_coefficient", 0.1}, {"coulomb_torque", 1}, {"stiction_torque", 1}});
  RL04_init(load.component);
  RotaryLoadFlows<double> activity{}, energy{};
  load.Evaluate(CallFlag::free, 0, 60, {&activity, &energy});
  EXPECT_THAT(load.powers, FieldsAre(0, 0));
  AskForPowers(load.system);
  load.Evaluate(CallFlag::free, 0, 60);

  const double speed = 2 * std::numbers::pi;
  EXPECT_NEAR(load.viscousTorque, 6, 1e-12);
  EXPECT_NEAR(load.powers.friction, 7 * speed, 1e-12);
  EXPECT_NEAR(load.powers.inertia, (5 - 2 - 7) * speed, 1e-12);
  // The energy rates have the signs of the outputs, while the activity of the inertia has the
  // opposite one.
  EXPECT_THAT(energy, FieldsAre(load.powers.friction, load.powers.inertia));
  EXPECT_THAT(activity, FieldsAre(load.powers.friction, -load.powers.inertia));
}

}  // namespace
}  // namespace qel
