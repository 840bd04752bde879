/*
 * Checks the arithmetic, limiting and start-up checks of PID001. No integrator runs here: each
 * call is given the integral state by hand, and the integrand it writes back is compared with a
 * value worked out beforehand. The limiting test relies on the component remembering, from one
 * call to the next, whether it is at a limit.
 */
#include "components/pid.hpp"

#include "tests/components/component_fixture.hpp"

namespace qel {
namespace {

struct Pid : TestComponent<PidController> {
  explicit Pid(const Settings& settings) : TestComponent(PID001, settings) {}

  double Output(CallFlag flag, double error, double integral) {
    double proportional = 0;
    return PID001_calc(Begin(flag), component, error, proportional, PidIntegral{integral, integrand});
  }

  double integrand = 0;
};

TEST(Pid, TheOutputIsTheSumOfTheWiredParts) {
  Pid pid({{"limit_output", 1},
           {"proportional_gain", 2},
           {"integral_gain", 3},
           {"derivative_gain", 4},
           {"time_constant", 0.5}});
  double proportional = 0, filterDerivative = 0, derivativePart = 0;
  const double output = PID001_calc(pid.Begin(), pid.component, 1.5, proportional, PidIntegral{10, pid.integrand},
                                    PidDerivativeFilter{1, filterDerivative, derivativePart});
  // The proportional part is 2 * 1.5 = 3, the integral state of 10 is added as it is, and the
  // derivative part is 4 * (1.5 - 1) / 0.5 = 4. Parts that are not wired add nothing, so the last
  // call gives 3.
  EXPECT_EQ(output, 3 + 10 + 4);
  EXPECT_EQ(pid.integrand, 4.5);
  EXPECT_EQ(filterDerivative, 1);
  EXPECT_EQ(PID001_calc(pid.Begin(), pid.component, 1.5, proportional, {}), 3);
}

TEST(Pid, EachAntiWindupMethodLeavesTheLimitInItsOwnWay) {
  const struct {
    int method;
    // Method 3 takes the excess over the limit back from the integrand: 2 * 1 less 0.25 * 4 leaves
    // 1.
    double integrandAtLimit;
    double outputWhenBackInside;  // with the error still pushing outwards
  } cases[] = {{1, 0, 0.5}, {2, 0, 1}, {3, 2 - 0.25 * 4, 0.5}};

  for (const auto& row : cases) {
    for (const double side : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << "method " << row.method << ", side " << side);
      Pid pid({{"anti_windup_method", row.method}, {"integral_gain", 2}, {"anti_windup_gain", 4}});
      PID001_init(pid.component);
      pid.Output(CallFlag::free, 0, 0);
      EXPECT_EQ(pid.Output(CallFlag::recording, side, 0.25 * side), 1.25 * side);
      EXPECT_TRUE(pid.Reported());

      EXPECT_EQ(pid.Output(CallFlag::free, side, 0.25 * side), side);
      EXPECT_EQ(pid.integrand, row.integrandAtLimit * side);

      // The sum is now 0.5, inside the limits. Methods 1 and 3 report this and let go in the free
      // call; method 2 holds the limit until the error turns round in the last call.
      EXPECT_EQ(pid.Output(CallFlag::recording, side, -0.5 * side), side);
      EXPECT_EQ(pid.Reported(), row.method != 2);
      EXPECT_EQ(pid.Output(CallFlag::free, side, -0.5 * side), row.outputWhenBackInside * side);
      EXPECT_EQ(pid.Output(CallFlag::free, -0.5 * side, 0), -0.5 * side);
    }
  }
}

TEST(Pid, InitialisationChecksOnlyWhatTheConfigurationUses) {
  // An empty message means that init has to pass. The limits and the anti-windup method go
  // unchecked when limit_output is 1, and the time constant matters to controller type 3 but not
  // to the default type.
  const std::pair<Settings, std::string> cases[] = {
      {{{"time_constant", 0}}, ""},
      {{{"limit_output", 1}, {"minimum", 5}, {"anti_windup_method", 7}}, ""},
      {{{"controller_type", 4}, {"anti_windup_method", 7}}, ""},
      {{{"controller_type", 3}, {"time_constant", 0}}, "Time constant value (0.000000e+00) must be positive.\n"},
      {{{"minimum", 1}}, "Minimum permitted output value (1.000000e+00) must be lower than maximum"},
      {{{"anti_windup_method", 0}}, "\nanti windup method 1 must be in range [1..3].\n"},
      {{{"controller_type", 5}, {"limit_output", 0}},
       "\ncontroller type must be in range [1..4].\n\nlimit output must be in range [1..2].\n"
       "\nFatal error in PID001 instance 1.\n"},
  };
  for (const auto& [settings, message] : cases) {
    Pid pid(settings);
    if (message.empty()) {
      EXPECT_NO_THROW(PID001_init(pid.component));
    } else {
      EXPECT_THAT(pid.FatalMessageOf([&] { PID001_init(pid.component); }), testing::StartsWith(message));
    }
  }
}

}  // namespace
}  // namespace qel
