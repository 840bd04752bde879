// Electrical sources, nodes and connectors. Equations that have no function here stand in the model.
#pragma once

#include "runtime/model/component.hpp"

namespace qel {

// The reference potential, a fixed variable.
constexpr ComponentType EBZV01{"EBZV01"};
inline void EBZV01_init(const Instance&) {}

// A node of three ports: one potential, and the current at port 1 is the sum of the other two.
constexpr ComponentType EB3N01{"EB3N01"};
inline void EB3N01_init(const Instance&) {}

// A source that raises port 2 above port 1 by its input signal.
constexpr ComponentType EBVS01{"EBVS01"};
inline void EBVS01_init(const Instance&) {}
inline void EBVS01_calc(double currentAtPort2, double signal, double& voltage, double& current) {
  voltage = signal;
  current = -currentAtPort2;
}

// A connection split into signals. EBES11 takes the potential and gives the current; EBES12 is its counterpart.
constexpr ComponentType EBES11{"EBES11"};
inline void EBES11_init(const Instance&) {}
constexpr ComponentType EBES12{"EBES12"};
inline void EBES12_init(const Instance&) {}

}  // namespace qel
