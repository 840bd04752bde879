// Refused: Table::inputs, 0>.*an input is copied into a variable of the unit's interface,
// Refused: and the row's variable belongs to a component
// The force would be copied over the spring's position.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Port inputs[] = {{"F", position, "force", "N"}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .inputs = inputs, .make = MakeModel<Idle, definition>};

}  // namespace qel
