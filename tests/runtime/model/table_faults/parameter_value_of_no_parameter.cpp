// Refused: Table::parameterValues, 0>.*the type of the row's instance has no parameter of that name
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr ParameterValue parameterValues[] = {{spring, "stifness", "2"}};

constexpr ModelDefinition definition{.instances = instances,
                                     .parameterValues = parameterValues,
                                     .variables = variables,
                                     .make = MakeModel<Idle, definition>};

}  // namespace qel
