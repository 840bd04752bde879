// A model as constant tables. They are the only source of its parameter registry, of its variable strings and of its
// unit's modelDescription.xml.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/sim_options.hpp"
#include "runtime/model/component.hpp"

namespace qel {

class Model;

struct Variable {
  int index;  // its place in the table, which the model's enumeration of its variables gives
  Instance owner;
  std::string_view name;
  std::string_view title;
  std::string_view unit;
  // The number that names the variable in its line of the model's variable information, as "Param_Id=61"; nothing
  // computes with it. A new variable takes any number that no other variable of its model has.
  int paramId;
  // The flag that opens that line: true for a variable that a run stores in its results and shows, false for an
  // intermediate one such as a power that no port carries. It changes no value, and the units store no results.
  bool saved = true;

  constexpr bool hidden() const { return name.empty(); }
};

// A variable without a public name.
constexpr Variable Hidden(int index, int paramId, bool saved) { return {index, {}, "", "", "", paramId, saved}; }

struct Port {
  std::string_view name;
  int variable;  // that an input is copied into, or an output from
  std::string_view title;
  std::string_view unit;
};

// A fixed variable, which takes its value from the registry throughout.
struct PresetVariable {
  int variable;
  std::string_view defaultText = "0";
};

// A state, whose initial value the registry holds. The index is its place among the system's states and derivatives,
// which the network's equations name by the model's enumeration of its states; a row's index is its place in the table.
struct StateVariable {
  int index;
  int variable;
  std::string_view defaultText = "0";  // of the initial value
};

// A default that differs from the one that the instance's type declares.
struct ParameterValue {
  Instance instance;
  std::string_view name;
  std::string_view defaultText;
};

struct GlobalParameter {
  std::string_view name;
  std::string_view valueText;
};

struct ModelDefinition {
  const char* name;  // the model identifier
  std::string_view description;

  // Those that own registry entries, in the registry's order: every instance with parameters, fixed variables or
  // states, and no other. Each has its parameters, then its fixed variables, then the initial values of its states.
  std::span<const Instance> instances;
  std::span<const ParameterValue> parameterValues;
  std::span<const GlobalParameter> globalParameters;  // all are reals

  std::span<const Variable> variables;
  std::span<const PresetVariable> fixedVariables;
  std::span<const StateVariable> states;  // with none, the system has one placeholder state that stays 0
  // The unit's interface, in the order of its value references and under the names that a master sees. An input is
  // copied into its variable, which unitInterface owns, before each evaluation, and an output out of its own after it.
  std::span<const Port> inputs;
  std::span<const Port> outputs;

  SimOptionStrings options;
  void (*registerData)(GlobalSystem&) = nullptr;  // puts embedded tables where the components look for them
  std::unique_ptr<Model> (*make)() = nullptr;     // MakeModel, of frame.hpp
};

// The default options of the two generations: Euler steps of a microsecond, and the variable-step solver.
constexpr SimOptionStrings fixedStepOptions{"0 10 0.01 1e+30 1e-07 1e-06 1 0.1", "0 0 0 0 40 0 0 0 0 0"};
constexpr SimOptionStrings variableStepOptions{"0 10 0.01 1e+30 1e-07 0.001 1 0.1", "0 0 0 0 8 0 0 0 0 0"};

// Each folder of models/ defines this, and the template that it is linked with calls it.
const ModelDefinition& UnitDefinition();

// What follows from the tables.

SystemSizes SizesOf(const ModelDefinition& definition);

// One entry of the registry. For a fixed variable or an initial value, name, title and unit are those of the variable.
struct ModelParameter {
  ParamRegistryEntry entry;
  Instance owner;
  Parameter parameter;
};

// In the registry's order. Throws std::logic_error if a parameter value names no parameter.
std::vector<ModelParameter> ListParameters(const ModelDefinition& definition);

// "PID001 instance 2"
std::string InstanceName(const Instance& instance);

// "ipart@pid_3"
std::string DataPath(std::string_view name, const Instance& owner);

// "1 PID001 instance 2 integral part Param_Id=61 Data_Path=ipart@pid_3"
std::string VariableInfo(const Variable& variable);

}  // namespace qel
