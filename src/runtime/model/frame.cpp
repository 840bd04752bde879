#include "runtime/model/frame.hpp"

namespace qel {

CallFlag CheckingFrame::TakeReport(DiscontinuityState& state, DiscontinuityState::EvaluationFlags& flags,
                                   const Instance& instance) {
  if (flags.block < CallFlag::discontinuity) flags.block = state.GetDisconStatus();
  state.CheckSubmodelDisconFlag(flags, instance.type.code, instance.number);
  state.SetDisconModeAndStatus(flags.block);
  return flags.block;
}

void PerturbingFrame::Perturb() {
  if (!perturbed_) perturbed_ = system.context.perturbation.PerturbVariableAlternately(variables_);
}

}  // namespace qel
