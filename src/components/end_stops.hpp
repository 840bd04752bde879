// What happens to a mass at the limits of its travel: it stops dead, it bounces, or it presses into a spring.
// Quantities are in SI units. Each routine keeps its branch in the caller's store, in the manner of
// runtime/core/limits.hpp.
#pragma once

#include "runtime/core/global_system.hpp"

namespace qel {

// The two states of a mass and their derivatives. A rigid stop is handed the free motion, and changes it.
struct Motion {
  double displacement = 0;
  double velocity = 0;
  double acceleration = 0;
  double displacementRate = velocity;
};

struct Travel {
  double lower;
  double higher;
};

enum class AtStop { lower, none, higher };

// Holds the mass at a limit until its acceleration points away. The first evaluation brings it inside the travel.
void endst2_ideal(GlobalSystem& system, const Travel& travel, Motion& motion, AtStop& at);

struct Restitution {
  double coefficient;        // rebound speed over impact speed
  double velocityThreshold;  // a slower impact has no rebound
};

// In the evaluation that finds an impact, the displacement's rate is still the velocity before it.
void endst2_restitution(DiscontinuityState& state, const Travel& travel, const Restitution& restitution, Motion& motion,
                        AtStop& at);

// force = stiffness·p + (1 − exp(−p / dampingPenetration))·damping·dp/dt, which is continuous at the first touch.
struct ElasticStop {
  double stiffness;
  double damping;
  double dampingPenetration;
};

struct Penetration {
  double depth;  // positive inside the stop
  double rate;
};

// The force that pushes the mass out of the stop. The damping can make it pull at a mass that is leaving.
double endst1b(DiscontinuityState& state, const ElasticStop& stop, const Penetration& penetration, bool& touching);

}  // namespace qel
