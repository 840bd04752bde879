#include "fmi/model_description.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "fmi/base_units.hpp"

namespace fmi {
namespace {

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (std::string_view("&<>\"\t\n\r").find(c) == std::string_view::npos) {
      escaped += c;
    } else {
      escaped += "&#" + std::to_string(c) + ";";
    }
  }
  return escaped;
}

class Element {
 public:
  explicit Element(std::string_view name) : name_(name) {}

  // A number is written with the fewest digits that read back as the same number.
  template <class Value>
  Element& Set(std::string_view attribute, const Value& value) {
    if constexpr (std::is_same_v<Value, bool>) {
      return Set(attribute, value ? "true" : "false");
    } else if constexpr (std::is_arithmetic_v<Value>) {
      std::array<char, 32> digits;
      return Set(attribute, std::string_view(digits.data(), std::to_chars(digits.begin(), digits.end(), value).ptr));
    } else {
      attributes_ += " " + std::string(attribute) + "=\"" + Escaped(value) + "\"";
      return *this;
    }
  }

  template <class Value>
  Element& Set(std::string_view attribute, const std::optional<Value>& value) {
    return value ? Set(attribute, *value) : *this;
  }

  // Leaves out an attribute that has its default value.
  template <class Value>
  Element& SetUnless(std::string_view attribute, const Value& value, const Value& byDefault = {}) {
    return value == byDefault ? *this : Set(attribute, value);
  }

  Element& Add(Element child) {
    children_.push_back(std::move(child));
    return *this;
  }

  // The schema allows no empty list.
  Element& AddList(Element list) { return list.children_.empty() ? *this : Add(std::move(list)); }

  std::string Text(const std::string& indent = "") const {
    std::string text = indent + "<" + name_ + attributes_;
    if (children_.empty()) return text + "/>\n";
    text += ">\n";
    for (const Element& child : children_) text += child.Text(indent + "  ");
    return text + indent + "</" + name_ + ">\n";
  }

 private:
  std::string name_;
  std::string attributes_;
  std::vector<Element> children_;
};

using Variables = std::vector<ScalarVariable>;

bool HasStart(const ScalarVariable& variable) {
  return std::visit([](const auto& type) { return type.start.has_value(); }, variable.type);
}

std::optional<fmi2ValueReference> DerivativeOf(const ScalarVariable& variable) {
  const auto* real = std::get_if<Real>(&variable.type);
  return real ? real->derivativeOf : std::nullopt;
}

// The place of the derivative's state among the variables, counted from 1 as in the file.
std::optional<std::size_t> StateIndex(const ScalarVariable& derivative, const Variables& variables) {
  const auto reference = DerivativeOf(derivative);
  if (!reference) return std::nullopt;
  const auto state = std::ranges::find_if(variables, [&](const ScalarVariable& variable) {
    return variable.reference == *reference && std::holds_alternative<Real>(variable.type);
  });
  if (state == variables.end()) throw std::invalid_argument(derivative.name + " is the derivative of no variable");
  return state - variables.begin() + 1;
}

Element Interface(std::string_view name, const ModelDescription& model) {
  const Capabilities& can = model.capabilities;
  return Element(name)
      .Set("modelIdentifier", model.modelIdentifier)
      .Set("canBeInstantiatedOnlyOncePerProcess", can.canBeInstantiatedOnlyOncePerProcess)
      .Set("canNotUseMemoryManagementFunctions", can.canNotUseMemoryManagementFunctions)
      .Set("canGetAndSetFMUstate", can.canGetAndSetFMUstate)
      .Set("canSerializeFMUstate", false)
      .Set("providesDirectionalDerivative", can.providesDirectionalDerivative);
}

Element UnitDefinition(const std::string& name) {
  Element unit = Element("Unit").Set("name", name);
  if (const auto base = FindBaseUnit(name)) {
    unit.Add(Element("BaseUnit")
                 .SetUnless("kg", base->kg)
                 .SetUnless("m", base->m)
                 .SetUnless("s", base->s)
                 .SetUnless("A", base->ampere)
                 .SetUnless("K", base->kelvin)
                 .SetUnless("rad", base->rad)
                 .SetUnless("factor", base->factor, 1.0)
                 .SetUnless("offset", base->offset));
  }
  return unit;
}

Element UnitDefinitions(const Variables& variables) {
  std::set<std::string> names;
  for (const ScalarVariable& variable : variables) {
    if (const auto* real = std::get_if<Real>(&variable.type); real && !real->unit.empty()) names.insert(real->unit);
  }
  Element list("UnitDefinitions");
  for (const std::string& name : names) list.Add(UnitDefinition(name));
  return list;
}

Element LogCategories(const std::vector<LogCategory>& categories) {
  Element list("LogCategories");
  for (const auto& [name, description] : categories) {
    list.Add(Element("Category").Set("name", name).SetUnless("description", description));
  }
  return list;
}

Element Experiment(const DefaultExperiment& experiment) {
  return Element("DefaultExperiment")
      .Set("startTime", experiment.startTime)
      .Set("stopTime", experiment.stopTime)
      .Set("tolerance", experiment.tolerance)
      .Set("stepSize", experiment.stepSize);
}

Element TypeOf(const ScalarVariable& variable, const Variables& variables) {
  if (const auto* integer = std::get_if<Integer>(&variable.type)) {
    return Element("Integer").Set("start", integer->start);
  }
  if (const auto* string = std::get_if<String>(&variable.type)) return Element("String").Set("start", string->start);
  const auto& real = std::get<Real>(variable.type);
  return Element("Real")
      .SetUnless("unit", real.unit)
      .Set("start", real.start)
      .Set("derivative", StateIndex(variable, variables));
}

Element ModelVariables(const Variables& variables) {
  constexpr std::string_view causalities[] = {"parameter", "input", "output", "local"};
  constexpr std::string_view variabilities[] = {"fixed", "tunable", "discrete", "continuous"};

  Element list("ModelVariables");
  for (const ScalarVariable& variable : variables) {
    Element element("ScalarVariable");
    element.Set("name", variable.name)
        .Set("valueReference", variable.reference)
        .SetUnless("description", variable.description)
        .Set("causality", causalities[static_cast<int>(variable.causality)])
        .Set("variability", variabilities[static_cast<int>(variable.variability)]);
    if (variable.causality != Causality::input) element.Set("initial", HasStart(variable) ? "exact" : "calculated");
    list.Add(element.Add(TypeOf(variable, variables)));
  }
  return list;
}

// No dependencies are stated, which tells the master that each unknown may depend on every known.
Element ModelStructure(const Variables& variables) {
  std::set<std::size_t> states;
  for (const ScalarVariable& variable : variables) {
    if (const auto state = StateIndex(variable, variables)) states.insert(*state);
  }

  Element outputs("Outputs"), derivatives("Derivatives"), initialUnknowns("InitialUnknowns");
  for (std::size_t index = 1; index <= variables.size(); ++index) {
    const ScalarVariable& variable = variables[index - 1];
    const bool isOutput = variable.causality == Causality::output;
    const bool isDerivative = DerivativeOf(variable).has_value();
    const Element unknown = Element("Unknown").Set("index", index);
    if (isOutput) outputs.Add(unknown);
    if (isDerivative) derivatives.Add(unknown);
    if ((isOutput || isDerivative || states.contains(index)) && !HasStart(variable)) initialUnknowns.Add(unknown);
  }
  return Element("ModelStructure").AddList(outputs).AddList(derivatives).AddList(initialUnknowns);
}

}  // namespace

std::string ToXml(const ModelDescription& model) {
  Element root("fmiModelDescription");
  root.Set("fmiVersion", fmi2Version)
      .Set("modelName", model.modelIdentifier)
      .Set("guid", model.guid)
      .SetUnless("description", model.description)
      .Set("variableNamingConvention", "flat");
  if (const auto& exchange = model.modelExchange) {
    root.Set("numberOfEventIndicators", exchange->numberOfEventIndicators)
        .Add(Interface("ModelExchange", model)
                 .Set("completedIntegratorStepNotNeeded", exchange->completedIntegratorStepNotNeeded));
  }
  if (const auto& coSimulation = model.coSimulation) {
    root.Add(Interface("CoSimulation", model)
                 .Set("canHandleVariableCommunicationStepSize", coSimulation->canHandleVariableCommunicationStepSize)
                 .Set("canInterpolateInputs", coSimulation->canInterpolateInputs)
                 .Set("maxOutputDerivativeOrder", coSimulation->maxOutputDerivativeOrder));
  }
  root.AddList(UnitDefinitions(model.variables))
      .AddList(LogCategories(model.logCategories))
      .Add(Experiment(model.defaultExperiment))
      .Add(ModelVariables(model.variables))
      .Add(ModelStructure(model.variables));
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root.Text();
}

}  // namespace fmi
