// The rules that a model's tables keep, checked as MakeModel compiles. A table that breaks one stops the build, and the
// compiler's report names the table and the row, counted from 0, as the arguments of the check, above the line that
// says what is wrong:
//
//   in 'constexpr' expansion of 'qel::CheckRow<definition, qel::Table::states, 1>()'
//   error: expression '<throw-expression>' is not a constant expression
//      43 |       throw "the index in the row is not its place in the table; list the states in the order of ...";
//
// With the library's assertions on, as in the sanitizers' build, a check may instead be named as
// "'consteval void qel::CheckRow() [with ... Table table = qel::Table::states; int row = 1]' called in a constant
// expression".
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

#include "runtime/model/model_definition.hpp"

namespace qel {

consteval bool Lists(std::span<const Instance> instances, const Instance& instance) {
  return std::ranges::find(instances, instance) != instances.end();
}

consteval bool NamesVariable(const ModelDefinition& tables, int variable) {
  return variable >= 0 && variable < std::ssize(tables.variables);
}

// A fixed variable or a state has a registry entry only if its owner is listed.
consteval bool OwnerIsListed(const ModelDefinition& tables, int variable) {
  return Lists(tables.instances, tables.variables[variable].owner);
}

consteval bool OfTheInterface(const ModelDefinition& tables, int variable) {
  return tables.variables[variable].owner == unitInterface;
}

// The first row above this one with the same paramId, or -1.
consteval int EarlierRowWithParamId(const ModelDefinition& tables, int row) {
  for (int earlier = 0; earlier < row; ++earlier) {
    if (tables.variables[earlier].paramId == tables.variables[row].paramId) return earlier;
  }
  return -1;
}

// The earlier row is the argument, so that the report names it below the row: "'consteval void
// qel::RefuseParamIdOfRow() [with int earlierRow = 1]' called in a constant expression".
template <int earlierRow>
consteval void RefuseParamIdOfRow() {
  throw "the row's paramId is that of the earlier row named by earlierRow above; give each variable a number that no "
        "other variable of the model has";
}

consteval bool HasParameter(const ParameterValue& value) {
  const std::span<const Parameter> parameters = value.instance.type.parameters;
  return std::ranges::find(parameters, value.name, &Parameter::name) != parameters.end();
}

enum class Table { instances, variables, states, fixedVariables, inputs, outputs, parameterValues };

// A check must not hold a row in a local variable, or the compiler reports the fault without the row.
template <const ModelDefinition& tables, Table table, int row>
consteval void CheckRow() {
  if constexpr (table == Table::instances) {
    if (Lists(tables.instances.first(std::size_t{row}), tables.instances[row])) {
      throw "an earlier row lists the same instance";
    }
  } else if constexpr (table == Table::variables) {
    if (tables.variables[row].index != row) {
      throw "the index in the row is not its place in the table, so the enumeration and the table differ";
    }
    if constexpr (constexpr int earlier = EarlierRowWithParamId(tables, row); earlier >= 0) {
      RefuseParamIdOfRow<earlier>();
    }
  } else if constexpr (table == Table::states) {
    if (tables.states[row].index != row) {
      throw "the index in the row is not its place in the table; list the states in the order of their indices";
    }
    if (!NamesVariable(tables, tables.states[row].variable)) throw "the row's variable is not in variables[]";
    if (OfTheInterface(tables, tables.states[row].variable)) {
      throw "the row's variable belongs to the unit's interface, and a state's variable must belong to a component";
    }
    if (!OwnerIsListed(tables, tables.states[row].variable)) {
      throw "the owner of the row's variable is not in instances[], so the initial value has no registry entry";
    }
  } else if constexpr (table == Table::fixedVariables) {
    if (!NamesVariable(tables, tables.fixedVariables[row].variable)) throw "the row's variable is not in variables[]";
    if (OfTheInterface(tables, tables.fixedVariables[row].variable)) {
      throw "the row's variable belongs to the unit's interface, and a fixed variable must belong to a component";
    }
    if (!OwnerIsListed(tables, tables.fixedVariables[row].variable)) {
      throw "the owner of the row's variable is not in instances[], so the value has no registry entry";
    }
  } else if constexpr (table == Table::inputs) {
    if (!NamesVariable(tables, tables.inputs[row].variable)) throw "the row's variable is not in variables[]";
    if (!OfTheInterface(tables, tables.inputs[row].variable)) {
      throw "an input is copied into a variable of the unit's interface, and the row's variable belongs to a component; "
            "give it the owner unitInterface";
    }
  } else if constexpr (table == Table::outputs) {
    if (!NamesVariable(tables, tables.outputs[row].variable)) throw "the row's variable is not in variables[]";
  } else {
    if (!Lists(tables.instances, tables.parameterValues[row].instance)) {
      throw "the row's instance is not in instances[]";
    }
    if (!HasParameter(tables.parameterValues[row]))
      throw "the type of the row's instance has no parameter of that name";
  }
}

// Each row by an instantiation of its own, so that the report names it.
template <const ModelDefinition& tables, Table table, int... row>
consteval void CheckRows(std::integer_sequence<int, row...>) {
  (CheckRow<tables, table, row>(), ...);
}

// A constant only if every row keeps its rules.
template <const ModelDefinition& tables>
consteval void CheckTables() {
  CheckRows<tables, Table::instances>(std::make_integer_sequence<int, tables.instances.size()>());
  CheckRows<tables, Table::variables>(std::make_integer_sequence<int, tables.variables.size()>());
  CheckRows<tables, Table::states>(std::make_integer_sequence<int, tables.states.size()>());
  CheckRows<tables, Table::fixedVariables>(std::make_integer_sequence<int, tables.fixedVariables.size()>());
  CheckRows<tables, Table::inputs>(std::make_integer_sequence<int, tables.inputs.size()>());
  CheckRows<tables, Table::outputs>(std::make_integer_sequence<int, tables.outputs.size()>());
  CheckRows<tables, Table::parameterValues>(std::make_integer_sequence<int, tables.parameterValues.size()>());
}

}  // namespace qel
