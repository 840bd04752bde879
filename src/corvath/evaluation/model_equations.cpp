/*
 * Runs a model's groups of equations once, in the order outputs, derivatives, auxiliaries, since a
 * later group may read what an earlier one wrote. When initialising, the initial section and the
 * initial equations come first, and they reset levelDone so that the demanded levels are computed
 * afresh after them. The block's flags and phase choose what runs, and its errorCode carries a
 * failure or a finished homotopy step out to the context.
 */
#include "corvath/evaluation/model_equations.hpp"

#include "corvath/support/runtime/storage.hpp"

namespace corvath {
namespace {

bool SectionHookFlag(const EvaluationContext& context) {
  return context.block.inlineIntegration && context.block.solverIntBlock.inlineSectionHook &&
         context.demand == DemandCode::eventIndicators;
}

void RunInitialSection(const Model& model, EvaluationContext& context) {
  InstanceDataBlock& block = context.block;
  // Without a repeat, only an initial call gets further, and it requests another pass even if the
  // phase then keeps the section from running. With a repeat, initialCall is not consulted and no
  // pass is requested here.
  if (block.initialRepeat == InitialRepeat::none) {
    if (!block.initialCall) return;
    block.iterationRequest = true;
  }
  if (block.evaluationPhase >= EvaluationPhase::furtherPass) return;
  context.levelDone = EvaluationLevel::nothing;
  model.InitialSection(context);
}

bool InitialEquationsAreDue(const InstanceDataBlock& block) {
  if (block.initialRepeat != InitialRepeat::none) return block.initialRepeat == InitialRepeat::running;
  return block.initialCall && !block.solverIntBlock.skipInitialEquations;
}

void RunInitialEquations(const Model& model, EvaluationContext& context) {
  context.levelDone = EvaluationLevel::nothing;
  model.Outputs(context);
  model.Derivatives(context);
  // The hook must see initialCall as false; it is raised again afterwards for the rest of the
  // pass.
  context.block.initialCall = false;
  model.modelSectionHook(context, SectionPoint::afterInitialEquations, SectionHookFlag(context));
  context.block.initialCall = true;
}

// Whether the initial equations just solved were only a step of a homotopy. At lambda = 1 the homotopy ends.
bool EndHomotopyStep(InstanceDataBlock& block) {
  if (!block.homotopyActive) return false;
  if (block.homotopyLambda < 1) {
    // An error already set is kept, so that ContinueHomotopy halves the step instead of moving on
    // from a point that was not solved.
    if (block.errorCode == QiErr::ok) block.errorCode = QiErr::homotopyStepDone;
    return true;
  }
  block.homotopyActive = false;
  block.homotopyLambda = 1;
  return false;
}

// Whether the level is to be computed now. If so, it counts as done from here on.
bool BeginLevel(EvaluationContext& context, EvaluationLevel level) {
  // With outputs done and derivatives demanded, only the derivatives run. An event evaluation or a
  // demand for event indicators runs every level, even those already done, and levelDone then
  // climbs again from outputs.
  const bool missing = LevelOf(context.demand) >= level && context.levelDone < level;
  const bool everyLevel = context.block.eventEvaluation || context.demand == DemandCode::eventIndicators;
  if (!(missing || everyLevel) || context.block.evaluationPhase == EvaluationPhase::suppressed) return false;
  context.levelDone = level;
  return true;
}

void RunPass(const Model& model, EvaluationContext& context) {
  RunInitialSection(model, context);
  model.modelSectionHook(context, SectionPoint::beforeEquations, false);
  if (InitialEquationsAreDue(context.block)) {
    RunInitialEquations(model, context);
    if (EndHomotopyStep(context.block)) return;
  }
  if (BeginLevel(context, EvaluationLevel::outputs)) model.Outputs(context);
  if (BeginLevel(context, EvaluationLevel::derivatives)) model.Derivatives(context);
  if (BeginLevel(context, EvaluationLevel::auxiliaries)) model.Auxiliaries(context);
  model.modelSectionHook(context, SectionPoint::afterLevels, SectionHookFlag(context));
  resetFunctionStack();
}

}  // namespace

void modelEquations(const Model& model, EvaluationContext& context) {
  RunPass(model, context);
  // An ok in the block does not overwrite a code that the context already holds.
  if (context.block.errorCode != QiErr::ok) context.qiErr = context.block.errorCode;
}

}  // namespace corvath
