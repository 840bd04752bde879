// A model whose sizes and equations a test writes in place.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "corvath/evaluation/model.hpp"

namespace corvath {

// Serves model calls from plain fields, so a test sets sizes, start states and equations by
// assignment. The four equation overrides pass their context unchanged to a callback, which begins
// as Nothing because an empty std::function would throw when called. Start values are written
// before startResult is returned, even for a failure; the caller's state buffer must hold at least
// startStates.size() elements.
struct ScriptedModel final : Model {
  using Equations = std::function<void(const EvaluationContext&)>;
  static void Nothing(const EvaluationContext&) {}

  ModelDimensions modelDimensions() const override { return size; }
  QiErr modelStartValues(const StartValues& values) const override {
    std::ranges::copy(startStates, values.states.begin());
    for (StringValue& text : values.strings) text = "start";
    return startResult;
  }
  void Outputs(const EvaluationContext& context) const override { outputs(context); }
  void Derivatives(const EvaluationContext& context) const override { derivatives(context); }
  void Auxiliaries(const EvaluationContext& context) const override { auxiliaries(context); }
  void modelHomotopyHook(const EvaluationContext& context) const override { homotopyHook(context); }

  ModelDimensions size;
  std::vector<double> startStates;
  QiErr startResult = QiErr::ok;
  Equations outputs = Nothing;
  Equations derivatives = Nothing;
  Equations auxiliaries = Nothing;
  Equations homotopyHook = Nothing;
};

}  // namespace corvath
