// Refused: Table::variables, 1>.*the index in the row is not its place in the table
// The second row repeats the first one's index, as a row copied from the one above and not mended does.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Instance instances[] = {spring};
enum VariableIndex : int { position, velocity };
constexpr Variable variables[] = {
    {position, spring, "x", "position", "m", 1},
    {position, spring, "v", "velocity", "m/s", 2},
};

constexpr ModelDefinition definition{
    .instances = instances, .variables = variables, .make = MakeModel<Idle, definition>};

}  // namespace qel
