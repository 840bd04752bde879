// Small services through which the code around a model reaches it.
#pragma once

#include <cstddef>
#include <string>

#include "corvath/evaluation/model.hpp"

namespace corvath {

struct ResultFileBlock;

// The sizes of the numeric variables.
struct SignalDimensions {
  std::size_t nx, nu, ny, nw, np;
};

SignalDimensions signalDimensions(const Model& model);

// The result writer passes its block, and with it live values, for the model to declare and fill result signals. No
// model has any, so such a call writes nothing.
QiErr fillStartValuesEx(const Model& model, const StartValues& values, const ResultFileBlock* resultBlock);
inline QiErr fillStartValues(const Model& model, const StartValues& values) {
  return fillStartValuesEx(model, values, nullptr);
}

// Asks the block's evaluations for the matrices of the linearised model; an empty request withdraws that.
void setJacobianMatricesEx(InstanceDataBlock& block, const JacobianRequest& request, int* status);
inline void setJacobianMatrices(InstanceDataBlock& block, const JacobianRequest& request) {
  setJacobianMatricesEx(block, request, nullptr);
}

// The path of the unit's library file, at most 999 characters of it; empty when it cannot be found.
std::string ownLibraryPath();

}  // namespace corvath
