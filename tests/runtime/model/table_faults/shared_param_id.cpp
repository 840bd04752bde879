// Refused: Table::variables, 2>.*RefuseParamIdOfRow.. .with int earlierRow = 1.
// Refused: the row's paramId is that of the earlier row named by earlierRow above
// The velocity's row was copied from the position's, and its number was left as it was.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Variable copiedNumber[] = {
    {force, unitInterface, "F", "force", "N", 1},
    {position, spring, "x", "position", "m", 2},
    {velocity, spring, "v", "velocity", "m/s", 2},
};

constexpr ModelDefinition definition{
    .instances = instances, .variables = copiedNumber, .make = MakeModel<Idle, definition>};

}  // namespace qel
