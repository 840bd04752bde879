// A model at work: its variables, its parameters and its components' stores, with the hooks that a template calls at
// the start and the end of a run. All of that is the same for every model; frame.hpp adds the equations.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/equations.hpp"
#include "runtime/core/param_registry.hpp"
#include "runtime/model/model_definition.hpp"

namespace qel {

class Model : public Equations {
 public:
  explicit Model(const ModelDefinition& definition);
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  const ModelDefinition& definition() const { return definition_; }
  ParamRegistry& parameters() { return registry_; }
  // They keep their values from one system to the next.
  std::span<double> variables() { return variables_; }

  // The instance with its parameter values. Throws std::logic_error for one with parameters that the tables do not
  // list.
  BoundInstance Bind(const Instance& instance) const;

  // A new system for this model, made current. The model serves one system at a time, and must outlive it.
  std::unique_ptr<GlobalSystem> ModelSetUpSystem(RuntimeContext& context);

  // The start of a run, in this order. The first does what the next two do, after zeroing a placeholder state.
  void LoadModelData(GlobalSystem& system);
  void ModelRegisterData(GlobalSystem& system) const;
  // Gives every parameter that the host has not set its default. One that cannot be evaluated is fatal.
  void ReadModelParameters(GlobalSystem& system);
  // Calls every component's _init, between ForgetParameterChecks and RequireCheckedParameters.
  virtual void ModelInitSubmodels(GlobalSystem& system) = 0;
  // So that a run which failed during its start leaves no check behind for the next.
  void ForgetParameterChecks();
  // Ends the run, naming each instance with parameters for which no ParameterCheck has been made since then.
  void RequireCheckedParameters();
  // A run that continues an earlier one takes its states from the variables.
  void ModelUpdateStatesFromVariables(GlobalSystem& system) const;
  void ModelSetLockedStates(GlobalSystem& system) const;

  // The end of a run.
  virtual void ModelResetStores() = 0;

  // Declares the model's global parameters, and marks the table as filled so that no file is looked for.
  void qelAddGlobalParamsFromMemory(GlobalSystem& system, std::string& message) const;

  std::vector<std::string> GetVariableInfoTable() const override;

 private:
  Model(const ModelDefinition& definition, const std::vector<ModelParameter>& parameters);

  const ModelDefinition& definition_;
  std::vector<double> variables_;
  std::vector<std::string_view> defaultTexts_;
  ParamRegistry registry_;
  std::unique_ptr<bool[]> checked_;  // for each of the instances, in their order
};

}  // namespace qel
