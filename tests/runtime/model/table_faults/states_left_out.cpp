// Refused: qel::states[^ ]+ defined but not used
// The network would write the rates of two states into the one placeholder of a system without states.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr StateVariable states[] = {{positionState, position}, {velocityState, velocity}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .make = MakeModel<Idle, definition>};

}  // namespace qel
