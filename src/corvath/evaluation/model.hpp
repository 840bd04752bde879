// What a model is: sizes, start values and groups of equations. It has no state of its own; when each group runs, and
// all that concerns initialisation, events and homotopy, is the business of modelEquations and evaluateModel.
#pragma once

#include <cstddef>
#include <span>

#include "corvath/evaluation/evaluation_context.hpp"

namespace corvath {

struct ModelDimensions {
  std::size_t nx = 0;      // continuous states
  std::size_t nu = 0;      // inputs
  std::size_t ny = 0;      // outputs
  std::size_t nw = 0;      // auxiliary variables
  std::size_t np = 0;      // parameters
  std::size_t nstr = 0;    // string variables
  std::size_t nrel = 0;    // relations, with two event indicators each; at most maxCrossingFunctions
  std::size_t ncross = 0;  // how many of them, from the first, the crossing step control follows
};

// Where start values go. An array that is left empty is passed over.
struct StartValues {
  std::span<double> states;
  std::span<double> parameters;
  std::span<double> inputs;
  std::span<StringValue> strings;
};

// States of which no derivative depends on more than one, so that one evaluation yields all their Jacobian columns.
struct JacobianGroup {
  static constexpr int none = -1;

  std::span<const int> columns;
  std::span<const int> columnOfRow;  // for each derivative, the one of them that it depends on, or none
};

enum class SectionPoint { beforeEquations = 0, afterLevels = 1, afterInitialEquations = 2 };

class Model {
 public:
  virtual ModelDimensions modelDimensions() const = 0;
  virtual QiErr modelStartValues(const StartValues& values) const = 0;
  // Every state is in exactly one group. Without groups the Jacobian is formed column by column.
  virtual std::span<const JacobianGroup> jacobianGroupList() const { return {}; }

  // The equations. A group may read what those before it have written. It fails by raising a runtime error, or by
  // setting the block's errorCode.
  virtual void InitialSection(const EvaluationContext&) const {}
  virtual void Outputs(const EvaluationContext&) const = 0;
  virtual void Derivatives(const EvaluationContext&) const = 0;
  virtual void Auxiliaries(const EvaluationContext&) const {}  // with relations and the actions of events

  // The flag marks an evaluation of the event indicators on behalf of inline integration.
  virtual void modelSectionHook(const EvaluationContext&, SectionPoint, bool /*flag*/) const {}
  // Called before the equations run again with a new homotopy parameter.
  virtual void modelHomotopyHook(const EvaluationContext&) const {}

 protected:
  ~Model() = default;
};

}  // namespace corvath
