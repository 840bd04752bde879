// Starting and restarting CVODE. Messages name its functions as its earlier releases did, which is what users search
// their logs for.
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include "corvath/integrator/cvode_driver.hpp"
#include "platform/clock.hpp"

namespace corvath {
namespace {

constexpr double defaultTolerance = 1e-5;
// This and the iteration limit are CVODE's own defaults written out. The 15 error test failures
// exceed its default of 7, so a step may be cut more often before CVODE gives up.
constexpr double newtonConvergenceCoefficient = 0.1;
constexpr int maxNewtonIterations = 3;
constexpr int maxErrorTestFailures = 15;

// The last argument is the InstanceLogger registered with CVodeSetErrHandlerFn, not the driver
// that the other callbacks receive through CVodeSetUserData.
void ForwardError(int errorCode, const char* module, const char* function, char* message, void* logger) {
  cvodeErrorHandler(errorCode, module, function, message, *static_cast<InstanceLogger*>(logger));
}

}  // namespace

CvodeDriver::CvodeDriver(ModelValues& values, std::span<const JacobianGroup> jacobianGroups, InstanceLogger& logger,
                         std::pmr::memory_resource* memory)
    : values_(values),
      jacobianGroups_(jacobianGroups),
      logger_(logger),
      state_(values.u.size(), values.y.size(), memory) {}

bool CvodeDriver::Start(double relativeTolerance) {
  state_.relativeTolerance = relativeTolerance > 0 ? relativeTolerance : defaultTolerance;
  state_.savedOutputTime = values_.time;
  state_.statistics.cpuClock = platform::CoarseMonotonicSeconds();
  values_.solverIntBlock().inlineSectionHook = false;
  // The order counts: ApplyTolerances and AttachLinearSolver use the vectors and the CVODE memory
  // made by CreateIntegrator, and the first failure ends the chain.
  return CreateIntegrator() && ApplyTolerances() && AttachLinearSolver() && SetLimits();
}

bool CvodeDriver::cvodeReinit() {
  // CVODE counts from zero again after a restart.
  if (long steps = 0; Succeeded(CVodeGetNumSteps(cvode(), &steps), "CVodeGetNumSteps")) {
    state_.statistics.done.internalSteps += steps;
  }
  // A root still waiting in frontier_ would make Advance report the same event again, without end.
  // Once empty, it also tells StepIsDegenerate that the next step is a first one.
  frontier_.reset();
  return Succeeded(CVodeReInit(cvode(), values_.time, stateVector_.get()), "CVodeReInit");
}

bool CvodeDriver::Restore(DriverState& saved) {
  // The work has to be booked before the assignment, which overwrites the counts in state_.
  saved.statistics.RejectWorkUpTo(state_.statistics.done);
  state_ = saved;
  // Tolerances and initial step are also kept inside CVODE, where the assignment does not reach,
  // so they are set again before the restart.
  return ApplyTolerances() && Succeeded(CVodeSetInitStep(cvode(), state_.initialStep), "CVodeSetInitStep") &&
         cvodeReinit();
}

bool CvodeDriver::CreateIntegrator() {
  SUNContext context = nullptr;
  SUNContext_Create(nullptr, &context);
  context_.reset(context);
  if (!Succeeded(context, "SUNContext_Create")) return false;

  const std::span states = values_.x.empty() ? std::span(&dummyState_, 1) : std::span(values_.x);
  // Wraps the states without copying them, so values_.x must keep its storage while the driver
  // lives, and a restart sees jumped states at once.
  stateVector_.reset(N_VMake_Serial(std::ssize(states), states.data(), context));
  absTolVector_.reset(N_VNew_Serial(std::ssize(states), context));
  errorWeightVector_.reset(N_VNew_Serial(std::ssize(states), context));
  cvodeMemory_.reset(CVodeCreate(CV_BDF, context));
  return Succeeded(stateVector_.get(), "N_VMake_Serial") && Succeeded(absTolVector_.get(), "N_VNew_Serial") &&
         Succeeded(errorWeightVector_.get(), "N_VNew_Serial") && Succeeded(cvode(), "CVodeCreate") &&
         Succeeded(CVodeSetErrHandlerFn(cvode(), ForwardError, &logger_), "CVodeSetErrHandlerFn") &&
         Succeeded(CVodeInit(cvode(), cvodeRhs, values_.time, stateVector_.get()), "CVodeInit") &&
         Succeeded(CVodeSetUserData(cvode(), this), "CVodeSetUserData") &&
         Succeeded(CVodeRootInit(cvode(), static_cast<int>(values_.z.size()), cvodeRootFunction), "CVodeRootInit");
}

bool CvodeDriver::ApplyTolerances() {
  const double tolerance = state_.relativeTolerance;
  const std::span absolute = Elements(absTolVector_.get());
  for (std::size_t i = 0; i < absolute.size(); ++i) {
    // The nominal value scales the absolute tolerance: 1e-5 with a nominal of 100 gives 1e-3. The
    // dummy state has no nominal to look up.
    absolute[i] = values_.x.empty() ? tolerance : tolerance * values_.nominals[i];
  }
  return Succeeded(CVodeSVtolerances(cvode(), tolerance, absTolVector_.get()), "CVodeSVtolerances");
}

bool CvodeDriver::AttachLinearSolver() {
  const sunindextype size = NV_LENGTH_S(stateVector_.get());
  matrix_.reset(SUNDenseMatrix(size, size, context_.get()));
  if (matrix_) linearSolver_.reset(SUNLinSol_Dense(stateVector_.get(), matrix_.get(), context_.get()));
  // CVODE takes a Jacobian function only once a linear solver with a matrix is attached, so
  // CVodeSetJacFn comes last.
  return Succeeded(linearSolver_.get(), "CVDense") &&
         Succeeded(CVodeSetLinearSolver(cvode(), linearSolver_.get(), matrix_.get()), "CVDense") &&
         Succeeded(CVodeSetJacFn(cvode(), cvodeDenseJacobian), "CVDlsSetDenseJacFn");
}

// The limit on the number of steps is not CVODE's to keep, as it takes them one call at a time.
bool CvodeDriver::SetLimits() {
  return Succeeded(CVodeSetNonlinConvCoef(cvode(), newtonConvergenceCoefficient), "CVodeSetNonlinConvCoef") &&
         Succeeded(CVodeSetMaxNonlinIters(cvode(), maxNewtonIterations), "CVodeSetMaxNonlinIters") &&
         Succeeded(CVodeSetMaxErrTestFails(cvode(), maxErrorTestFailures), "CVodeSetMaxErrTestFails");
}

}  // namespace corvath
