// Refused: Table::states(, 0>|. int row = 0]).*list the states in the order of their indices
// The network would take the rate of the velocity for that of the position.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr StateVariable states[] = {{velocityState, velocity}, {positionState, position}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .states = states, .make = MakeModel<Idle, definition>};

}  // namespace qel
