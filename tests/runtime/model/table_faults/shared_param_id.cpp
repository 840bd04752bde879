// Refused: Table::variables, 1>.*RefuseParamIdOfRow.. .with int earlierRow = 0.
// Refused: the row's paramId is that of the earlier row named by earlierRow above
// The position's row was copied from the force's, and its number was left as it was.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Variable copiedNumber[] = {{force, unitInterface, "F", "force", "N", 1},
                                     {position, spring, "x", "position", "m", 1}};

constexpr ModelDefinition definition{
    .instances = instances, .variables = copiedNumber, .make = MakeModel<Idle, definition>};

}  // namespace qel
