/*
 * Runs the model's equations for the FMI calls and turns the outcome into an FMI status. A request
 * for a level ends at once if that level is done; otherwise the demand is adapted to the
 * instance's mode, the equations run on a context made from the instance, and the code they return
 * is kept in qiErr. The evaluation phase in the instance data is shared with the callers: they may
 * set it beforehand, and callModelBlock leaves it at converged.
 */
#include "corvath/fmi/model_call.hpp"

#include <utility>

#include "corvath/evaluation/evaluation_driver.hpp"
#include "corvath/fmi/termination.hpp"
#include "corvath/support/runtime/messages.hpp"

namespace corvath {
namespace {

// Codes by which a model reports success with a remark.
constexpr QiErr firstRemark{-995};
constexpr QiErr lastRemark{-990};

// Passes the runtime's messages to the logger of the instance being evaluated; a level that is
// neither information nor warning becomes fmi2Error.
class LoggerSink final : public MessageSink {
 public:
  explicit LoggerSink(InstanceLogger& logger) : logger_(logger) {}

  void logRuntimeMessage(std::string_view text, Delivery delivery, MessageLevel level) override {
    const fmi2Status status = level == MessageLevel::information ? fmi2OK
                              : level == MessageLevel::warning   ? fmi2Warning
                                                                 : fmi2Error;
    logger_.LogPlainText(status, text, delivery == Delivery::atOnce);
  }

 private:
  InstanceLogger& logger_;
};

// Sets the phase that goes with the instance's mode, and returns the demand that does.
DemandCode AdaptToMode(ModelInstance& instance, DemandCode demand) {
  if (instance.mode >= modeEventDone) return demand;
  InstanceDataBlock& block = instance.instanceData;
  const bool inEventMode = instance.mode >= modeEvent;
  if (inEventMode && std::exchange(instance.firstEventIteration, false)) {
    setEvaluationPhase(block, EvaluationPhase::firstPass);
  } else if (getEvaluationPhase(block) == EvaluationPhase::converged) {
    // Converged is what the last evaluation left behind, so no caller has chosen a phase since. A
    // chosen one, such as furtherPass, is kept.
    setEvaluationPhase(block, EvaluationPhase::plain);
  }
  if (inEventMode) return DemandCode::eventIteration;
  return instance.mode == modeInitialization ? DemandCode::initialization : demand;
}

}  // namespace

void Evaluate(ModelInstance& instance, DemandCode demand) {
  LoggerSink sink(instance.logger);
  const ScopedMessageSink evaluatingInstance(sink);
  EvaluationContext context = instance.ContextFor(demand);
  context.states = instance.evaluatedStates;
  const QiErr qiErr = evaluateModel(instance.model, context);
  // Codes from -995 to -990 become ok here, so -992 passes as success while -996 and -989 stay as
  // they are.
  instance.qiErr = qiErr >= firstRemark && qiErr <= lastRemark ? QiErr::ok : qiErr;
  // The equations count a level as done when they begin it.
  if (instance.qiErr != QiErr::ok) instance.levelDone = EvaluationLevel::nothing;
}

EvaluationResult callModelBlock(ModelInstance& instance, DemandCode demand, const char* callName) {
  Evaluate(instance, AdaptToMode(instance, demand));
  // Taken before the phase is overwritten, as converged would otherwise read true after every
  // pass.
  const EvaluationResult result{instance.qiErr,
                                getEvaluationPhase(instance.instanceData) == EvaluationPhase::converged};
  setEvaluationPhase(instance.instanceData, EvaluationPhase::converged);
  instance.valuesChanged = false;
  if (result.failed() && callName != nullptr) ReportFailedEvaluation(instance, fmi2Error, callName);
  return result;
}

fmi2Status EnsureLevel(ModelInstance& instance, EvaluationLevel level, const char* callName) {
  if (instance.levelDone >= level) return fmi2OK;
  const EvaluationResult result = callModelBlock(instance, DemandFor(level), callName);
  if (!result.failed()) return fmi2OK;
  return result.qiErr == QiErr::failed ? fmi2Discard : enterErrorState(instance);
}

fmi2Status ReportFailedEvaluation(ModelInstance& instance, fmi2Status status, const char* callName) {
  return instance.logger.logInstanceMessage(status, "%s: modelBlock failed, QiErr = %d", callName,
                                            static_cast<int>(instance.qiErr));
}

}  // namespace corvath
