/*
 * Evaluates two coupled mass-spring-dampers, and supplies their start values and the structure of
 * their Jacobian. Outputs must run before Derivatives, which reads the coupling force from y[fk]
 * instead of computing it again. The model object has no data of its own and works on the arrays
 * it is handed, so one constant instance is enough.
 */
#include "corvath/model/two_masses.hpp"

#include <algorithm>

#include "corvath/support/runtime/messages.hpp"

namespace corvath::two_masses {
namespace {

// Both accelerations depend on both positions, but each only on its own velocity.
constexpr int none = JacobianGroup::none;
// v1 and v2 stand side by side, out of the enum's order, so that one subspan can take both.
constexpr int groupColumns[] = {x1, v1, v2, x2};
// One row per group, giving for each derivative the one column of the group it depends on. In the
// second group der(x1) and der(v1) depend on v1 alone, der(x2) and der(v2) on v2 alone, so both
// columns can be told apart when v1 and v2 change together.
constexpr int jacobianGroupRowTable[][states.size()] = {{none, x1, none, x1}, {v1, v1, v2, v2}, {none, x2, none, x2}};
constexpr JacobianGroup jacobianGroups[] = {
    {std::span(groupColumns).subspan(0, 1), jacobianGroupRowTable[0]},
    {std::span(groupColumns).subspan(1, 2), jacobianGroupRowTable[1]},
    {std::span(groupColumns).subspan(3, 1), jacobianGroupRowTable[2]},
};

void WriteStartValues(std::span<const Variable> variables, std::span<double> values) {
  // An empty span asks for nothing. Any other needs room for every variable and may be longer: of
  // the five outputs, InitialSection sets the first four.
  if (!values.empty()) std::ranges::transform(variables, values.begin(), &Variable::start);
}

double Divide(double numerator, const char* numeratorText, double denominator, const char* denominatorText) {
  return denominator != 0 ? numerator / denominator
                          : divisionByZero(numeratorText, numerator, denominatorText, denominator);
}

class TwoMasses final : public Model {
 public:
  ModelDimensions modelDimensions() const override {
    return {.nx = states.size(), .ny = fk + 1, .np = parameters.size()};
  }

  QiErr modelStartValues(const StartValues& values) const override {
    WriteStartValues(states, values.states);
    WriteStartValues(parameters, values.parameters);
    return QiErr::ok;
  }

  std::span<const JacobianGroup> jacobianGroupList() const override { return jacobianGroups; }

  void InitialSection(const EvaluationContext& context) const override { WriteStartValues(states, context.outputs); }

  void Outputs(const EvaluationContext& context) const override {
    const std::span x = context.states, y = context.outputs;
    const std::span p = context.parameters;
    for (const State state : {x1, v1, x2, v2}) y[state] = x[state];
    // Neither term is a damping: users' results rest on both being proportional to the distance.
    y[fk] = p[k1] * (x[x2] - x[x1]) + p[k2] * (x[x2] - x[x1]);
  }

  void Derivatives(const EvaluationContext& context) const override {
    const std::span x = context.states, y = context.outputs, der = context.derivatives;
    const std::span p = context.parameters;
    // At the start values fk is 1 * (0 - 1) + 100 * (0 - 1) = -101, so force1 is -102 and mass 1
    // accelerates at -102.
    const double force1 = y[fk] - (p[c1] * x[x1] + p[d1] * x[v1]);
    der[v1] = Divide(force1, "fk-(msd1.c1*msd1.x1+msd1.d1*msd1.v1)", p[m1], "msd1.m1");
    der[x1] = x[v1];
    der[x2] = x[v2];
    // fk is added here and the whole sum negated below, so it pushes mass 2 against mass 1: at the
    // start values der(v2) is 101.
    const double counterforce2 = (p[c2] * x[x2] + p[d2] * x[v2]) + y[fk];
    der[v2] = -Divide(counterforce2, "msd2.c2*msd2.x2+msd2.d2*msd2.v2+fk", p[m2], "msd2.m2");
  }
};

}  // namespace

const Model& TheModel() {
  static constexpr TwoMasses model;
  return model;
}

}  // namespace corvath::two_masses
