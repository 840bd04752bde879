// Brisota's set point and its controllers, against closed forms.

#include <algorithm>
#include <cmath>

#include "tests/units/template_fixture.hpp"

namespace test {
namespace {

class Brisota : public TemplateTest {
 protected:
  const host::Unit unit = host::BuiltUnit("Brisota");
};

TEST_F(Brisota, ByDefaultAsksForFullTorqueAtHalfASecond) {
  host::Instance controller(unit);
  controller.Initialize();
  controller.Step(0.499);
  EXPECT_EQ(controller["T_cmd"].Get(), 0);
  controller.Step(0.002);
  EXPECT_EQ(controller["output@signal03"].Get(), 1);
  EXPECT_EQ(controller["v@pid_1"].Get(), 10000);
  EXPECT_EQ(controller["T_cmd"].Get(), 20);
}

// The integral of the position error shows whether the solver has met every stage's end, and not just the steps' ends.
TEST_F(Brisota, FollowsItsProfileWithStageEndsInsideSteps) {
  // Nothing until 0.3 s, then a ramp to 2 in 0.1 s, a jump, and −1 for 0.7 s.
  const auto value = [](double s) { return s < 0.1 ? 20 * std::max(s, 0.0) : -1; };
  const auto area = [](double s) { return s < 0.1 ? 10 * std::pow(std::max(s, 0.0), 2) : 0.2 - s; };
  const std::pair<const char*, double> settings[] = {
      {"start_time@signal03", 0.3},      {"number_of_stages@signal03", 2},    {"stage1_end_value@signal03", 2},
      {"stage1_duration@signal03", 0.1}, {"stage2_start_value@signal03", -1}, {"stage2_end_value@signal03", -1},
      {"stage2_duration@signal03", 0.7}, {"limit_output@pid_1", 1},           {"limit_output@pid_3", 1},
      {"proportional_gain@pid_1", 1},    {"integral_gain@pid_1", 1}};

  for (const bool cyclic : {false, true}) {
    for (const double step : {0.0371, 2.113}) {
      SCOPED_TRACE(testing::Message() << "cyclic " << cyclic << ", step " << step);
      host::Instance controller(unit);
      for (const auto& [name, setting] : settings) controller[name].Set(setting);
      controller["cyclic@signal03"].Set(cyclic ? 2 : 1);
      controller.Initialize();
      while (controller.time() < 10) {
        controller.Step(step);
        const double periods = cyclic ? std::max(std::floor((controller.time() - 0.3) / 0.8), 0.0) : 0;
        const double s = controller.time() - 0.3 - 0.8 * periods;
        ASSERT_NEAR(controller["output@signal03"].Get(), value(s), 1e-9) << controller.time();
        ASSERT_NEAR(controller["ipart@pid_1"].Get(), periods * area(0.8) + area(s), 2e-5) << controller.time();
      }
      EXPECT_EQ(controller.LogText().find("Entering into stage 3") != std::string::npos, !cyclic);
    }
  }
}

// A speed error of 20 gives 10 + 10·t, which meets the limit of 20 after one second. After two the error drops to 4,
// and after three it turns to −10.
TEST_F(Brisota, EachAntiWindupMethodMatchesItsClosedForm) {
  const double backCalculated = 10 + 5 * (1 - std::exp(-2));
  const struct {
    int method;
    double integralAt2, torqueAt3, torqueAt4;
  } cases[] = {{1, 10, 14, 2}, {2, 10, 20, 0}, {3, backCalculated, backCalculated + 4, backCalculated - 8}};

  for (const auto& row : cases) {
    SCOPED_TRACE(row.method);
    host::Instance controller(unit);
    controller["stage1_duration@signal03"].Set(100);
    controller["anti_windup_method@pid_3"].Set(row.method);
    controller["anti_windup_gain@pid_3"].Set(2);
    controller.Initialize();
    const auto torqueAfter = [&](double duration, double error) {
      controller["Speed"].Set(-error);
      for (int i = 0; i < 3; ++i) controller.Step(duration / 3);
      return controller["T_cmd"].Get();
    };

    EXPECT_EQ(torqueAfter(2, 20), 20);
    EXPECT_NEAR(controller["ipart@pid_3"].Get(), row.integralAt2, 2e-4);
    EXPECT_NEAR(torqueAfter(1, 4), row.torqueAt3, 2e-4);
    EXPECT_NEAR(torqueAfter(1, -10), row.torqueAt4, 2e-4);
  }
}

}  // namespace
}  // namespace test
