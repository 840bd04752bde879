// Everything mutable in the runtime that is not part of one GlobalSystem. A newer instance owns one context; an older
// library owns one, which outlives its systems. Two contexts share nothing.
#pragma once

#include "runtime/core/change_detection.hpp"
#include "runtime/core/cpu_timer.hpp"
#include "runtime/core/integration_settings.hpp"
#include "runtime/core/run_mode.hpp"
#include "runtime/core/typed_slots.hpp"

namespace qel {

// The generation of the unit. It decides when global parameters are evaluated, and in which form a cubic table of one
// axis is kept and evaluated.
enum class Revision { older, newer };

// Requests that pass between the host, the solvers and the linearisation.
class Switches {
 public:
  // Set while a linearisation evaluates the model, which then computes its outputs as it would at an output time.
  void SetLinearAnalysisJacobianFlag() { linearAnalysisJacobian_ = true; }
  void ClearLinearAnalysisJacobianFlag() { linearAnalysisJacobian_ = false; }
  bool GetLinearAnalysisJacobianFlag() const { return linearAnalysisJacobian_; }

  // Jacobian columns come from full evaluations instead of partial recalculations.
  void SetFullJacobianEvaluation() { fullJacobian_ = true; }
  bool UseFullJacobianEvaluation() const { return fullJacobian_; }

  // A slave process is to take a snapshot of its system at the next communication step.
  void RequestSnapshot() { snapshotRequested_ = true; }
  void ClearSnapshotRequest() { snapshotRequested_ = false; }
  bool IsSnapshotRequested() const { return snapshotRequested_; }

 private:
  bool linearAnalysisJacobian_ = false;
  bool fullJacobian_ = false;
  bool snapshotRequested_ = false;
};

// Upper layers keep their registries and solver state in the typed slots: context.Get<TableRegistry>().
struct RuntimeContext : TypedSlots {
  explicit RuntimeContext(Revision revision = Revision::newer) : revision(revision) {}
  ~RuntimeContext() { ClearSlots(); }

  const Revision revision;
  IntegrationSettings settings;
  RunTimer timer;
  Switches switches;
  ChangeDetector changes;
  Perturbation perturbation;
  RunModeRecord runMode;
};

}  // namespace qel
