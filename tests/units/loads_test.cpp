// The two loads, Ulvenor and Hollind, against closed forms and an integration of their own equations.

#include <array>
#include <cmath>
#include <iomanip>
#include <numbers>
#include <vector>

#include "tests/units/template_fixture.hpp"

namespace test {
namespace {

using std::numbers::pi;
using Settings = std::vector<std::pair<std::string, double>>;

// Of one component.
void SetParameters(host::Instance& instance, const std::string& alias, const Settings& settings) {
  // Variable names are a bare parameter name followed by the component's alias, which carries its
  // own @, so "mass" becomes "mass@mass_friction_endstops_1". Settings are applied in order, and
  // of two with the same name the later one wins.
  for (const auto& [name, value] : settings) instance[name + alias].Set(value);
}

// The duration is cut into equal steps, so events mostly fall inside a step: with 1.2 s in 7
// steps, a mass that stops at 1 s does so in the sixth, between 0.857 s and 1.029 s.
void Advance(host::Instance& instance, double duration, int steps = 7) {
  for (int i = 0; i < steps; ++i) instance.Step(duration / steps);
}

class Ulvenor : public TemplateTest {
 protected:
  const host::Unit unit = host::BuiltUnit("Ulvenor");
  const std::string mass = "@mass_friction_endstops_1";
};

// A constant force in newtons, held for a duration in seconds.
struct Push {
  double force;
  double duration;
};

// The pushes follow one another in a single run, without a reset between them, and must not be
// empty, as the first also sets the force for initialization. The displacement is that of the mass
// in metres at the end of the last push.
struct Journey {
  std::string name;
  Settings settings;
  std::vector<Push> pushes;
  double displacement;
  bool endsAtRest = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Journey. Its output also becomes the suffix of the test's name, hence names must be unique and
// made of letters, digits and underscores.
void PrintTo(const Journey& journey, std::ostream* stream) { *stream << journey.name; }

// The friction settings go behind the caller's, so they would override any of the same name.
Settings DryFrictionAnd(Settings settings) {
  settings.insert(
      settings.end(),
      {{"use_friction", 2}, {"coulomb_force", 200}, {"stiction_force", 300}, {"stick_velocity_threshold", 1e-5}});
  return settings;
}

// The mass is 100 kg.
std::vector<Journey> Journeys() {
  // The elastic stop has ω = 10/s and ζ = 0.1, and holds the mass for half a damped period.
  const double contactTime = pi / std::sqrt(99);
  // Stiffness is per millimetre: 10 N/mm is 10,000 N/m, which over 100 kg gives ω² = 100. Damping
  // of 0.2 N/(mm/s) is 200 N/(m/s), and 200 / (2 · 100 · 10) gives ζ = 0.1. The tiny penetration
  // lets the damping act in full almost from first contact, as the closed form assumes.
  const Settings elastic = {{"endstop_type", 2},
                            {"lower_limit", -0.25},
                            {"lower_stiffness", 10},
                            {"lower_damping", 0.2},
                            {"lower_damping_penetration", 1e-6},
                            {"initial_v1", -1}};
  // Under 100 N against 200 N of friction, the mass slows from 1 m/s at 1 m/s² and stops after 1 s
  // at 0.5 m. A push of exactly 300 N must not move it. With 300.1 N it leaves at (300.1 − 200) /
  // 100 = 1.001 m/s², which adds 0.5005 m in 1 s.
  const Settings classical = DryFrictionAnd({{"initial_v1", 1}});
  // The same motion with the other friction model, which is expected to hold at 300.2 N and to let
  // go at 300.4 N.
  const Settings karnopp = DryFrictionAnd({{"initial_v1", 1}, {"friction_type", 2}});

  // ClassicalReverses slows at 6 m/s², turns after 1/6 s at 1/12 m, then goes back at 2 m/s² for
  // 5/6 s, which is 25/36 m. ElasticStop meets the stop after 0.25 s and leaves it slowed by
  // exp(−ζωt), with 0.75 s less the contact time to travel. Rebound relies on a default
  // restitution of 0.65. In BouncesDieOut the mass hits at 0.5 s with 1 m/s, and the bounces of
  // 0.5, 0.25, 0.125 s and so on add up to 1 s, so it rests before 1.6 s.
  return {
      {"Free", {}, {{200, 1}}, 1},
      {"Incline", {{"inclination", 30}}, {{0, 1}}, 9.80665 / 4},
      {"Viscous", {{"use_friction", 2}, {"viscous_coefficient", 200}}, {{100, 1}}, 0.25 * (1 + std::exp(-2))},
      {"Windage",
       {{"use_friction", 2}, {"friction_type", 2}, {"windage_coefficient", 100}},
       {{-100, 1}},
       -std::log(std::cosh(1))},
      {"ClassicalSticks", classical, {{100, 1.2}, {-300, 0.2}}, 0.5, true},
      {"ClassicalBreaksAway", classical, {{100, 1.2}, {300.1, 1}}, 0.5 + 0.5005},
      {"ClassicalReverses", classical, {{-400, 1}}, 1.0 / 12 - 25.0 / 36},
      {"KarnoppSticks", karnopp, {{100, 1.2}, {300.2, 0.2}}, 0.5, true},
      {"KarnoppBreaksAway", karnopp, {{100, 1.2}, {-300.4, 1}}, 0.5 - 0.502},
      // v = ln((1 + exp(20 t)) / 2) / 10
      {"Stribeck",
       DryFrictionAnd({{"friction_type", 2}, {"stribeck_effect", 2}, {"stribeck_constant", 0.3}}),
       {{400, 1}},
       1 - std::log(2) / 10 + pi * pi / 2400},
      {"IdealStopHolds", {{"endstop_type", 1}, {"higher_limit", 0.25}}, {{200, 0.8}}, 0.25, true},
      {"IdealStopLetsGo", {{"endstop_type", 1}, {"lower_limit", -0.25}}, {{-200, 0.8}, {200, 0.6}}, -0.25 + 0.36},
      {"ElasticStop", elastic, {{0, 1}}, -0.25 + std::exp(-contactTime) * (0.75 - contactTime)},
      {"Rebound", {{"endstop_type", 3}, {"higher_limit", 0.25}, {"initial_v1", 1}}, {{0, 1}}, 0.25 - 0.65 * 0.75},
      {"BouncesDieOut",
       {{"endstop_type", 3}, {"higher_limit", 0.25}, {"restitution_coefficient", 0.5}, {"velocity_threshold", 1e-3}},
       {{200, 1.6}},
       0.25,
       true},
  };
}

class UlvenorJourney : public Ulvenor, public testing::WithParamInterface<Journey> {};

TEST_P(UlvenorJourney, EndsWhereItsClosedFormDoesWithBothSolvers) {
  const Journey& journey = GetParam();
  // Without the fixedStep flag, dynamic means the variable-step solver.
  for (const int runType : {dynamic | fixedStep, dynamic}) {
    SCOPED_TRACE(runType == dynamic ? "variable step" : "fixed step");
    host::Instance load(unit);
    load["run_type@solver"].Set(runType);
    SetParameters(load, mass, journey.settings);
    // The first force is already present at initialization, so the solver starts from consistent
    // forces and not from a jump.
    load["F_INPUT"].Set(journey.pushes.front().force);
    load.Initialize();
    for (const auto [force, duration] : journey.pushes) {
      load["F_INPUT"].Set(force);
      Advance(load, duration);
    }
    EXPECT_NEAR(load["X_AFTER_LOAD"].Get(), journey.displacement, 2e-5);
    // The two outputs show one position with opposite signs, so they must agree to the last bit.
    EXPECT_EQ(load["X_OUTPUT"].Get(), -load["X_AFTER_LOAD"].Get());
    // This works both ways: a mass at rest must have a speed of exactly zero, not merely a small
    // one, and one that should be moving must not have stuck.
    EXPECT_EQ(load["V_OUTPUT"].Get() == 0, journey.endsAtRest);
  }
}

INSTANTIATE_TEST_SUITE_P(All, UlvenorJourney, testing::ValuesIn(Journeys()), testing::PrintToStringParamName());

TEST_F(Ulvenor, DirectionalDerivativesAreTheAnalyticMatrices) {
  // Pressed 1 cm into a stop of 2000 N/m whose damping of 300 N/(m/s) is fully built up.
  host::Instance load(unit);
  SetParameters(load, mass,
                {{"use_friction", 2},
                 {"viscous_coefficient", 50},
                 {"windage_coefficient", 10},
                 {"endstop_type", 2},
                 {"higher_stiffness", 2},
                 {"higher_damping", 0.3},
                 {"initial_x1", 1.01},
                 {"initial_v1", 2}});
  // This gain scales X_AFTER_LOAD alone, so its row has 100 where X_OUTPUT keeps −1.
  load["gain@displacementsensor2"].Set(100);
  load.Initialize();

  // The order is that of the columns in the rows below. In the first row, at 2 m/s, viscous
  // friction gives 50, windage 2 · 10 · 2 = 40 and the stop's damping 300, so the entry is −390 /
  // 100 = −3.9. The stiffness gives −2000 / 100 = −20.
  const std::string knowns[] = {"v1" + mass, "x1" + mass, "F_INPUT"};
  const std::pair<std::string, std::array<double, 3>> rows[] = {
      {"der(v1" + mass + ")", {-(50 + 2 * 10 * 2 + 300) / 100., -20, 0.01}},
      {"der(x1" + mass + ")", {1, 0, 0}},
      {"X_OUTPUT", {0, -1, 0}},
      {"V_OUTPUT", {-1, 0, 0}},
      {"X_AFTER_LOAD", {0, 100, 0}},
  };
  for (const auto& [unknown, row] : rows) {
    for (int i = 0; i < 3; ++i) {
      // The tolerance is relative, so where a zero is expected it is zero as well, and the
      // derivative must vanish exactly.
      EXPECT_NEAR(load.PartialDerivative(load[unknown], load[knowns[i]]), row[i], 1e-5 * std::abs(row[i]))
          << unknown << " by " << knowns[i];
    }
  }
}

// Initialization alone has to find the equilibrium, as no step is taken. X_OUTPUT has the opposite
// sign to the position, so the stop at +1 m reads −1. The elastic stop yields by 60 N / 1e9 N/m =
// 6e-8 m, which the tolerance of 1e-9 can still tell from a rigid one.
TEST_F(Ulvenor, AStabilisingRunEndsAtTheStopThatTheForcePushesItTo) {
  for (const int stopType : {1, 2, 3}) {
    for (const double velocity : {0.0, -3.7}) {  // the second meets the other stop first
      host::Instance load(unit);
      load["run_type@solver"].Set(stabilizing);
      SetParameters(load, mass, {{"endstop_type", stopType}, {"initial_v1", velocity}});
      load["F_INPUT"].Set(60);
      load.Initialize();
      EXPECT_NEAR(load["X_OUTPUT"].Get(), stopType == 2 ? -1 - 60 / 1e9 : -1, 1e-9) << stopType << " " << velocity;
      EXPECT_THAT(load.log(), testing::IsEmpty());
    }
  }
}

// The instances are stepped in turn, so state shared between them would show. One accelerates at
// 200 / 100 = 2 m/s² and covers 0.01 m in 0.1 s; the other, at 200 / 50 = 4 m/s², covers 0.02 m,
// which its sensor turns into 2 · (0.02 − 0.1).
TEST_F(Ulvenor, InstancesAreIndependent) {
  host::Instance pushed(unit), pulled(unit);
  pushed["F_INPUT"].Set(200);
  pulled["fzero@zeroforcesource"].Set(200);
  pulled["mass" + mass].Set(50);
  SetParameters(pulled, "@displacementsensor2", {{"sign_convention", 1}, {"offset", 0.1}, {"gain", 2}});
  pushed.Initialize();
  pulled.Initialize();
  for (int i = 0; i < 10; ++i) {
    pushed.Step(0.01);
    pulled.Step(0.01);
  }
  EXPECT_NEAR(pushed["X_AFTER_LOAD"].Get(), 0.01, 1e-6);
  EXPECT_NEAR(pulled["X_AFTER_LOAD"].Get(), 2 * (0.02 - 0.1), 1e-6);
}

// The huge mass stays put, 0.5 m inside the stop at 1 m. A stiffness of 4 N/mm set during the run
// then gives 4 · 500 = 2000 N; a value converted twice, or not taken up, would give another force.
TEST_F(Ulvenor, ParametersStayInTheUnitsThatTheyAreGivenIn) {
  host::Instance load(unit);
  SetParameters(load, mass, {{"endstop_type", 2}, {"mass", 1e15}, {"higher_stiffness", 2}, {"initial_x1", 1.5}});
  load.Initialize();
  EXPECT_EQ(load["higher_stiffness" + mass].Get(), 2);
  load["higher_stiffness" + mass].Set(4);
  load.Step(1e-5);
  EXPECT_NEAR(load["Fmax" + mass].Get(), 2000, 1e-6);
}

class Hollind : public TemplateTest {
 protected:
  host::Instance load{host::BuiltUnit("Hollind")};
  const std::string shaft = "@rotaryload2ports_2";
};

// The default load in SI units, by the classical Runge-Kutta method with steps well below its time constant.
struct ReferenceArm {
  // The inertia is 1, and the friction of 800 per rev/min becomes 800 · 30/π ≈ 7639 per rad/s, a
  // time constant of about 0.13 ms. The step of 0.02 ms is a sixth of that, well inside the
  // method's stability limit. Durations should be multiples of the step.
  void Advance(double torque, double force, double duration) {
    const auto accel = [&](double w, double a) { return torque - force * 0.05 * std::cos(a) - 800 * 30 / pi * w; };
    const double h = 2e-5;
    // Rounding keeps a quotient that falls just short of a whole number, as 1e-4 / 2e-5 might,
    // from losing a step.
    for (long step = std::lround(duration / h); step > 0; --step) {
      const double w1 = speed, k1 = accel(w1, angle);
      const double w2 = speed + h / 2 * k1, k2 = accel(w2, angle + h / 2 * w1);
      const double w3 = speed + h / 2 * k2, k3 = accel(w3, angle + h / 2 * w2);
      const double w4 = speed + h * k3, k4 = accel(w4, angle + h * w3);
      speed += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
      // Uses the stage speeds w1 to w4, not the speed that was updated just above.
      angle += h / 6 * (w1 + 2 * w2 + 2 * w3 + w4);
    }
  }

  double speed = 0;
  double angle = 0;
};

// Both models carry their state from row to row, so an early error would persist. The short rows
// catch the transient of about 0.13 ms, the long ones the slow creep after it.
TEST_F(Hollind, MatchesAnIndependentIntegration) {
  ReferenceArm reference;
  load.Initialize();
  const std::array<double, 3> steps[] = {{0, 6e4, 2e-4}, {0, 6e4, 1},    {0, 6e4, 1},
                                         {4e3, 0, 1e-4}, {4e3, -9e4, 2}, {-500, 2e4, 0.5}};
  for (const auto& [torque, force, duration] : steps) {
    load["T_load"].Set(torque);
    load["F_shaft"].Set(force);
    load.Step(duration);
    reference.Advance(torque, force, duration);
    EXPECT_NEAR(load["x_shaft"].Get(), 0.05 * std::sin(reference.angle), 1e-6) << load.time();
    EXPECT_NEAR(load["v_shaft"].Get(), 0.05 * reference.speed * std::cos(reference.angle), 1e-6) << load.time();
  }
}

TEST_F(Hollind, IsStiffEnoughForTheSolverToSwitchToBdf) {
  host::Instance logged(host::BuiltUnit("Hollind"), {.logging = true});
  logged["statistics@solver"].Set(1);
  logged["F_shaft"].Set(6e4);
  logged.Initialize();
  // Two seconds are some 15,000 time constants of the friction, so a method bound by stability
  // would need a great many steps. The pattern below accepts at most three digits.
  logged.Step(2);
  logged.Terminate();
  // The Adams methods alone would need ten thousand.
  EXPECT_THAT(logged.LogText(), testing::ContainsRegex("Total number of successful steps +[0-9]{2,3}\n"));
  EXPECT_THAT(logged.LogText(), testing::HasSubstr("Number of BDF steps"));
}

TEST_F(Hollind, SticksAtExactlyZeroSpeedAndBreaksAway) {
  SetParameters(load, shaft,
                {{"viscous_coefficient", 0},
                 {"coulomb_torque", 2},
                 {"stiction_torque", 3},
                 {"modulo_option", 2},
                 {"initial_w", 60}});
  load.Initialize();

  // From 2π rad/s at −2 rad/s², it stops after π s and π² rad.
  Advance(load, 4);
  // The torque equals the stiction torque, which must still hold the shaft.
  load["T_load"].Set(-3);
  Advance(load, 1);
  EXPECT_EQ(load["w" + shaft].Get(), 0);
  EXPECT_EQ(load["v_shaft"].Get(), 0);
  EXPECT_NEAR(load["x_shaft"].Get(), 0.05 * std::sin(pi * pi), 1e-6);
  // The angle of π² rad is 180π ≈ 565.5 degrees, one full turn and 205.5 degrees.
  EXPECT_NEAR(load["thetamodulo" + shaft].Get(), 180 * pi - 360, 1e-3);

  load["T_load"].Set(-4);
  Advance(load, 2);
  // Beyond stiction, the net torque is −4 + 2 = −2, so after 2 s the speed is −4 rad/s and the
  // angle has gone back by 4 rad. That leaves 5.87 rad, less than a turn, hence the cycle count of
  // zero.
  EXPECT_NEAR(load["w" + shaft].Get(), -4 * 30 / pi, 1e-4);
  EXPECT_NEAR(load["x_shaft"].Get(), 0.05 * std::sin(pi * pi - 4), 1e-6);
  EXPECT_EQ(load["thetancycle" + shaft].Get(), 0);
}

// The instances of one library share their parameters.
TEST_F(Hollind, ASecondRunSeesTheSameParameters) {
  // The steady speed is 800 / 400 = 2 rev/min, reached well within 0.1 s. The second instance
  // never sets the coefficient, so it gets there only by seeing the value that the first one set.
  const auto expectSteadySpeed = [&](host::Instance& run) {
    run["T_load"].Set(800);
    run.Initialize();
    run.Step(0.1);
    EXPECT_NEAR(run["w" + shaft].Get(), 2, 1e-6);
    EXPECT_EQ(run["viscous_coefficient" + shaft].Get(), 400);
    run.Terminate();
  };
  load["viscous_coefficient" + shaft].Set(400);
  expectSteadySpeed(load);
  EXPECT_EQ(load["initial_theta" + shaft].Get(), 0) << "the state behind it has gone with the run";

  host::Instance second(load.unit());
  expectSteadySpeed(second);
}

// Every real of the unit after each of 40 steps of a run with each parameter at its start, under a constant torque.
std::vector<double> CleanRun(const host::Unit& unit, bool fixedSteps) {
  // Since parameters outlive an instance, every real and integer one is put back to its start
  // value; otherwise the result would depend on earlier runs.
  host::Instance run(unit);
  std::vector<fmi2ValueReference> reals;
  for (const host::XmlElement& variable : unit.description().List("ModelVariables")) {
    const auto reference = static_cast<fmi2ValueReference>(std::stoul(variable.Attribute("valueReference")));
    const host::XmlElement* real = variable.Child("Real");
    const host::XmlElement* integer = variable.Child("Integer");
    if (variable.Attribute("causality") == "parameter") {
      if (real != nullptr) run.Real(reference).Set(std::stod(real->Attribute("start")));
      if (integer != nullptr) run.Integer(reference).Set(std::stod(integer->Attribute("start")));
    }
    if (real != nullptr) reals.push_back(reference);
  }
  // Has to follow the loop, which would put any parameter set here back to its start.
  if (fixedSteps) UseFixedStep(run, 1e-5);
  run["T_load"].Set(1);
  run.Initialize();
  std::vector<double> values;
  for (int step = 0; step < 40; ++step) {
    run.Step(1e-4);
    for (const fmi2ValueReference reference : reals) values.push_back(run.Real(reference).Get());
  }
  return values;
}

// A run that ends in fmi2Fatal leaves nothing behind that the next run of the library would see, with either solver.
TEST_F(Hollind, ACleanRunAfterOneOfTooManyRestartsEqualsTheFirst) {
  // Both references are taken before the library has seen the failing run, in the order in which
  // the bool indexes them below.
  const std::vector<double> first[] = {CleanRun(load.unit(), false), CleanRun(load.unit(), true)};
  {
    host::Instance chattering(load.unit());
    chattering.Initialize();
    // These extreme values arrive after initialization, so it is the step that meets them.
    chattering["modulo_option" + shaft].Set(-1);
    chattering["initial_w" + shaft].Set(-3.67e17);
    EXPECT_EQ(TryStep(chattering, 0, 7.7e-4), fmi2Fatal);
    EXPECT_THAT(chattering.LogText(), testing::HasSubstr("There have been 20 consecutive restarts"));
    chattering.Terminate();
  }
  for (const bool fixedSteps : {false, true}) {
    const std::vector<double>& expected = first[fixedSteps];
    const std::vector<double> again = CleanRun(load.unit(), fixedSteps);
    ASSERT_EQ(again.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Equality is exact, because the same calls from the same state must give the same bits.
      // Seventeen digits are enough to tell any two doubles apart, and the first difference ends
      // the test.
      ASSERT_EQ(again[i], expected[i]) << std::setprecision(17) << (fixedSteps ? "fixed steps" : "variable steps")
                                       << ", value " << i << " of " << expected.size() << ": " << again[i]
                                       << " instead of " << expected[i];
    }
  }
}

}  // namespace
}  // namespace test
