/*
 * Builds a model's working storage from its constant tables and carries it through the start of a
 * run. The constructor derives the registry's entries and the default texts from one parameter
 * list, so the two agree by position. ModelSetUpSystem then ties the registry to a new system's
 * arrays, and LoadModelData fills in data and parameter values. Bind hands an instance its slices
 * of the registry and a pointer to its flag in checked_, which RequireCheckedParameters reads
 * later.
 */
#include "runtime/model/model.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "runtime/core/exit.hpp"
#include "runtime/core/global_params.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/state_status.hpp"
#include "runtime/data/expressions/global_param_evaluator.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {
namespace {

// The projection may be a lambda, a function or a member pointer, since std::invoke takes them
// all. The element type is decayed, so a projection that yields a reference still fills the column
// with copies.
template <class Table, class Projection>
auto Column(const Table& table, Projection project) {
  std::vector<std::decay_t<std::invoke_result_t<Projection, decltype(table.front())>>> column;
  column.reserve(table.size());
  for (const auto& row : table) column.push_back(std::invoke(project, row));
  return column;
}

std::size_t CountOf(ParamType type, const Instance& instance) {
  return std::ranges::count(instance.type.parameters, type, &Parameter::type);
}

// Dies with the system, and takes the system's arrays out of the registry as it does.
struct RegistryBinding {
  ~RegistryBinding() {
    // The variables stay bound because the model owns them, while the states and the extra reals
    // belong to the system.
    if (model != nullptr) model->parameters().Bind(model->variables(), {}, {});
  }
  Model* model = nullptr;
};

}  // namespace

Model::Model(const ModelDefinition& definition) : Model(definition, ListParameters(definition)) {}

// The parameter list is a temporary of the public constructor. The default texts outlive it
// because they are views of the definition's text.
Model::Model(const ModelDefinition& definition, const std::vector<ModelParameter>& parameters)
    : definition_(definition),
      variables_(definition.variables.size()),
      defaultTexts_(Column(parameters, [](const ModelParameter& listed) { return listed.parameter.defaultText; })),
      registry_(Column(parameters, &ModelParameter::entry), Column(definition.instances, InstanceName)),
      checked_(std::make_unique<bool[]>(definition.instances.size())) {
  registry_.Bind(variables_, {}, {});
}

// An instance's values start after those of the instances listed before it, counted separately for
// each type. If two earlier instances have 2 and 3 reals and this one has 4, its slice is reals 5
// to 8. This holds only while ListParameters numbers the values in the same instance order.
BoundInstance Model::Bind(const Instance& instance) const {
  const auto listed = std::ranges::find(definition_.instances, instance);
  if (!instance.type.parameters.empty() && listed == definition_.instances.end()) {
    throw std::logic_error(std::string(definition_.name) + " binds " + InstanceName(instance) + " (" +
                           std::string(instance.alias) + "), which has parameters but is not in its instances[]");
  }
  const auto slice = [&](auto values, ParamType type) {
    for (const Instance& earlier : definition_.instances) {
      if (earlier == instance) break;
      values = values.subspan(CountOf(type, earlier));
    }
    return values.first(CountOf(type, instance));
  };
  // An instance without parameters may be unlisted; it then gets empty slices and a null flag.
  bool* const checked =
      listed == definition_.instances.end() ? nullptr : &checked_[listed - definition_.instances.begin()];
  return {instance, slice(registry_.reals(), ParamType::real), slice(registry_.integers(), ParamType::integer),
          slice(registry_.texts(), ParamType::text), checked};
}

void Model::ForgetParameterChecks() { std::fill_n(checked_.get(), definition_.instances.size(), false); }

void Model::RequireCheckedParameters() {
  bool unchecked = false;
  for (std::size_t i = 0; i < definition_.instances.size(); ++i) {
    const Instance& instance = definition_.instances[i];
    // Instances listed only for their fixed variables or states have nothing to check.
    if (instance.type.parameters.empty() || checked_[i]) continue;
    MessageFprintf(stderr,
                   "\nNo _init has checked the parameters of %s (%s): the network's Initialize must call its _init, "
                   "which checks them with a ParameterCheck.\n",
                   InstanceName(instance).c_str(), std::string(instance.alias).c_str());
    unchecked = true;
  }
  // Ending after the loop lets one run report every unchecked instance.
  if (unchecked) TerminateRun();
}

std::unique_ptr<GlobalSystem> Model::ModelSetUpSystem(RuntimeContext& context) {
  InstallGlobalParamEvaluator(context);
  std::unique_ptr<GlobalSystem> system = InitGlobalSystem(context, SizesOf(definition_));
  system->equations = this;
  system->variables = variables_;
  SetGlobalSystemFixed(*system, Column(definition_.fixedVariables, &PresetVariable::variable));
  system->Get<RegistryBinding>().model = this;
  // The previous system must be gone by now, since its RegistryBinding would empty these spans
  // when it dies.
  registry_.Bind(variables_, system->states, system->extraReals);
  // Last, as a system that fails to be made must not stay current.
  SetGlobalSystem(system.get());
  return system;
}

void Model::LoadModelData(GlobalSystem& system) {
  // SizesOf reserves one state even for a model that has none, and this gives it its value.
  if (definition_.states.empty()) system.states[0] = 0;
  ModelRegisterData(system);
  ReadModelParameters(system);
}

void Model::ModelRegisterData(GlobalSystem& system) const {
  if (definition_.registerData != nullptr) definition_.registerData(system);
}

void Model::qelAddGlobalParamsFromMemory(GlobalSystem& system, std::string& message) const {
  SetGlobalParamsRead(system, true);
  for (const GlobalParameter& global : definition_.globalParameters) {
    AddGlobalParam(system, global.name, global.valueText, GlobalParamType::real, message);
  }
}

void Model::ReadModelParameters(GlobalSystem& system) {
  // The older revision has evaluated its global parameters as it declared them.
  const bool newer = system.context.revision == Revision::newer;
  std::string message;
  qelAddGlobalParamsFromMemory(system, message);
  // For the older revision this is true without a call, so only the filling below can fail.
  const bool evaluated = !newer || EvaluateGlobalParams(system, HostValues::keep, message);
  const bool filled = registry_.FillParamsFromStrings(system, defaultTexts_, message) == ParamResult::ok;
  if (newer) SetGlobalParamsRead(system, false);

  // A failed evaluation of the global parameters alone is printed and the run goes on; only
  // parameters left unfilled end it.
  if (!evaluated || !filled) MessageFprintf(stderr, "%s", message.c_str());
  if (!filled) SystemExit(1);
}

void Model::ModelUpdateStatesFromVariables(GlobalSystem& system) const {
  if (system.runFlags.initnec()) return;
  // The loop runs over the table and not the system's states, so a placeholder state is left
  // alone.
  for (std::size_t state = 0; state < definition_.states.size(); ++state) {
    system.context.changes.UpdateIfChanged(system.states[state], variables_[definition_.states[state].variable]);
  }
}

void Model::ModelSetLockedStates(GlobalSystem& system) const {
  // Parentheses make this a vector of that many zeros. The count comes from SizesOf, so a model
  // without states still passes one entry, for the placeholder.
  const std::vector<int> noneLocked(SizesOf(definition_).explicitStates);
  if (!SetLockedStates(system, noneLocked)) MessageFprintf(stderr, "Failed to set the locked states status.\n");
}

std::vector<std::string> Model::GetVariableInfoTable() const { return Column(definition_.variables, VariableInfo); }

}  // namespace qel
