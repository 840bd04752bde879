// Refused: Table::fixedVariables, 0>.*the owner of the row's variable is not in instances.*so the value has no registry
// The spring owns a fixed variable but is not listed, so the registry would have no value for it.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr PresetVariable fixedVariables[] = {{position, "0.1"}};

constexpr ModelDefinition definition{
    .variables = variables, .fixedVariables = fixedVariables, .make = MakeModel<Idle, definition>};

}  // namespace qel
