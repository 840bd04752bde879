// How the solvers reach a model. The model implements the explicit form; a driver puts the implicit form over it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "runtime/core/call_flag.hpp"

namespace qel {

struct GlobalSystem;

// y' = f(t, y)
class Equations {
 public:
  virtual ~Equations() = default;

  // A free evaluation may also move states, as an end stop does.
  virtual void ModelCalc(GlobalSystem& system, std::span<double> derivatives, std::span<double> states, double time,
                         CallFlag& flag) = 0;

  // Rewrites the derivatives that depend on the one state, counted from 0, that changed since the last ModelCalc.
  virtual void ModelPartialCalc(GlobalSystem& system, std::span<double> derivatives, std::span<double> states,
                                double time, int changedState) = 0;

  // One descriptive string for each variable, such as
  // "1 EMDTMF01 instance 1 torque [Nm] Param_Id=142 Data_Path=torque@emd_TableMachine" or "0 HIDDEN Param_Id=147".
  virtual std::vector<std::string> GetVariableInfoTable() const { return {}; }
};

// 0 = F(t, y, y')
class ImplicitEquations {
 public:
  virtual ~ImplicitEquations() = default;

  virtual void Residual(GlobalSystem& system, double time, std::span<double> unknowns, std::span<double> derivatives,
                        std::span<double> residuals, CallFlag& flag) = 0;

  // Rewrites the residuals that depend on the one unknown, counted from 0, that changed since the last Residual.
  virtual void PartialResidual(GlobalSystem& system, double time, std::span<double> unknowns,
                               std::span<double> derivatives, std::span<double> residuals, int changedUnknown) = 0;
};

}  // namespace qel
