// Refused: Component<qel::springParameters>::Position<qel::ParamType::real>.*stifness.*no parameter of this name and
// kind
#include "tests/runtime/model/table_faults/spring.hpp"

namespace qel {

struct Misspelt : Spring {
  using Spring::Spring;
  double force(double stretch) const { return Real("stifness") * stretch; }
};

}  // namespace qel
