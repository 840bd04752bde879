// Components: a type declares its parameters once, an instance is one use of a type in a model, and a Component is an
// instance at work, with named views of its parameter values and a store of its own.
//
// A type's functions are <code>_init, called once at the start of a run, which checks the parameters of a type that
// has them with a ParameterCheck, and <code>_calc..., called in every evaluation.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/call_flag.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/param_registry.hpp"

namespace qel {

struct Parameter {
  ParamType type;  // integer, real or text
  std::string_view name;
  std::string_view title;
  std::string_view unit;
  std::string_view defaultText;  // an expression over the global parameters, unless it is a text
};

struct ComponentType {
  const char* code;
  std::span<const Parameter> parameters;  // in the order of the registry
};

struct Instance {
  ComponentType type = {""};
  int number = 0;          // counted for each type, from 1
  std::string_view alias;  // what follows the '@' in the names of its variables

  constexpr bool IsOfType(const ComponentType& other) const { return std::string_view(type.code) == other.code; }
  constexpr bool operator==(const Instance& other) const { return IsOfType(other.type) && number == other.number; }
};

// The block that holds a unit's inputs.
constexpr Instance unitInterface{{"expseu"}, 1, "expseu_"};

// An instance with its slices of the registry's values. They are live: a host may change them between steps, and they
// stay in the host's units.
struct BoundInstance : Instance {
  std::span<const double> reals;
  std::span<const int> integers;
  std::span<const std::string> texts;
  // The model's mark that a ParameterCheck has been made for the instance in this start of a run; none outside a model.
  bool* checked = nullptr;
};

// Ends the constant evaluation of a name that the type's table lacks. The compiler's report shows the name, and the
// table as the argument of Component, in the lines above: "in 'constexpr' expansion of
// 'qel::Component<qel::massParameters>::Position<qel::ParamType::real>(((const char*)"mas"))'".
consteval void RequireParameter(bool found) {
  if (!found) throw "no parameter of this name and kind in the type's table";
}

// Whether a class made for one table reads the values of a type where they are: the type has parameters, and each is,
// by name, where the class looks for it among those of its kind. So a family's types may lack the last of a kind.
constexpr bool ReadsAsItsOwn(std::span<const Parameter> classTable, std::span<const Parameter> typeTable) {
  if (typeTable.empty()) return false;
  for (const ParamType kind : {ParamType::integer, ParamType::real, ParamType::text}) {
    auto own = classTable.begin();
    for (const Parameter& parameter : typeTable) {
      if (parameter.type != kind) continue;
      own = std::find_if(own, classTable.end(), [&](const Parameter& candidate) { return candidate.type == kind; });
      if (own == classTable.end() || own->name != parameter.name) return false;
      ++own;
    }
  }
  return true;
}

// Ends the constant evaluation of a class bound to an instance of a type whose values it would misread. The compiler's
// report names the class and the instance, and the line that binds, in the lines above: "In instantiation of
// 'qel::Binding<instance>::operator Class() const [with Class = qel::Mass; const qel::Instance& instance =
// qel::ulvenor::{anonymous}::sensor]': ulvenor.cpp:122:28: required from here".
template <class Class, const Instance& instance>
consteval void RequireOwnType() {
  if (!ReadsAsItsOwn(Class::parameterTable, instance.type.parameters)) {
    throw "the class is bound to an instance of a type with other parameters, and would read them as its own";
  }
}

// The base of a type's class, which adds an accessor for each parameter and its store:
//   double ratio() const { return Real("ratio"); }
// Names are looked up by the compiler. The types of a family can share one class if they keep the positions of the
// parameters within each kind; one that lacks the last of a kind must not be asked for it.
template <const auto& parameters>
class Component : public BoundInstance {
 public:
  static constexpr std::span<const Parameter> parameterTable{parameters};

  explicit Component(const BoundInstance& instance) : BoundInstance(instance) {}

 protected:
  template <ParamType kind>
  struct Position {
    consteval Position(const char* name) {
      bool found = false;
      for (const Parameter& parameter : parameters) {
        if (parameter.type != kind) continue;
        found = parameter.name == name;
        if (found) break;
        ++index;
      }
      RequireParameter(found);
    }
    std::size_t index = 0;
  };

  double Real(Position<ParamType::real> position) const { return reals[position.index]; }
  int Integer(Position<ParamType::integer> position) const { return integers[position.index]; }
  const std::string& Text(Position<ParamType::text> position) const { return texts[position.index]; }
};

// An instance with its values, as Network::Bind gives it. It becomes the class that it initializes, so the compiler
// knows both, and checks that the class reads the instance's values as its own.
template <const Instance& instance>
class Binding {
 public:
  explicit Binding(const BoundInstance& bound) : bound_(bound) {}

  template <class Class>
  requires requires { Class::parameterTable; }
  operator Class() const {  // implicit, as the initializer of a network's member
    RequireOwnType<Class, instance>();
    return Class(bound_);
  }

 private:
  BoundInstance bound_;
};

// What a component's calculation knows of the evaluation that it is part of.
struct Evaluation {
  GlobalSystem& system;
  CallFlag flag;
  double time;

  // Only then may a component change the modes in its store, warn, or end the run for a passing condition.
  bool IsFree() const { return flag == CallFlag::free; }
  DiscontinuityState& discontinuity() const { return system.discontinuity; }
};

}  // namespace qel
