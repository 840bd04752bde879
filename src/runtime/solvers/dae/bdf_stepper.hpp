// One step of the BDF method of orders 1 to 5 with a fixed leading coefficient, tried until it passes the error test.
// A solver supplies the corrector, the norm of the error test and its answer to a corrector that fails.
#pragma once

#include <optional>
#include <span>

#include "runtime/solvers/dae/bdf_control.hpp"
#include "runtime/solvers/dae/bdf_corrector.hpp"

namespace qel {

// Those of one step so far.
struct StepFailures {
  int corrector = 0;
  int errorTest = 0;
};

class BdfStepper {
 public:
  // Nothing when a step was accepted and counted; y and y' are then those at its end. Otherwise the status that the
  // step was given up with; y and y' are those at its start, and the work holds the size to try next.
  std::optional<DaeStatus> Step(double minStep, const StepTally& tally);

 protected:
  explicit BdfStepper(BdfState& state) : state(state), work(state.work) {}
  ~BdfStepper() = default;

  BdfState& state;
  const BdfWork& work;

 private:
  virtual CorrectorResult Correct(double previousCj) = 0;
  virtual double ErrorNorm(std::span<const double> v) const = 0;
  // Shortens the work's step. Nothing to have it tried again, or else the status to give it up with.
  virtual std::optional<DaeStatus> AnswerCorrectorFailure(CorrectorFailure, StepFailures, double minStep) = 0;
  // The corrector has converged, and delta holds the last vector that the error estimates measured.
  virtual void AfterErrorTest(bool passed) = 0;
  // The history is back at the start of the step.
  virtual void AfterRetraction() {}

  OrderErrors EstimateErrors(double correctionNorm);
  void Accept(OrderErrors errors, const StepTally& tally);
  BdfChoice ChooseNextStep(OrderErrors errors);
  void Retract(const BdfHistory::Origin& origin);
  void Apply(BdfChoice choice);
};

}  // namespace qel
