// Refused: Component<qel::springParameters>::Position<qel::ParamType::real>.*stifness
// Refused: no parameter of this name and kind in the type's table
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

struct Misspelt : Spring {
  using Spring::Spring;
  double force(double stretch) const { return Real("stifness") * stretch; }
};

}  // namespace qel
