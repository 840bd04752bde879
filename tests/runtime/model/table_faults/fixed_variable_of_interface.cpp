// Refused: Table::fixedVariables, 0>.*the row's variable belongs to the unit's interface,
// Refused: and a fixed variable must belong to a component
// The force is an input's variable, which the interface owns; it has no value in the registry.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr PresetVariable fixedVariables[] = {{force, "0.1"}};

constexpr ModelDefinition definition{.instances = instances,
                                     .variables = variables,
                                     .fixedVariables = fixedVariables,
                                     .make = MakeModel<Idle, definition>};

}  // namespace qel
