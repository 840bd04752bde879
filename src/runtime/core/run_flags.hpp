// What kind of run is in progress, and in which phase it is. Components and services ask; the drivers set.
#pragma once

namespace qel {

struct GlobalSystem;

class RunFlags {
 public:
  // These make sense only once SetRunType has been called, and are fatal before.
  bool isconrun() const { return Guarded("isconrun", continuation_); }
  bool isusefinval() const { return Guarded("isusefinval", useOldFinalValues_); }
  bool isstabrun() const { return Guarded("isstabrun", stabilizing_); }
  bool isdynrun() const { return Guarded("isdynrun", dynamic_); }
  bool isconstartrun() const { return Guarded("isconstartrun", consistentStart_); }
  bool staborcs() const { return Guarded("staborcs", stabilizing_ || consistentStart_); }
  bool holdinputs() const { return Guarded("holdinputs", holdInputs_); }
  bool isinit() const { return Guarded("isinit", initRunning_); }
  bool InitPassed() const { return Guarded("InitPassed", initPassed_); }
  // Whether initial values have to be computed, as no earlier run provides them.
  bool initnec() const { return Guarded("initnec", !continuation_ && !useOldFinalValues_); }

  // The answer to the named query, provided that the run type is set.
  bool Guarded(const char* query, bool answer) const {
    if (!initialised_) [[unlikely]] {
      RefuseQuery(query);
    }
    return answer;
  }

  void SetContinuationRun() { continuation_ = true; }
  void ClearContinuationRun() { continuation_ = false; }
  void SetUseOldFinalValues() { useOldFinalValues_ = true; }
  void ClearUseOldFinalValues() { useOldFinalValues_ = false; }
  void SetStabilizingRun() { stabilizing_ = true; }
  void ClearStabilizingRun() { stabilizing_ = false; }
  void SetDynamicRun() { dynamic_ = true; }
  void ClearDynamicRun() { dynamic_ = false; }
  void SetHoldInputs() { holdInputs_ = true; }
  void ClearHoldInputs() { holdInputs_ = false; }
  void SetConStartRun() { consistentStart_ = true; }
  void ClearConStartRun() { consistentStart_ = false; }

  // Around the consistent initialisation of an implicit system.
  void SetInitRunning() { initRunning_ = true; }
  void SetInitPassed() {
    initRunning_ = false;
    initPassed_ = true;
  }

  // 0 under a variable-step solver; otherwise one of these two plus the order.
  static constexpr int adamsBashforthCode = 100;
  static constexpr int rungeKuttaCode = 200;
  void SetFixedStepCode(int code) { fixedStepCode_ = code; }
  int GetFixedStepCode() const { return fixedStepCode_; }
  // Fatal under a variable-step solver.
  double getfixedtimestep() const;

  // 1 and 0 raise and lower these; any other flag leaves them as they are.
  void SetJacobianRunning(int flag) { SetPhase(jacobianRunning_, flag); }
  bool IsJacobianRunning() const { return jacobianRunning_; }
  void SetLinearizationRunning(int flag) { SetPhase(linearizationRunning_, flag); }
  bool IsLinearizationRunning() const { return linearizationRunning_; }

  // The evaluation is for an output time.
  void SetInOutput() { inOutput_ = true; }
  void ClearInOutput() { inOutput_ = false; }
  bool IsInOutput() const { return inOutput_; }
  void SetOutputRequest() { outputRequest_ = true; }
  void ClearOutputRequest() { outputRequest_ = false; }
  bool IsOutputRequest() const { return outputRequest_; }

  // The DAE drivers use the Krylov solver.
  void SetIterativeSolver(bool iterative) { iterativeSolver_ = iterative; }
  bool UseIterativeSolver() const { return iterativeSolver_; }

  int daeMaxOrder = 5;

 private:
  friend void SetRunType(GlobalSystem& system, int runType);
  friend void SetFixedTimeStep(GlobalSystem& system, double step);

  [[noreturn]] static void RefuseQuery(const char* query);
  static void SetPhase(bool& phase, int flag) {
    if (flag == 0 || flag == 1) phase = flag == 1;
  }

  bool initialised_ = false;
  bool continuation_ = false;
  bool useOldFinalValues_ = false;
  bool stabilizing_ = false;
  bool dynamic_ = false;
  bool consistentStart_ = false;
  bool holdInputs_ = false;
  bool initRunning_ = false;
  bool initPassed_ = false;
  bool jacobianRunning_ = false;
  bool linearizationRunning_ = false;
  bool inOutput_ = false;
  bool outputRequest_ = false;
  bool iterativeSolver_ = false;
  int fixedStepCode_ = 0;
  double fixedTimeStep_ = -0.1;
};

// Starts the flags afresh from a word of RunType bits, which must ask for a stabilising run, a dynamic one or both.
void SetRunType(GlobalSystem& system, int runType);

// Also records the step in the run statistics.
void SetFixedTimeStep(GlobalSystem& system, double step);

}  // namespace qel
