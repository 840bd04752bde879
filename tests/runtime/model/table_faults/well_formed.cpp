// The tables that the others get wrong, kept right: this must compile, so that the others fail for their own fault.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr StateVariable states[] = {{positionState, position}, {velocityState, velocity}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .states = states, .make = MakeModel<Idle, definition>};

}  // namespace qel
