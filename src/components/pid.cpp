/*
 * Checks the controller's parameters and limits its output by the two anti-windup methods that
 * need more than a plain limit. Both limiters choose a saturation state in free evaluations and
 * hold it in the others, where they report whether it still fits. While saturated they return the
 * limit and alter the integrand, which the caller then stores as the integral's derivative.
 */
#include "components/pid.hpp"

#include "runtime/model/parameter_check.hpp"

namespace qel {

using enum PidController::Saturation;

void PID001_init(PidController& pid) {
  const bool hasDerivative = pid.controllerType() == 1 || pid.controllerType() == 3;

  ParameterCheck check(pid);
  check.FailIf(hasDerivative && pid.timeConstant() <= 0, "Time constant value (%le) must be positive.\n",
               pid.timeConstant());
  check.FailIf(pid.IsLimited() && pid.maximum() <= pid.minimum(),
               "Minimum permitted output value (%le) must be lower than maximum permitted output value (%le).\n",
               pid.minimum(), pid.maximum());
  check.RequireRange(pid.controllerType(), 1, 4, "controller type");
  check.RequireRange(pid.limitOutput(), 1, 2, "limit output");
  if (pid.HasAntiWindup()) check.RequireRange(pid.antiWindupMethod(), 1, 3, "anti windup method 1");
  check.Conclude();

  pid.saturation = undecided;
}

double LimitWithHold(const Evaluation& evaluation, PidController& pid, double error, double output, double& integrand) {
  // A limit once reached is held while the error keeps its sign, even if the output has come back.
  // At a maximum of 1, an output of 0.8 with an error of 0.2 still counts as high; an error of
  // zero releases it.
  const bool high = output >= pid.maximum() || (pid.saturation == atMaximum && error > 0);
  const bool low = output <= pid.minimum() || (pid.saturation == atMinimum && error < 0);
  if (evaluation.IsFree()) pid.saturation = high ? atMaximum : low ? atMinimum : between;

  if (pid.saturation != atMaximum && pid.saturation != atMinimum) {
    // False just after a free evaluation has set the state; otherwise true once the held state no
    // longer fits.
    evaluation.discontinuity().ReportDisconChange(high || low);
    return output;
  }
  evaluation.discontinuity().ReportDisconChange(pid.saturation == atMaximum ? !high : !low);
  integrand = 0;
  return pid.saturation == atMaximum ? pid.maximum() : pid.minimum();
}

double LimitWithBackCalculation(const Evaluation& evaluation, PidController& pid, double output, double& integrand) {
  const bool high = output >= pid.maximum();
  const bool low = output <= pid.minimum();
  if (evaluation.IsFree()) pid.saturation = high ? atMaximum : low ? atMinimum : between;

  if (pid.saturation == between) {
    evaluation.discontinuity().ReportDisconChange(high || low);
    return output;
  }
  evaluation.discontinuity().ReportDisconChange(pid.saturation == atMaximum ? !high : !low);
  const double limit = pid.saturation == atMaximum ? pid.maximum() : pid.minimum();
  // The excess drives the integral back: with ki·e = 2, output 1.5, maximum 1 and gain 10 the
  // integrand becomes 2 - 0.5·10 = -3. Below the minimum the difference is negative, so the
  // integrand rises.
  integrand -= (output - limit) * pid.antiWindupGain();
  return limit;
}

}  // namespace qel
