// The acceleration of a mass that sticks and slips under dry friction, with viscous and quadratic drag.
#pragma once

#include "runtime/core/global_system.hpp"

namespace qel {

enum class FrictionMotion { backward = -1, stuck = 0, forward = 1 };

struct FrictionMass {
  double mass;  // 0 makes the result a force
  double firstDamping;
  double secondDamping;
  double quadraticDrag;
  double slidingFriction;
  double breakawayForce;  // of a massless body, rises to the force at which it stopped
  FrictionMotion motion = FrictionMotion::stuck;
};

// A free evaluation chooses the motion, and zeroes a velocity that has run through 0. A locked one keeps the motion and
// reports when it would change.
double FrictionAcceleration(GlobalSystem& system, FrictionMass& body, double force, double& velocity);

}  // namespace qel
