// Refused: Table::instances, 1>.*an earlier row lists the same instance
// The registry would hold the spring's parameters twice, and bind the second copy to nothing.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

constexpr Instance twice[] = {spring, spring};

constexpr ModelDefinition definition{.instances = twice, .variables = variables, .make = MakeModel<Idle, definition>};

}  // namespace qel
