// The Co-Simulation integrator: CVODE's BDF method with Newton iteration, carried from one communication point to the
// next without a restart, and stopped on the way at the roots of the event indicators and at step events.
#pragma once

#include <cmath>
#include <memory_resource>
#include <optional>
#include <span>

#include "corvath/callbacks/instance_logger.hpp"
#include "corvath/evaluation/model.hpp"
#include "corvath/evaluation/model_values.hpp"
#include "corvath/integrator/driver_state.hpp"
#include "corvath/integrator/sundials.hpp"

namespace corvath {

// How far two times may differ by rounding alone: four units of roundoff.
inline double TimeTolerance(double time) { return 0x1p-50 * (1 + std::abs(time)); }

// How an integration or an event update ended. A failure has been logged.
enum class Outcome { success, failure, terminatedByModel };

// What the driver asks of the instance it advances. None of these may throw, or release the driver.
class DrivenModel {
 public:
  // At a trial point of CVODE's; the instance's own time and states stay as they are.
  virtual bool Derivatives(double time, std::span<double> states, std::span<double> derivatives) = 0;
  virtual bool EventIndicators(double time, std::span<double> states, std::span<double> indicators) = 0;
  // At the instance's own point.
  virtual bool UpdateOutputs() = 0;
  // Moves the instance to the time, for which its states already stand, and updates it there.
  virtual Outcome HandleEvent(double time) = 0;

 protected:
  ~DrivenModel() = default;
};

// CVODE writes its solution straight into the states of the values given here, and holds the driver's address.
class CvodeDriver {
 public:
  CvodeDriver(ModelValues& values, std::span<const JacobianGroup> jacobianGroups, InstanceLogger& logger,
              std::pmr::memory_resource* memory);
  CvodeDriver(const CvodeDriver&) = delete;
  CvodeDriver& operator=(const CvodeDriver&) = delete;

  // Starts CVODE at the present time and states. A tolerance that is not positive stands for 1e-5.
  [[nodiscard]] bool Start(double relativeTolerance);

  // Starts it again there, after the states or the equations have jumped.
  [[nodiscard]] bool cvodeReinit();

  // Takes over a copy of state() made when the time and states were what they now are again, and restarts. The work
  // done since is booked in the copy too, so that it adds up over repeated returns to it.
  [[nodiscard]] bool Restore(DriverState& saved);

  // Brings the states to tout, handling the events on the way. It moves the time to those events only.
  Outcome cvodeIntegrateTo(DrivenModel& model, double tout);

  void LogStatistics() const;

  DriverState& state() { return state_; }

 private:
  static constexpr long maxSteps = 100000;  // between two events or communication points

  // Where CVODE stopped, and with which of its return flags.
  struct Stop {
    int flag;
    double time;
  };

  // cvode_setup.cpp
  bool CreateIntegrator();
  bool ApplyTolerances();
  bool AttachLinearSolver();
  bool SetLimits();

  // cvode_integration.cpp
  void SaveOutputs();
  Stop Advance(double tout);
  Stop InterpolateAt(double time, int flag);
  Stop GiveUpAfterTooManySteps(double time);
  bool modelStepEventRequested() const { return values_.solverIntBlock().stepEventRequested; }
  bool ForceInitialStep(double tout);
  Outcome HandleEvent(double time);
  Outcome Arrive(double tret, double tout);

  // cvode_callbacks.cpp
  static int cvodeRhs(double t, N_Vector y, N_Vector ydot, void* self);
  static int cvodeRootFunction(double t, N_Vector y, double* gout, void* self);
  static int cvodeDenseJacobian(double t, N_Vector y, N_Vector fy, SUNMatrix jacobian, void* self, N_Vector work1,
                                N_Vector work2, N_Vector work3);
  bool StepIsDegenerate() const;
  bool Derivatives(double t, std::span<double> y, std::span<double> ydot);
  template <class Evaluation>
  bool AtTrialTime(double t, double& timeSpent, Evaluation evaluation);

  template <class Result>
  bool Succeeded(Result result, const char* function) const {
    return !checkSundialsFlag(result, function, logger_);
  }
  void* cvode() const { return cvodeMemory_.get(); }

  ModelValues& values_;
  std::span<const JacobianGroup> jacobianGroups_;
  InstanceLogger& logger_;
  DrivenModel* model_ = nullptr;  // while cvodeIntegrateTo runs
  DriverState state_;

  // CVODE needs something to integrate, so a model without states is given one that stays at zero.
  double dummyState_ = 0;

  // How far CVODE has come since it was last started, which is as a rule beyond the instance's time. If that is a root,
  // it waits here for the call that reaches it.
  std::optional<Stop> frontier_;

  SundialsHandle<SUNContext> context_;
  SundialsHandle<N_Vector> stateVector_;
  SundialsHandle<N_Vector> absTolVector_;
  SundialsHandle<N_Vector> errorWeightVector_;
  SundialsHandle<SUNMatrix> matrix_;
  SundialsHandle<SUNLinearSolver> linearSolver_;
  SundialsHandle<void*> cvodeMemory_;
};

}  // namespace corvath
