// Refused: Table::inputs, 0>.*the row's variable is not in variables
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Port inputs[] = {{"F", forgotten, "force", "N"}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .inputs = inputs, .make = MakeModel<Idle, definition>};

}  // namespace qel
