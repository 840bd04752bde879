// What Corvath.fmu tells a master about itself.
#include <string>

#include "corvath/evaluation/value_reference.hpp"
#include "corvath/model/two_masses.hpp"
#include "fmi/model_description.hpp"

namespace {

using corvath::EvaluationLevel;
using corvath::ValueReference;
using corvath::VariableCategory;
using fmi::Causality;
using fmi::ScalarVariable;
using fmi::Variability;
namespace model = corvath::two_masses;

// Used for a state's own entry and for the derivativeOf of its derivative, so the two references
// agree.
fmi2ValueReference StateReference(std::uint32_t index) {
  return ValueReference{EvaluationLevel::nothing, VariableCategory::state, index}.Encode();
}

// The index is the position in model::parameters, which has to follow the enum Parameter: k2 is 6
// in both, and so starts at 100. Moving an entry changes the references that masters use.
ScalarVariable Parameter(std::uint32_t index) {
  const auto& [name, description, start] = model::parameters[index];
  return {.name = std::string(name),
          .reference = ValueReference{EvaluationLevel::nothing, VariableCategory::parameter, index}.Encode(),
          .description = std::string(description),
          .causality = Causality::parameter,
          .variability = Variability::tunable,
          .type = fmi::Real{.start = start}};
}

// Causality and variability are left at the defaults of ScalarVariable, unlike those of a
// parameter.
ScalarVariable State(std::uint32_t index) {
  const auto& [name, description, start] = model::states[index];
  return {.name = std::string(name),
          .reference = StateReference(index),
          .description = std::string(description),
          .type = fmi::Real{.start = start}};
}

// Has no start value, since it follows from the states. Index 0 gives "der(msd1.x1)", the
// "derivative of the position of mass 1".
ScalarVariable Derivative(std::uint32_t index) {
  const model::Variable& state = model::states[index];
  return {.name = "der(" + std::string(state.name) + ")",
          .reference = ValueReference{EvaluationLevel::derivatives, VariableCategory::derivative, index}.Encode(),
          .description = "derivative of the " + std::string(state.description),
          .type = fmi::Real{.derivativeOf = StateReference(index)}};
}

ScalarVariable Output(std::uint32_t index, std::string_view name, std::string_view description) {
  return {.name = std::string(name),
          .reference = ValueReference{EvaluationLevel::outputs, VariableCategory::output, index}.Encode(),
          .description = std::string(description),
          .causality = Causality::output,
          .type = fmi::Real{}};
}

// Named like the state, without its component.
ScalarVariable StateOutput(std::uint32_t index) {
  const model::Variable& state = model::states[index];
  // For "msd1.x1" the dot is at 4, so the name is "x1". A name without a dot stays whole, because
  // npos + 1 wraps round to 0. The state's index serves for the output too, as the outputs begin
  // with the states.
  return Output(index, state.name.substr(state.name.find('.') + 1), state.description);
}

std::vector<ScalarVariable> Variables() {
  std::vector<ScalarVariable> variables;
  // 8 parameters, 4 states in three roles and fk make 21 entries.
  variables.reserve(model::parameters.size() + 3 * model::states.size() + 1);
  for (std::uint32_t i = 0; i < model::parameters.size(); ++i) variables.push_back(Parameter(i));
  // Lists all states, then all derivatives, then all state outputs. The three functions need the
  // same signature to stand in one list.
  for (const auto describe : {State, Derivative, StateOutput}) {
    for (std::uint32_t i = 0; i < model::states.size(); ++i) variables.push_back(describe(i));
  }
  // fk is 4, the first output index that the four states leave free.
  variables.push_back(Output(model::fk, "fk", "coupling force on mass 1, and against mass 2"));
  return variables;
}

}  // namespace

// The capabilities are promises that the driver has to keep. Inputs are extrapolated as straight
// lines, and output derivatives go to order 1 because the driver saves one earlier point, enough
// for a secant but not for a curvature.
fmi::ModelDescription fmi::DescribeUnit() {
  return {.modelIdentifier = "Corvath",
          .guid = model::guid,
          .description = "Two coupled mass-spring-dampers",
          .capabilities = {.canGetAndSetFMUstate = true, .providesDirectionalDerivative = true},
          .modelExchange = ModelExchange{},
          .coSimulation = CoSimulation{.canHandleVariableCommunicationStepSize = true,
                                       .canInterpolateInputs = true,
                                       .maxOutputDerivativeOrder = 1},
          .defaultExperiment = {.startTime = 0, .stopTime = 10},
          .variables = Variables()};
}
