/*
 * Runs the model equations for one demand, repeating them until relations and restart conditions
 * settle. Enter derives the flags of the evaluation from the demand and the parameter count, and
 * RunPass then evaluates and chooses between Restart, Complete and GiveUp. Depending on the phase,
 * further passes run here or are left to the caller, so the pass count and active relations
 * persist in the instance block between calls. Under inline integration an event iteration may
 * first be demoted to a look at the indicators, and promoted again if one has crossed.
 */
#include "corvath/evaluation/evaluation_driver.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "corvath/evaluation/homotopy.hpp"
#include "corvath/evaluation/model_equations.hpp"
#include "corvath/support/runtime/crossing_step.hpp"
#include "corvath/support/runtime/delays.hpp"
#include "corvath/support/runtime/messages.hpp"
#include "corvath/support/runtime/storage.hpp"
#include "corvath/support/runtime/time_events.hpp"

namespace corvath {
namespace {

constexpr int restartIterationLimit = 25;
// Within the limit of 25 this clears the active relations on passes 11 and 22.
constexpr int passesPerRelationReset = 11;

// The bits of a relation's crossingFlags that outlast an event.
constexpr unsigned relationValue = 1;
constexpr unsigned relationParked = 2;
// The indicators of a relation that is not in use: clear of zero, so that no root is found.
constexpr double parkedIndicator = 0.1;

class Evaluation {
 public:
  Evaluation(const Model& model, EvaluationContext& context)
      : model_(model), context_(context), block_(context.block), solver_(context.block.solverIntBlock) {}

  void Run() {
    Enter();
    if (phase() != EvaluationPhase::plain) StartIteration();
    while (RunPass() == Next::anotherPass) {
    }
    // An error from the equations takes precedence over the one noted in the block.
    if (context_.qiErr == QiErr::ok) context_.qiErr = block_.errorCode;
  }

 private:
  enum class Next { anotherPass, leave };

  EvaluationPhase phase() const { return block_.evaluationPhase; }
  std::size_t relationCount() const { return context_.eventIndicators.size() / 2; }
  bool InitializingRelations() const { return block_.initialCall && relationCount() > 0; }
  // In the other phases Restart returns after one pass, and the caller has to call again.
  bool DriverIterates() const {
    return phase() == EvaluationPhase::converged || phase() == EvaluationPhase::leavingInitialization;
  }

  void Enter() {
    block_.evaluationTime = context_.time;
    block_.errorCode = QiErr::ok;
    block_.eventHandled = false;
    block_.initialCall = context_.demand == DemandCode::initialization;
    // Must precede the comparison of parameter counts, which it may force to differ.
    if (block_.initialCall) StartInitialization();

    block_.parametersChanged = block_.lastParameterChangeCount != solver_.parameterChangeCount;
    block_.lastParameterChangeCount = solver_.parameterChangeCount;
    // Results computed with the old parameters no longer count as up to date.
    if (block_.parametersChanged) context_.levelDone = EvaluationLevel::nothing;

    block_.eventEvaluation = block_.initialCall || block_.parametersChanged ||
                             context_.demand == DemandCode::eventIteration ||
                             context_.demand == DemandCode::terminalSection;
    solver_.eventEvaluation = block_.eventEvaluation;
    // Under inline integration the request is left standing, because DemoteUnlessAnEventIsDue has
    // yet to read it.
    if (block_.eventEvaluation && !block_.inlineIntegration) solver_.stepEventRequested = false;
    // A further pass continues the count of the call before it, so the limit holds across calls.
    if (phase() < EvaluationPhase::furtherPass) block_.restartIteration = 0;
    if (block_.inlineIntegration) DemoteUnlessAnEventIsDue();
  }

  void StartInitialization() {
    if (phase() == EvaluationPhase::converged || phase() == EvaluationPhase::firstPass) {
      // To the equations, all parameters are new.
      block_.lastParameterChangeCount = 0;
      // With the last count at 0, raising this one makes them differ even if no parameter was ever
      // set: 1 against 0.
      ++solver_.parameterChangeCount;
    }
    ++block_.initializationCount;
    block_.initialTime = context_.time;
    block_.initialCallLatch = true;
    block_.maxRestartIterations = restartIterationLimit;
    solver_.flags = {};
    // Indicators and history both start positive, so their products do not show a crossing before
    // real values arrive.
    std::ranges::fill(context_.eventIndicators, 1.0);
    std::ranges::copy(context_.eventIndicators, block_.crossingHistory.begin());
  }

  // Inline integration asks for an event iteration after every step. Most need no more than a look at the indicators.
  void DemoteUnlessAnEventIsDue() {
    // Reads the planned time event before StartIteration resets it.
    const bool noEventIsDue = block_.solverRealBlock.nextTimeEvent > context_.time && !solver_.stepEventRequested;
    if (context_.demand != DemandCode::eventIteration || !noEventIsDue) return;
    block_.eventEvaluation = false;
    context_.demand = DemandCode::eventIndicators;
    // StartPass raises this to 2, the value that PromoteIfAnIndicatorCrossed looks for.
    block_.restartIteration = 1;
  }

  // After that look: whether it is an event after all.
  bool PromoteIfAnIndicatorCrossed() {
    if (context_.demand != DemandCode::eventIndicators || block_.restartIteration != 2) return false;
    for (std::size_t i = 0; i < context_.eventIndicators.size(); ++i) {
      // Only opposite signs count: 0.5 before and -0.2 now give -0.1, while an indicator at
      // exactly zero does not trigger an event.
      if (block_.crossingHistory[i] * context_.eventIndicators[i] < 0) block_.iterationRequest = true;
    }
    // A request raised by the equations during the pass promotes the evaluation too.
    if (!block_.iterationRequest) return false;
    context_.demand = DemandCode::eventIteration;
    block_.eventEvaluation = true;
    // The event iteration counts its passes afresh; StartPass makes the next one number 1.
    block_.restartIteration = 0;
    return true;
  }

  void StartIteration() {
    const bool continued = phase() == EvaluationPhase::furtherPass || phase() == EvaluationPhase::leavingInitialization;
    // A continued iteration keeps its active relations, since they were gathered by the earlier
    // passes of the same event.
    if (context_.demand == DemandCode::eventIndicators || (block_.eventEvaluation && !continued)) {
      block_.crossingActive = {};
    }
    if (block_.eventEvaluation) {
      block_.solverRealBlock.nextTimeEvent = noTimeEvent;
      block_.eventHandled = true;
      eventStartHook(block_);
    }
    StartPass();
  }

  void StartPass() {
    if (++block_.restartIteration % passesPerRelationReset == 0) block_.crossingActive = {};
    if (block_.eventEvaluation) ++block_.eventPassCount;
    // Cleared before each pass, so that what is read afterwards was raised by that pass alone.
    block_.iterationRequest = block_.repeatPass = block_.parametersChangedInPass = false;
  }

  Next RunPass() {
    modelEquations(model_, context_);
    // Ends when the equations succeed or ContinueHomotopy declines to go on.
    while (context_.qiErr != QiErr::ok && ContinueHomotopy(context_)) {
      model_.modelHomotopyHook(context_);
      modelEquations(model_, context_);
    }
    if (block_.inlineIntegration && PromoteIfAnIndicatorCrossed()) {
      StartIteration();
      return Next::anotherPass;
    }

    // Pass 25 may still restart; if pass 26 is unsettled as well, the driver gives up.
    const bool withinLimit = block_.restartIteration <= block_.maxRestartIterations;
    // With relations present, an initial call counts as unsettled until Restart clears
    // initialCall, so initialization takes at least two passes.
    const bool unsettled = InitializingRelations() || block_.iterationRequest || block_.repeatPass;
    // A pending initial repeat restarts regardless of the limit.
    if (block_.initialRepeat != InitialRepeat::none || (unsettled && withinLimit)) return Restart();
    withinLimit ? Complete() : GiveUp();
    return Next::leave;
  }

  Next Restart() {
    // Leaves the level unraised; Run then hands the error to the context.
    if (block_.errorCode != QiErr::ok) return Next::leave;
    ReportRestart();
    // A requested repeat gets one more pass with initialCall still set. The restart after that
    // clears both, and only the pass following it can settle.
    if (block_.initialRepeat == InitialRepeat::requested) {
      block_.initialRepeat = InitialRepeat::running;
    } else {
      block_.initialRepeat = InitialRepeat::none;
      block_.initialCall = false;
    }
    // The flag survives only if the pass itself changed parameters again.
    block_.parametersChanged = block_.parametersChanged && block_.parametersChangedInPass;
    block_.eventEvaluation = block_.eventHandled = true;
    context_.levelDone = EvaluationLevel::nothing;

    if (!DriverIterates()) {
      block_.evaluationPhase = EvaluationPhase::furtherPass;
      return Next::leave;
    }
    block_.evaluationPhase = EvaluationPhase::converged;
    StartPass();
    return Next::anotherPass;
  }

  // One pass beyond the limit runs with reports on, to show what does not settle.
  void ReportRestart() {
    if (solver_.flags.reportRestarts) {
      if (DriverIterates()) runtimeMessage("Iterating to find consistent restart conditions.");
    } else if (block_.restartIteration == block_.maxRestartIterations && !solver_.flags.quiet) {
      runtimeMessage("");
      runtimeMessage("On the final iteration for restart conditions we get:");
      solver_.flags.reportRestarts = true;
    }
  }

  void GiveUp() {
    runtimeMessage("");
    runtimeInfoNumber("ERROR: Finding consistent restart conditions failed at time: ", context_.time);
    runtimeMessage("");
    context_.qiErr = block_.errorCode = QiErr::failed;
  }

  void Complete() {
    block_.evaluationPhase = EvaluationPhase::converged;
    // Restart may have cleared initialCall, so the latch restores it here. The delay counters and
    // the crossing prediction below then still see an initialization.
    block_.initialCall = std::exchange(block_.initialCallLatch, false);
    if (solver_.flags.reportRestarts && (InitializingRelations() || block_.restartIteration > 1)) {
      runtimeInfoNumber("      during event at Time : ", context_.time);
    }
    if (block_.initialCall) resetDelayCounters();
    if (solver_.crossingPrediction != CrossingPrediction::off) PredictCrossings();
    if (block_.eventEvaluation) {
      SettleRelations();
      AcceptSamples(block_);
    }
    // Set last, so that an exception on the way here does not mark the level as done.
    context_.levelDone = LevelOf(context_.demand);
  }

  void PredictCrossings() {
    const bool scale = solver_.crossingPrediction == CrossingPrediction::scaleDerivatives;
    crossingStepFactor(block_, context_.time, block_.initialCall, block_.eventEvaluation,
                       context_.eventIndicators.first(2 * model_.modelDimensions().ncross),
                       scale ? context_.derivatives : std::span<double>());
  }

  void SettleRelations() {
    for (std::size_t relation = 1; relation <= relationCount(); ++relation) {
      const std::span indicators = context_.eventIndicators.subspan(2 * relation - 2, 2);
      // Relations count from 1: relation 3 owns the indicators at 4 and 5.
      unsigned& flags = block_.crossingFlags[relation];
      if (block_.crossingActive[relation]) {
        // An active relation keeps both lasting bits, so flags of 7 become 3.
        flags &= relationValue | relationParked;
      } else {
        // Parks both indicators of an inactive relation that was marked or whose second indicator
        // is zero. The mark itself is then dropped, and flags of 7 become 1.
        if ((flags & relationParked) != 0 || indicators[1] == 0) std::ranges::fill(indicators, parkedIndicator);
        flags &= relationValue;
      }
    }
    // Copied after parking, so the next step is compared with the settled values.
    if (block_.inlineIntegration) std::ranges::copy(context_.eventIndicators, block_.crossingHistory.begin());
  }

  const Model& model_;
  EvaluationContext& context_;
  InstanceDataBlock& block_;
  SolverIntBlock& solver_;
};

}  // namespace

// Works on the caller's context in place, so its demand may come back changed by a demotion.
QiErr evaluateModel(const Model& model, EvaluationContext& context) {
  const ScopedInstanceData current(context.block);
  try {
    Evaluation(model, context).Run();
  } catch (const std::exception&) {
    // A runtime error, or a lack of memory. Neither may unwind into CVODE.
    resetFunctionStack();
    context.qiErr = QiErr::failed;
  }
  return context.qiErr;
}

// Builds a context for this one call, so a change of demand inside it does not reach the caller.
QiErr modelBlock(const Model& model, ModelValues& values, DemandCode demand) {
  EvaluationContext context = values.ContextFor(demand, StandInInstanceData());
  return evaluateModel(model, context);
}

}  // namespace corvath
