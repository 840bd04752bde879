// Components that make, add and absorb signals. Their equations stand in the model.
#pragma once

#include "runtime/model/parameter_check.hpp"

namespace qel {

inline constexpr Parameter constantParameters[] = {{ParamType::real, "value", "constant value", "", "1"}};
constexpr ComponentType CONS00{"CONS00", constantParameters};

struct Constant : Component<constantParameters> {
  using Component::Component;
  double value() const { return Real("value"); }
};
inline void CONS00_init(const Constant& constant) { ParameterCheck(constant).Conclude(); }  // any value will do

// A summing junction: first input less second.
constexpr ComponentType JUN3M{"JUN3M"};
inline void JUN3M_init(const Instance&) {}

// The end of a signal that nothing reads.
constexpr ComponentType SSINK{"SSINK"};
inline void SSINK_init(const Instance&) {}

}  // namespace qel
