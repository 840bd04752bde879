/*
 * Integrates two coupled undamped oscillators with CVODE's BDF method and a dense difference
 * Jacobian. The constructor builds the solver around the array that holds the states, and each
 * IntegrateTo call continues from where the last one stopped and leaves its result in that array.
 * CVODE calls back into the right-hand side and into the Jacobian, which reaches its object
 * through the user data pointer.
 */
#include "bench/bare_cvode.hpp"

#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include "corvath/integrator/difference_jacobian.hpp"
#include "corvath/model/two_masses.hpp"

namespace bench {
namespace {

using corvath::Elements;
using namespace corvath::two_masses;

constexpr double tolerance = 1e-5;

// Both masses, both springs and the first stiffness of the coupling are 1.
void Derivatives(std::span<const double> x, std::span<double> der) {
  // The coupling's force on the first mass; the second gets its opposite. With x1 = 1 and x2 = 0
  // it is -(1 + k2), so der[v1] is -(2 + k2) and der[v2] is 1 + k2.
  const double coupling = (x[x2] - x[x1]) + parameters[k2].start * (x[x2] - x[x1]);
  der[x1] = x[v1];
  der[v1] = coupling - x[x1];
  der[x2] = x[v2];
  der[v2] = -(x[x2] + coupling);
}

int RightHandSide(double, N_Vector y, N_Vector ydot, void*) {
  Derivatives(Elements(y), Elements(ydot));
  return 0;
}

}  // namespace

// No flag is looked at: the benchmark compares the result with the unit's.
BareCvode::BareCvode() {
  SUNContext context = nullptr;
  SUNContext_Create(nullptr, &context);
  // This handle is declared before the others, so the context is destroyed after everything made
  // in it.
  context_.reset(context);
  const sunindextype size = std::ssize(states_);
  // The vector wraps states_ without a copy, which is how firstPosition sees each result.
  stateVector_.reset(N_VMake_Serial(size, states_.data(), context));
  tolerances_.reset(N_VNew_Serial(size, context));
  weights_.reset(N_VNew_Serial(size, context));
  matrix_.reset(SUNDenseMatrix(size, size, context));
  linearSolver_.reset(SUNLinSol_Dense(stateVector_.get(), matrix_.get(), context));
  cvode_.reset(CVodeCreate(CV_BDF, context));

  N_VConst(tolerance, tolerances_.get());
  CVodeInit(cvode_.get(), RightHandSide, 0, stateVector_.get());
  CVodeSetUserData(cvode_.get(), this);
  CVodeSVtolerances(cvode_.get(), tolerance, tolerances_.get());
  CVodeSetLinearSolver(cvode_.get(), linearSolver_.get(), matrix_.get());
  // CVODE accepts a Jacobian function only once the linear solver is attached.
  CVodeSetJacFn(cvode_.get(), Jacobian);
  CVodeSetMaxErrTestFails(cvode_.get(), 15);
}

void BareCvode::IntegrateTo(double time) {
  double reached = 0;
  // In normal mode CVODE steps past the requested time and interpolates back to it. The state
  // vector is only output here, so a change to it between calls would not alter the run.
  CVode(cvode_.get(), time, stateVector_.get(), &reached, CV_NORMAL);
}

int BareCvode::Jacobian(double, N_Vector y, N_Vector fy, SUNMatrix jacobian, void* self, N_Vector work1, N_Vector work2,
                        N_Vector work3) {
  const auto& bare = *static_cast<BareCvode*>(self);
  N_Vector weights = bare.weights_.get();
  double step = 0;
  CVodeGetErrWeights(bare.cvode_.get(), weights);
  CVodeGetCurrentStep(bare.cvode_.get(), &step);

  const auto rhs = [&](std::span<double> result) {
    Derivatives(Elements(y), result);
    return true;
  };
  // The increments depend on the current error weights and step size, so both are fetched from
  // CVODE at every evaluation. The three work vectors serve as scratch space.
  corvath::DifferenceJacobian<decltype(rhs)> differences{
      .rhs = rhs,
      .y = Elements(y),
      .fy = Elements(fy),
      .increments = corvath::jacobianIncrements(Elements(weights), N_VWrmsNorm(fy, weights), step),
      .matrix = {SM_DATA_D(jacobian), static_cast<std::size_t>(SM_LDATA_D(jacobian))},
      .perturbed = Elements(work1),
      .savedStates = Elements(work2),
      .steps = Elements(work3),
  };
  differences.Compute(TheModel().jacobianGroupList());
  return 0;
}

}  // namespace bench
