/*
 * Computes the acceleration of a body under dry friction, which is either stuck or sliding in one
 * of two directions. The direction is remembered in the body and changes only while
 * discontinuities are free; otherwise the old one stays in force and the wanted change is
 * reported. Without friction forces the motion is smooth and none of this is needed.
 */
#include "runtime/data/splines/friction.hpp"

#include <algorithm>
#include <cmath>

namespace qel {
namespace {

double Sign(FrictionMotion motion) { return static_cast<double>(motion); }

// A force equal to the breakaway force does not yet move a resting body: with 5, a force of 5
// leaves it stuck.
FrictionMotion WantedMotion(const FrictionMass& body, double force, double velocity) {
  if (velocity > 0 || (velocity == 0 && force > body.breakawayForce)) return FrictionMotion::forward;
  if (velocity < 0 || (velocity == 0 && -force > body.breakawayForce)) return FrictionMotion::backward;
  return FrictionMotion::stuck;
}

// `speed` is the velocity along the direction of motion.
double Accelerate(const FrictionMass& body, double force, double velocity, double speed) {
  const double net =
      force - body.firstDamping * velocity - body.quadraticDrag * velocity * speed - body.secondDamping * velocity;
  return body.mass != 0 ? net / body.mass : net;
}

}  // namespace

double FrictionAcceleration(GlobalSystem& system, FrictionMass& body, double force, double& velocity) {
  if (body.slidingFriction == 0 && body.breakawayForce == 0) {
    return Accelerate(body, force, velocity, std::abs(velocity));
  }

  DiscontinuityState& state = system.discontinuity;
  if (state.IsFree() && !system.firstEvaluation && Sign(body.motion) * velocity < 0) {
    // The velocity has reversed against the remembered motion, so the caller's velocity is set to
    // zero and the force must break the body away anew.
    velocity = 0;
    // Without mass, the limit is raised to the force still pushing the old way: 5 becomes 7 under
    // a force of 7, and the body sticks.
    if (body.mass == 0) body.breakawayForce = std::max(body.breakawayForce, Sign(body.motion) * force);
  }
  const FrictionMotion wanted = WantedMotion(body, force, velocity);
  if (state.IsFree()) body.motion = wanted;
  state.ReportDisconChange(wanted != body.motion);

  if (body.motion == FrictionMotion::stuck) return 0;
  const double sign = Sign(body.motion);
  return Accelerate(body, force - sign * body.slidingFriction, velocity, sign * velocity);
}

}  // namespace qel
