// What the tables of table_faults/ share: one type with one parameter, a network with nothing to do, and the tables
// that are right, so that each file writes only the one that it gets wrong.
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

// A network with nothing to do but bind the spring's class, to the spring unless a file binds it wrongly.
template <const Instance& bound>
class IdleOn : public Network {
 public:
  using Network::Network;
  void Initialize(GlobalSystem&) {}
  template <class Frame>
  void Evaluate(Frame&) {}

 private:
  Spring spring_{Bind<bound>()};
};
using Idle = IdleOn<spring>;

constexpr Instance instances[] = {spring};
enum VariableIndex : int { force, position, velocity };
constexpr Variable variables[] = {
    {force, unitInterface, "F", "force", "N", 1},
    {position, spring, "x", "position", "m", 2},
    {velocity, spring, "v", "velocity", "m/s", 3},
};
enum StateIndex : int { positionState, velocityState };

// A variable that the enumeration would have and the table lacks, as one whose row was forgotten.
constexpr int forgotten = std::size(variables);

}  // namespace qel
