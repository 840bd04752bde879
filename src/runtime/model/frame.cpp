/*
 * Holds the less frequent steps of the evaluation frames, which the inline code enters only after
 * a test: an index out of range, a pending report, or a perturbation not yet made.
 */
#include "runtime/model/frame.hpp"

#include <string>

#include "runtime/core/messages.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {

void StateView::Overreach(const ModelDefinition& tables, Of of, int state) {
  const std::size_t listed = tables.states.size();
  const std::string count = listed == 0 ? "no states" : listed == 1 ? "1 state" : std::to_string(listed) + " states";
  MessageFprintf(stderr, "\n%s's network %s %d, and its definition lists %s in states[].\n", tables.name,
                 of == Of::derivatives ? "writes the derivative of state" : "takes state", state, count.c_str());
  TerminateRun();
}

CheckingFrame::Flags CheckingFrame::TakeReport(Evaluation& evaluation, Flags flags, const Instance& instance) {
  DiscontinuityState& state = evaluation.discontinuity();
  // A flag already at discontinuity or beyond is kept; a lower one is replaced by the state's
  // current status before the check.
  if (flags.block < CallFlag::discontinuity) flags.block = state.GetDisconStatus();
  state.CheckSubmodelDisconFlag(flags, instance.type.code, instance.number);
  state.SetDisconModeAndStatus(flags.block);
  // Without this the next block would still run under the old flag.
  evaluation.flag = flags.block;
  return flags;
}

bool PerturbingFrame::PerturbNext(Evaluation& evaluation, std::span<double> variables) {
  return evaluation.system.context.perturbation.PerturbVariableAlternately(variables);
}

}  // namespace qel
