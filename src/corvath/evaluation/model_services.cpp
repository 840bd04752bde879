/*
 * Gives the code around a model its sizes, start values, Jacobian request and library path,
 * keeping no state here; the Jacobian request is stored in the data block for later evaluations.
 */
#include "corvath/evaluation/model_services.hpp"

#include "platform/library_path.hpp"

namespace corvath {

SignalDimensions signalDimensions(const Model& model) {
  const ModelDimensions size = model.modelDimensions();
  return {size.nx, size.nu, size.ny, size.nw, size.np};
}

QiErr fillStartValuesEx(const Model& model, const StartValues& values, const ResultFileBlock* resultBlock) {
  return resultBlock ? QiErr::ok : model.modelStartValues(values);
}

void setJacobianMatricesEx(InstanceDataBlock& block, const JacobianRequest& request, int* status) {
  block.jacobianRequest = request;
  // Must follow the copy, which would otherwise overwrite the flag with the one in the request.
  block.jacobianRequest.jacobianStatusGiven = status != nullptr;
  if (status) *status = 0;
}

std::string ownLibraryPath() {
  constexpr std::size_t longestPath = 999;
  return platform::OwnLibraryPath().value_or("").substr(0, longestPath);
}

}  // namespace corvath
