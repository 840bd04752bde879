// PID001, a controller in parallel form with optional output limits and three ways to stop its integral winding up:
//
//   output = kp·e + ∫ki·e dt + kd·s/(1 + T·s)·e
//
// It computes the parts that its model wires, whatever its controller type names.
#pragma once

#include <optional>

#include "runtime/core/limits.hpp"
#include "runtime/model/component.hpp"

namespace qel {

inline constexpr Parameter pidParameters[] = {
    {ParamType::real, "proportional_gain", "proportional gain", "", "1"},
    {ParamType::real, "integral_gain", "integral gain", "", "0"},
    {ParamType::real, "derivative_gain", "derivative gain", "", "0"},
    {ParamType::real, "time_constant", "derivative time constant", "s", "0.001"},
    {ParamType::real, "minimum", "minimum permitted output value", "", "-1"},
    {ParamType::real, "maximum", "maximum permitted output value", "", "1"},
    {ParamType::real, "anti_windup_gain", "anti-windup gain", "", "0"},
    {ParamType::integer, "controller_type", "controller type (1 PID, 2 PI, 3 PD, 4 P)", "", "2"},
    {ParamType::integer, "limit_output", "limit output (1 no, 2 yes)", "", "2"},
    {ParamType::integer, "anti_windup_method",
     "anti windup method (1 stop integrating, 2 also hold the limit until the error changes sign, 3 back-calculate)",
     "", "1"},
};
constexpr ComponentType PID001{"PID001", pidParameters};

struct PidController : Component<pidParameters> {
  enum AntiWindup : int { stop = 1, stopAndHold = 2, backCalculate = 3 };
  // The signs matter less than the distinction between undecided and between: the first means that
  // no evaluation has yet chosen a state, the second that the output was found inside its limits.
  enum Saturation : int { undecided = -2, atMinimum = -1, between = 0, atMaximum = 1 };

  using Component::Component;

  double proportionalGain() const { return Real("proportional_gain"); }
  double integralGain() const { return Real("integral_gain"); }
  double derivativeGain() const { return Real("derivative_gain"); }
  double timeConstant() const { return Real("time_constant"); }
  double minimum() const { return Real("minimum"); }
  double maximum() const { return Real("maximum"); }
  double antiWindupGain() const { return Real("anti_windup_gain"); }
  int controllerType() const { return Integer("controller_type"); }
  int limitOutput() const { return Integer("limit_output"); }
  int antiWindupMethod() const { return Integer("anti_windup_method"); }

  bool IsLimited() const { return limitOutput() == 2; }
  // Types 1 and 2 are the ones with an integral part, so this test depends on the numbering of the
  // controller types. PD and P can still be limited, but have nothing to wind up.
  bool HasAntiWindup() const { return IsLimited() && controllerType() <= 2; }

  // Carried from one evaluation to the next and shared by all the limiting methods. PID001_init
  // sets it to undecided, so that a run does not start from the state in which the last one ended.
  int saturation = between;
};

// The state is the integral of ki·e with the gain included, so a change of the gain during a run
// affects what is added from then on and makes no step in the output.
struct PidIntegral {
  double state;
  double& derivative;
};

// The state is the error after a first-order lag, and its rate of change serves as the filtered
// derivative of the error. With error 1, state 0.9, time constant 0.001 s and derivative gain
// 0.01, the rate is 100 and the derivative part is 1.
struct PidDerivativeFilter {
  double state;
  double& derivative;
  double& derivativePart;
};

void PID001_init(PidController& pid);

// Limits the output by the second or third method, and corrects the integral's derivative.
double LimitWithHold(const Evaluation& evaluation, PidController& pid, double error, double output, double& integrand);
double LimitWithBackCalculation(const Evaluation& evaluation, PidController& pid, double output, double& integrand);

// The output.
inline double PID001_calc(const Evaluation& evaluation, PidController& pid, double error, double& proportionalPart,
                          std::optional<PidIntegral> integral, std::optional<PidDerivativeFilter> filter = {}) {
  // The parts are stored before limiting, so they need not add up to the output that is returned.
  double output = proportionalPart = pid.proportionalGain() * error;
  double integrand = pid.integralGain() * error;
  if (integral) output += integral->state;
  if (filter) {
    filter->derivative = (error - filter->state) / pid.timeConstant();
    filter->derivativePart = pid.derivativeGain() * filter->derivative;
    output += filter->derivativePart;
  }

  if (pid.IsLimited()) {
    const int method = pid.antiWindupMethod();
    // PD and P controllers take this branch whatever their anti-windup method says, because they
    // have no integral to correct.
    if (!pid.HasAntiWindup() || method == PidController::stop) {
      output = dlimit(evaluation.discontinuity(), output, pid.minimum(), pid.maximum(), pid.saturation);
      // The integral's state stands still while the output is limited, so it is the other parts
      // that must bring the output back inside. This has to follow dlimit, which is handed the
      // saturation state.
      if (pid.HasAntiWindup() && pid.saturation != PidController::between) integrand = 0;
    } else if (method == PidController::stopAndHold) {
      output = LimitWithHold(evaluation, pid, error, output, integrand);
    } else if (method == PidController::backCalculate) {
      output = LimitWithBackCalculation(evaluation, pid, output, integrand);
    }
  }
  // Stored last, because the limiting above may have zeroed or corrected the integrand. Without a
  // wired integral it is dropped.
  if (integral) integral->derivative = integrand;
  return output;
}

}  // namespace qel
