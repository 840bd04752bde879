// One component on its own, with its type's defaults but for the parameters that a test sets by name.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/model/component.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"

namespace qel {

using Settings = std::vector<std::pair<std::string_view, double>>;

// Keeps the values in one array per parameter type, so a parameter is found by its type and its
// place among the parameters of that type.
class TestParameters {
 public:
  TestParameters(const ComponentType& type, const Settings& settings) : type_(type) {
    // Filling in the order of declaration is what makes the positions that Find counts the right
    // ones.
    for (const Parameter& parameter : type.parameters) {
      const std::string text(parameter.defaultText);
      if (parameter.type == ParamType::real) reals_.push_back(std::stod(text));
      if (parameter.type == ParamType::integer) integers_.push_back(std::stoi(text));
      if (parameter.type == ParamType::text) texts_.push_back(text);
    }
    // Runs after the defaults, as Set overwrites elements that must already exist; of a name given
    // twice, the last value stays.
    for (const auto& [name, value] : settings) Set(name, value);
  }

  void Set(std::string_view name, double value) {
    const auto [type, position] = Find(name);
    if (type == ParamType::real) {
      reals_[position] = value;
    } else {
      // Settings carry doubles alone, so an integer parameter loses its fraction here: 2.9 becomes
      // 2.
      integers_[position] = static_cast<int>(value);
    }
  }
  void SetText(std::string_view name, std::string text) { texts_[Find(name).second] = std::move(text); }

  BoundInstance Bound() const { return {{type_, 1, "tested"}, reals_, integers_, texts_}; }

 private:
  // The position is the number of parameters of the same type declared earlier. With a real, an
  // integer and then another real, the last is real number 1 and the integer is integer number 0.
  std::pair<ParamType, int> Find(std::string_view name) const {
    const auto found = std::ranges::find(type_.parameters, name, &Parameter::name);
    if (found == type_.parameters.end()) throw std::invalid_argument("no parameter " + std::string(name));
    return {found->type, std::ranges::count(type_.parameters.begin(), found, found->type, &Parameter::type)};
  }

  ComponentType type_;
  std::vector<double> reals_;
  std::vector<int> integers_;
  std::vector<std::string> texts_;
};

template <class Class>
struct TestComponent : TestRuntime {
  explicit TestComponent(const ComponentType& type, const Settings& settings = {}) : parameters(type, settings) {}

  // Starts an evaluation, as the model's frame would.
  Evaluation Begin(CallFlag flag = CallFlag::free, double time = 0) {
    system.discontinuity.SetDisconTime(time);
    system.discontinuity.SetDisconModeAndStatus(flag);
    return {system, flag, time};
  }

  bool Reported() const { return system.discontinuity.HasReport(); }

  TestParameters parameters;
  // Must stay below parameters: members are initialised in the order of their declaration, and
  // this one is built from the other.
  Class component{parameters.Bound()};
};

}  // namespace qel
