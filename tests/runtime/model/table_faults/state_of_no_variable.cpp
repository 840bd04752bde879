// Refused: Table::states(, 1>|. int row = 1]).*the row's variable is not in variables
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr StateVariable states[] = {{positionState, position}, {velocityState, forgotten}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .states = states, .make = MakeModel<Idle, definition>};

}  // namespace qel
