// The way to a communication point.
#include <algorithm>
#include <cmath>

#include "corvath/integrator/cvode_driver.hpp"
#include "platform/c_locale.hpp"

namespace corvath {

Outcome CvodeDriver::cvodeIntegrateTo(DrivenModel& model, double tout) {
  model_ = &model;
  for (;;) {
    SaveOutputs();
    switch (const Stop stop = Advance(tout); stop.flag) {
      case CV_SUCCESS:
        return Arrive(stop.time, tout);
      case CV_TOO_CLOSE:
        if (!ForceInitialStep(tout)) return Outcome::failure;
        break;
      case CV_ROOT_RETURN:
        if (const Outcome outcome = HandleEvent(stop.time); outcome != Outcome::success) return outcome;
        break;
      default:
        checkSundialsFlag(stop.flag, "CVode", logger_);
        return Outcome::failure;
    }
  }
}

void CvodeDriver::SaveOutputs() {
  if (!model_->UpdateOutputs()) return;
  std::ranges::copy(values_.y, state_.savedOutputs.begin());
  state_.savedOutputTime = values_.time;
}

// CVODE's normal mode, step for step and bit for bit, except that the model may ask for an event after any step. That
// is reported like a root: at the end of the step, or at tout if the step passed it.
CvodeDriver::Stop CvodeDriver::Advance(double tout) {
  for (long steps = 0;; ++steps) {
    if (frontier_) {
      const auto [flag, time] = *frontier_;
      if (flag == CV_ROOT_RETURN && time <= tout) return InterpolateAt(time, CV_ROOT_RETURN);
      if (steps > 0 && modelStepEventRequested()) return InterpolateAt(std::min(time, tout), CV_ROOT_RETURN);
      if (time >= tout) return InterpolateAt(tout, CV_SUCCESS);
      if (steps == maxSteps) return GiveUpAfterTooManySteps(time);
    }

    Stop step{};
    step.flag = CVode(cvode(), tout, stateVector_.get(), &step.time, CV_ONE_STEP);
    if (step.flag < 0) return step;
    frontier_ = step;
  }
}

CvodeDriver::Stop CvodeDriver::InterpolateAt(double time, int flag) {
  const int interpolation = CVodeGetDky(cvode(), time, 0, stateVector_.get());
  return {interpolation < 0 ? interpolation : flag, time};
}

CvodeDriver::Stop CvodeDriver::GiveUpAfterTooManySteps(double time) {
  const auto message = platform::Format("At t = %g, mxstep steps taken before reaching tout.", time);
  cvodeErrorHandler(CV_TOO_MUCH_WORK, "CVODE", "CVode", message.c_str(), logger_);
  return {CV_TOO_MUCH_WORK, time};
}

// CVODE cannot estimate a first step when tout is within rounding of where it starts. The step given to it here stays
// in force for every later restart.
bool CvodeDriver::ForceInitialStep(double tout) {
  double step = 0;
  if (!Succeeded(CVodeGetCurrentStep(cvode(), &step), "CVodeGetCurrentStep")) return false;
  if (step == 0) step = 0x1p-51 * (1 + std::max(std::abs(values_.time), std::abs(tout)));
  logger_.Trace("Internal step too small at t = %f, setting initial step size explicitly to %.16e", values_.time, step);
  state_.initialStep = step;
  return Succeeded(CVodeSetInitStep(cvode(), step), "CVodeSetInitStep");
}

Outcome CvodeDriver::HandleEvent(double time) {
  state_.inputs.extrapolating = false;
  if (const Outcome outcome = model_->HandleEvent(time); outcome != Outcome::success) return outcome;
  return cvodeReinit() ? Outcome::success : Outcome::failure;
}

Outcome CvodeDriver::Arrive(double tret, double tout) {
  if (std::abs(tret - tout) > TimeTolerance(values_.time)) {
    logger_.logInstanceMessage(fmi2Error, "Internal step error: tret = %.16e  !=  tout = %.16e", tret, tout);
    return Outcome::failure;
  }
  ++state_.statistics.done.externalSteps;
  return Outcome::success;
}

}  // namespace corvath
