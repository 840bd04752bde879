/*
 * Changes the motion of a mass at a rigid limit, or computes the force of an elastic one. The
 * rigid routines find which limit the motion presses against, settle on a stop, and then adjust
 * the rates to suit. A free evaluation may choose a new branch and store it with the caller; a
 * locked one computes with the stored branch and reports when the motion contradicts it.
 */
#include "components/end_stops.hpp"

#include <algorithm>
#include <cmath>

namespace qel {
namespace {

// The limits that the mass has reached and is moving or being pushed into. Equal limits can both hold.
struct Pressing {
  bool lower;
  bool higher;
};

Pressing FindPressing(const Travel& travel, const Motion& motion, bool holdsWithoutForce) {
  // At rest the acceleration tells the direction, so a mass held at the upper limit is let go once
  // its acceleration turns negative.
  const double drive = motion.velocity == 0 ? motion.acceleration : motion.velocity;
  const bool idle = holdsWithoutForce && drive == 0;
  return {.lower = motion.displacement <= travel.lower && (drive < 0 || idle),
          .higher = motion.displacement >= travel.higher && (drive > 0 || idle)};
}

// A free evaluation chooses the stop and puts the mass on it. A locked one reports that it would choose another.
void FollowStop(DiscontinuityState& state, const Travel& travel, const Pressing& pressing, Motion& motion, AtStop& at) {
  using enum AtStop;
  if (state.IsFree()) {
    at = pressing.higher ? higher : pressing.lower ? lower : none;
    if (at != none) motion.displacement = at == higher ? travel.higher : travel.lower;
  } else if (at == none) {
    state.ReportDisconChange(pressing.higher || pressing.lower);
  } else {
    state.ReportDisconChange(at == higher ? !pressing.higher : !pressing.lower);
  }
}

void BringInside(const Travel& travel, Motion& motion) {
  if (motion.displacement >= travel.higher) {
    motion.displacement = travel.higher;
    // Only the outward part is removed; a velocity that already leads back inside is kept.
    motion.velocity = std::min(motion.velocity, 0.0);
  } else if (motion.displacement <= travel.lower) {
    motion.displacement = travel.lower;
    motion.velocity = std::max(motion.velocity, 0.0);
  }
}

}  // namespace

void endst2_ideal(GlobalSystem& system, const Travel& travel, Motion& motion, AtStop& at) {
  if (system.firstEvaluation) BringInside(travel, motion);
  FollowStop(system.discontinuity, travel, FindPressing(travel, motion, true), motion, at);
  // The members left out take their defaults, so the velocity, the acceleration and the
  // displacement's rate all become 0.
  if (at != AtStop::none) motion = {.displacement = motion.displacement};
}

void endst2_restitution(DiscontinuityState& state, const Travel& travel, const Restitution& restitution, Motion& motion,
                        AtStop& at) {
  motion.displacementRate = motion.velocity;
  FollowStop(state, travel, FindPressing(travel, motion, false), motion, at);
  if (at == AtStop::none) return;

  motion.acceleration = 0;
  // Only a free evaluation rebounds, since a repeat would reverse the velocity again. With
  // coefficient 0.5, an impact at 2 leaves at -1.
  if (state.IsFree() && motion.velocity != 0) {
    const bool tooSlow = std::abs(motion.velocity) < restitution.velocityThreshold;
    motion.velocity = tooSlow ? 0 : -(motion.velocity * restitution.coefficient);
  }
}

double endst1b(DiscontinuityState& state, const ElasticStop& stop, const Penetration& penetration, bool& touching) {
  const auto [depth, rate] = penetration;
  if (state.IsFree()) touching = !(depth < 0);
  state.ReportDisconChange(touching ? depth < 0 : depth >= 0);
  if (!touching) return 0;

  // The damping's share grows from 0 at the surface to about 63 % at a depth of
  // dampingPenetration. A locked evaluation can still be touching at a negative depth, where this
  // factor would turn negative, so only the spring term remains.
  const double damping = depth >= 0 ? (1 - std::exp(-(depth / stop.dampingPenetration))) * stop.damping * rate : 0;
  return depth * stop.stiffness + damping;
}

}  // namespace qel
