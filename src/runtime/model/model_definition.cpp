/*
 * Derives from a model's constant tables the system's sizes, the ordered parameter list and the
 * strings that name instances and variables. ListParameters fixes the order and the value indices
 * on which the registry and Model::Bind rely, and then puts the model's own defaults over those of
 * the types.
 */
#include "runtime/model/model_definition.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace qel {
namespace {

Parameter AsParameter(ParamType type, const Variable& variable, std::string_view defaultText) {
  return {type, variable.name, variable.title, variable.unit, defaultText};
}

// Both the instance and the name must match, as instances of one type share their parameter names.
// If two rows name the same parameter, the later one wins.
void ApplyValue(std::vector<ModelParameter>& list, const ParameterValue& value) {
  const auto found = std::ranges::find_if(list, [&](const ModelParameter& listed) {
    return listed.owner == value.instance && listed.parameter.name == value.name;
  });
  if (found == list.end()) throw std::logic_error("no parameter " + DataPath(value.name, value.instance));
  found->parameter.defaultText = value.defaultText;
}

}  // namespace

SystemSizes SizesOf(const ModelDefinition& definition) {
  const auto count = [](const auto& table) { return static_cast<int>(table.size()); };
  return {.explicitStates = std::max(count(definition.states), 1),
          .variables = count(definition.variables),
          .inputs = count(definition.inputs),
          .outputs = count(definition.outputs)};
}

// Value indices run on across the instances, with one count for each type. Two instances with 2
// and 3 reals get 0 and 1, then 2, 3 and 4, whatever integers or texts lie between them.
std::vector<ModelParameter> ListParameters(const ModelDefinition& definition) {
  std::vector<ModelParameter> list;
  std::map<ParamType, int> valueCounts;
  for (int owner = 0; owner < std::ssize(definition.instances); ++owner) {
    const Instance& instance = definition.instances[owner];
    const auto addIfOwned = [&](ParamType type, int valueIndex, const auto& preset) {
      const Variable& variable = definition.variables[preset.variable];
      // Both tables are scanned whole for each instance, so a row is added only in its owner's
      // turn.
      if (variable.owner != instance) return;
      list.push_back(
          {{type, valueIndex, preset.variable, owner}, instance, AsParameter(type, variable, preset.defaultText)});
    };

    for (const Parameter& parameter : instance.type.parameters) {
      // A count starts at 0 when its type is first met, and -1 stands for no variable.
      list.push_back({{parameter.type, valueCounts[parameter.type]++, -1, owner}, instance, parameter});
    }
    for (const PresetVariable& fixed : definition.fixedVariables) {
      addIfOwned(ParamType::fixedVariable, fixed.variable, fixed);
    }
    for (int state = 0; state < std::ssize(definition.states); ++state) {
      // The value index here is the state's row, whereas a fixed variable uses its variable's
      // index.
      addIfOwned(ParamType::stateInitialValue, state, definition.states[state]);
    }
  }
  // This comes last because it searches the finished list.
  for (const ParameterValue& value : definition.parameterValues) ApplyValue(list, value);
  return list;
}

std::string InstanceName(const Instance& instance) {
  return std::string(instance.type.code) + " instance " + std::to_string(instance.number);
}

std::string DataPath(std::string_view name, const Instance& owner) {
  return std::string(name).append("@").append(owner.alias);
}

// A hidden variable has no owner or path worth printing, so its line stops early, as in "0 HIDDEN
// Param_Id=7". The brackets are left out when the unit is empty.
std::string VariableInfo(const Variable& variable) {
  std::string text = variable.saved ? "1 " : "0 ";
  const std::string id = " Param_Id=" + std::to_string(variable.paramId);
  if (variable.hidden()) return text + "HIDDEN" + id;

  text.append(InstanceName(variable.owner)).append(" ").append(variable.title);
  if (!variable.unit.empty()) text.append(" [").append(variable.unit).append("]");
  return text + id + " Data_Path=" + DataPath(variable.name, variable.owner);
}

}  // namespace qel
