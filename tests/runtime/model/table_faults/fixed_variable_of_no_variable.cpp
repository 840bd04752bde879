// Refused: Table::fixedVariables, 0>.*the row's variable is not in variables
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr PresetVariable fixedVariables[] = {{forgotten}};

constexpr ModelDefinition definition{.instances = instances,
                                     .variables = variables,
                                     .fixedVariables = fixedVariables,
                                     .make = MakeModel<Idle, definition>};

}  // namespace qel
