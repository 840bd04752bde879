// ARM01A, a rigid arm that turns a shaft's rotation into the travel of its end: x = L·sin θ. The shaft's speed is in
// rev/min and its angle in degrees.
#pragma once

#include <cmath>

#include "components/conversions.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {

inline constexpr Parameter armParameters[] = {{ParamType::real, "length", "length of the arm", "m", "0.05"}};
constexpr ComponentType ARM01A{"ARM01A", armParameters};

struct Arm : Component<armParameters> {
  using Component::Component;

  double length() const { return Real("length"); }

  double Velocity(double speed, double angle) const {
    return speed * radPerSecondPerRpm * length() * std::cos(angle * radPerDegree);
  }
  double Displacement(double angle) const { return length() * std::sin(angle * radPerDegree); }
  double Torque(double force, double angle) const { return force * length() * std::cos(angle * radPerDegree); }
};

inline void ARM01A_init(const Arm& arm) {
  ParameterCheck check(arm);
  check.FailIf(arm.length() <= 0, "The length of the arm must be strictly positive. Its value is %fm.\n", arm.length());
  check.Conclude();
}

}  // namespace qel
