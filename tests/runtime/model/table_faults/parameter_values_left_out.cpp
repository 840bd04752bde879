// Refused: qel::parameterValues[^ ]+ defined but not used
// The unit would ship the type's stiffness of 1.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr ParameterValue parameterValues[] = {{spring, "stiffness", "4"}};
constexpr StateVariable states[] = {{positionState, position}, {velocityState, velocity}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .states = states, .make = MakeModel<Idle, definition>};

}  // namespace qel
