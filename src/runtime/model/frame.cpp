#include "runtime/model/frame.hpp"

namespace qel {

CheckingFrame::Flags CheckingFrame::TakeReport(Evaluation& evaluation, Flags flags, const Instance& instance) {
  DiscontinuityState& state = evaluation.discontinuity();
  if (flags.block < CallFlag::discontinuity) flags.block = state.GetDisconStatus();
  state.CheckSubmodelDisconFlag(flags, instance.type.code, instance.number);
  state.SetDisconModeAndStatus(flags.block);
  evaluation.flag = flags.block;
  return flags;
}

void PerturbingFrame::Perturb() {
  if (!perturbed_) perturbed_ = evaluation.system.context.perturbation.PerturbVariableAlternately(variables());
}

}  // namespace qel
