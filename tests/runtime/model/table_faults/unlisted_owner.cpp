// Refused: Table::states, 0>.*the owner of the row's variable is not in instances
// The spring owns a state but is not listed, so the registry would have no initial value for it.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr StateVariable states[] = {{positionState, position}};

constexpr ModelDefinition definition{.variables = variables, .states = states, .make = MakeModel<Idle, definition>};

}  // namespace qel
