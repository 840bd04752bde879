// The tables that the others get wrong, kept right: this must compile, so that the others fail for their own fault.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Instance instances[] = {spring};
enum VariableIndex : int { force, position, velocity };
constexpr Variable variables[] = {
    {force, unitInterface, "F", "force", "N", 1},
    {position, spring, "x", "position", "m", 2},
    {velocity, spring, "v", "velocity", "m/s", 3},
};
enum StateIndex : int { positionState, velocityState };
constexpr StateVariable states[] = {{positionState, position}, {velocityState, velocity}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .states = states, .make = MakeModel<Idle, definition>};

}  // namespace qel
