// Refused: Table::parameterValues, 0>.*the row's instance is not in instances
// The spring is not listed, so the registry would have no stiffness for the value to replace.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr ParameterValue parameterValues[] = {{spring, "stiffness", "2"}};

constexpr ModelDefinition definition{
    .parameterValues = parameterValues, .variables = variables, .make = MakeModel<Idle, definition>};

}  // namespace qel
