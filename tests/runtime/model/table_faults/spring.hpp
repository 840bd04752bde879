// What the tables of table_faults/ share: one type with one parameter, and a network with nothing to do.
#pragma once

#include "runtime/model/frame.hpp"

namespace qel {

inline constexpr Parameter springParameters[] = {{ParamType::real, "stiffness", "stiffness", "N/m", "1"}};
constexpr ComponentType SPRING{"SPRING", springParameters};
constexpr Instance spring{SPRING, 1, "spring"};

struct Spring : Component<springParameters> {
  using Component::Component;
  double stiffness() const { return Real("stiffness"); }
};

class Idle : public Network {
 public:
  using Network::Network;
  void Initialize(GlobalSystem&) {}
  template <class Frame>
  void Evaluate(Frame&) {}

 private:
  Spring spring_{Bind(spring)};
};

}  // namespace qel
