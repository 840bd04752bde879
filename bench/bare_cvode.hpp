// The reference for Corvath: its two masses without damping, integrated by CVODE with the same settings and the same
// difference Jacobian, and with nothing around it.
#pragma once

#include <array>

#include "corvath/integrator/sundials.hpp"

namespace bench {

class BareCvode {
 public:
  BareCvode();
  BareCvode(const BareCvode&) = delete;
  BareCvode& operator=(const BareCvode&) = delete;

  void IntegrateTo(double time);
  double firstPosition() const { return states_[0]; }

 private:
  static int Jacobian(double time, N_Vector y, N_Vector fy, SUNMatrix jacobian, void* self, N_Vector work1,
                      N_Vector work2, N_Vector work3);

  std::array<double, 4> states_{1, 0, 0, 0};
  corvath::SundialsHandle<SUNContext> context_;
  corvath::SundialsHandle<N_Vector> stateVector_, tolerances_, weights_;
  corvath::SundialsHandle<SUNMatrix> matrix_;
  corvath::SundialsHandle<SUNLinearSolver> linearSolver_;
  corvath::SundialsHandle<void*> cvode_;
};

}  // namespace bench
