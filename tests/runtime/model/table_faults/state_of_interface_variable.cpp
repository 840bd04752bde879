// Refused: Table::states, 1>.*the row's variable belongs to the unit's interface,
// Refused: and a state's variable must belong to a component
// The force is an input's variable, which the interface owns; it has no initial value in the registry.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr StateVariable states[] = {{positionState, position}, {velocityState, force}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .states = states, .make = MakeModel<Idle, definition>};

}  // namespace qel
