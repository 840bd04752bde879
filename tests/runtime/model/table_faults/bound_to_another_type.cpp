// Refused: Binding<instance>::operator Class.*with Class = qel::Spring.*instance = qel::damper
// Refused: the class is bound to an instance of a type with other parameters, and would read them as its own
// The spring's class would take the damping for its stiffness.
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

inline constexpr Parameter damperParameters[] = {{ParamType::real, "damping", "damping", "N s/m", "1"}};
constexpr Instance damper{{"DAMPER", damperParameters}, 1, "damper"};

constexpr Instance both[] = {spring, damper};

constexpr ModelDefinition definition{
    .instances = both, .variables = variables, .make = MakeModel<IdleOn<damper>, definition>};

}  // namespace qel
