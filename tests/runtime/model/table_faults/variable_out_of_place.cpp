// Refused: Table::variables(, 2>|. int row = 2]).*the index in the row is not its place in the table
// The last row repeats the index of the one above, as a row copied and not mended does.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Variable copiedRow[] = {
    {force, unitInterface, "F", "force", "N", 1},
    {position, spring, "x", "position", "m", 2},
    {position, spring, "v", "velocity", "m/s", 3},
};

constexpr ModelDefinition definition{
    .instances = instances, .variables = copiedRow, .make = MakeModel<Idle, definition>};

}  // namespace qel
