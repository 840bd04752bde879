// Components that only pass signals on. Their equations stand in the model.
#pragma once

#include "runtime/model/component.hpp"

namespace qel {

// A summing junction: first input less second.
constexpr ComponentType JUN3M{"JUN3M"};
inline void JUN3M_init(const Instance&) {}

}  // namespace qel
