// What CVODE calls while it steps.
#include <sunmatrix/sunmatrix_dense.h>

#include <cmath>

#include "corvath/integrator/cvode_driver.hpp"
#include "corvath/integrator/difference_jacobian.hpp"
#include "platform/clock.hpp"

namespace corvath {
namespace {

constexpr int success = 0;
constexpr int recoverableFailure = 1;  // CVODE tries again with a shorter step
constexpr int fatalFailure = -1;

}  // namespace

// Runs an evaluation with the inputs of time t, and leaves them at those of the instance's time.
template <class Evaluation>
bool CvodeDriver::AtTrialTime(double t, double& timeSpent, Evaluation evaluation) {
  const double start = platform::CoarseMonotonicSeconds();
  state_.inputs.extrapolateInputs(t, values_.u);
  const bool evaluated = evaluation();
  state_.inputs.extrapolateInputs(values_.time, values_.u);
  timeSpent += platform::CoarseMonotonicSeconds() - start;
  return evaluated;
}

bool CvodeDriver::Derivatives(double t, std::span<double> y, std::span<double> ydot) {
  DriverWork& work = state_.statistics.done;
  ++work.rhsEvaluations;
  const std::size_t nx = values_.x.size();
  if (nx == 0) ydot[0] = 0;
  return AtTrialTime(t, work.rhsTime, [&] { return model_->Derivatives(t, y.first(nx), ydot.first(nx)); });
}

// Whether the step being tried, after the first, has underflowed or overflowed. CVODE's Newton iteration would then
// start over for ever: it renews the Jacobian by the ratio of two steps, which is no number.
bool CvodeDriver::StepIsDegenerate() const {
  double gamma = 0;  // the step times a coefficient of the method
  return frontier_ && CVodeGetCurrentGamma(cvode(), &gamma) == CV_SUCCESS && (gamma == 0 || !std::isfinite(gamma));
}

int CvodeDriver::cvodeRhs(double t, N_Vector y, N_Vector ydot, void* self) {
  auto& driver = *static_cast<CvodeDriver*>(self);
  return !driver.StepIsDegenerate() && driver.Derivatives(t, Elements(y), Elements(ydot)) ? success
                                                                                          : recoverableFailure;
}

int CvodeDriver::cvodeRootFunction(double t, N_Vector y, double* gout, void* self) {
  auto& driver = *static_cast<CvodeDriver*>(self);
  const std::span states = Elements(y).first(driver.values_.x.size());
  const std::span indicators(gout, driver.values_.z.size());
  const auto evaluation = [&] { return driver.model_->EventIndicators(t, states, indicators); };
  return driver.AtTrialTime(t, driver.state_.statistics.rootTime, evaluation) ? success : fatalFailure;
}

int CvodeDriver::cvodeDenseJacobian(double t, N_Vector y, N_Vector fy, SUNMatrix jacobian, void* self, N_Vector work1,
                                    N_Vector work2, N_Vector work3) {
  auto& driver = *static_cast<CvodeDriver*>(self);
  ++driver.state_.statistics.done.jacobianEvaluations;

  N_Vector weights = driver.errorWeightVector_.get();
  double step = 0;
  if (!driver.Succeeded(CVodeGetErrWeights(driver.cvode(), weights), "CVodeGetErrWeights") ||
      !driver.Succeeded(CVodeGetCurrentStep(driver.cvode(), &step), "CVodeGetCurrentStep")) {
    return recoverableFailure;
  }

  const auto rhs = [&](std::span<double> result) { return driver.Derivatives(t, Elements(y), result); };
  DifferenceJacobian<decltype(rhs)> differences{
      .rhs = rhs,
      .y = Elements(y),
      .fy = Elements(fy),
      .increments = jacobianIncrements(Elements(weights), N_VWrmsNorm(fy, weights), step),
      .matrix = {SM_DATA_D(jacobian), static_cast<std::size_t>(SM_LDATA_D(jacobian))},
      .perturbed = Elements(work1),
      .savedStates = Elements(work2),
      .steps = Elements(work3),
  };
  driver.values_.solverIntBlock().evaluatingJacobian = true;
  const bool computed = differences.Compute(driver.jacobianGroups_);
  driver.values_.solverIntBlock().evaluatingJacobian = false;
  return computed ? success : recoverableFailure;
}

}  // namespace corvath
