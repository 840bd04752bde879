// Refused: Table::outputs, 0>.*the row's variable is not in variables
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Port outputs[] = {{"X", forgotten, "position", "m"}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .outputs = outputs, .make = MakeModel<Idle, definition>};

}  // namespace qel
