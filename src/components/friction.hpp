// A body under dry friction, by two models. The classical one stops the body when its velocity changes sign. Karnopp's
// lets it stick anywhere in a narrow band around rest. Quantities are in SI units, and a friction force is positive
// when it opposes forward motion.
//
// Both keep their branch in the caller's store, in the manner of runtime/core/limits.hpp, and both may set the velocity
// in a free evaluation.
#pragma once

#include <optional>

#include "runtime/core/global_system.hpp"

namespace qel {

struct FrictionResponse {
  double acceleration = 0;
  double dryFriction = 0;
  bool stuck = false;  // only Karnopp's model tells
};

// The force less the viscous and the windage drag. The windage opposes the given direction.
inline double LessDrag(double force, double viscous, double windage, double velocity, bool forward) {
  const double windageForce = velocity * windage * velocity;
  return force - velocity * viscous - (forward ? windageForce : -windageForce);
}

// The classical model.

struct ClassicalFriction {
  double coulomb = 0;
  double stiction = 0;
  double viscous = 0;
  double windage = 0;  // times the square of the velocity
};

enum class Sliding { backward, none, forward };

// A body without mass gets the net force in place of an acceleration.
inline double Accelerate(double mass, double force) { return mass == 0 ? force : force / mass; }

FrictionResponse SlideOrStick(GlobalSystem& system, double mass, double force, ClassicalFriction friction,
                              double& velocity, Sliding& sliding);

// The force is the sum of all but the friction and the drag.
inline FrictionResponse linert(GlobalSystem& system, double mass, double force, const ClassicalFriction& friction,
                               double& velocity, Sliding& sliding) {
  if (friction.coulomb != 0 || friction.stiction != 0) {
    return SlideOrStick(system, mass, force, friction, velocity, sliding);
  }
  return {Accelerate(mass, LessDrag(force, friction.viscous, friction.windage, velocity, velocity >= 0))};
}

// The angular acceleration of a shaft, whose speed is in rad/s.
inline double rinert(GlobalSystem& system, double inertia, double torque, const ClassicalFriction& friction,
                     double& speed, Sliding& sliding) {
  return linert(system, inertia, torque, friction, speed, sliding).acceleration;
}

// Karnopp's model.

struct KarnoppFriction {
  double coulomb = 0;
  double stiction = 0;
  double stickVelocity = 0;     // half the width of the band
  double stribeckVelocity = 0;  // at which 5 % of the stiction's excess is left; 0 for no Stribeck curve
};

struct Body {
  double mass;  // positive
  double& velocity;
  double force;  // the sum of all but the dry friction
};

struct DryContact {
  double force = 0;
  bool stuck = false;
};

// The friction on the first body from the second, which feels its opposite, or else from the ground. Bodies that stick
// take their common velocity.
DryContact karnstrib2i(DiscontinuityState& state, const Body& first, const std::optional<Body>& second,
                       const KarnoppFriction& friction, bool& stuck);

inline DryContact karnstrib1i(DiscontinuityState& state, const Body& body, const KarnoppFriction& friction,
                              bool& stuck) {
  return karnstrib2i(state, body, std::nullopt, friction, stuck);
}

inline FrictionResponse linert1c(DiscontinuityState& state, const Body& body, const KarnoppFriction& friction,
                                 bool& stuck) {
  const DryContact contact = karnstrib1i(state, body, friction, stuck);
  return {(body.force - contact.force) / body.mass, contact.force, contact.stuck};
}

}  // namespace qel
