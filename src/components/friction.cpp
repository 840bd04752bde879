#include "components/friction.hpp"

#include <cmath>

namespace qel {
namespace {

// A contact holds a little more than its stiction, so that it does not chatter at the limit.
constexpr double breakAwayMargin = 1.001;

// The motion of the first body as the second sees it.
class RelativeMotion {
 public:
  RelativeMotion(const Body& first, const std::optional<Body>& second)
      : first_(first), second_(second ? &*second : nullptr) {}

  double Velocity() const { return second_ ? first_.velocity - second_->velocity : first_.velocity; }

  // The friction that would give both bodies the same acceleration.
  double HoldingForce() const {
    return second_ ? (second_->mass * first_.force - first_.mass * second_->force) / TotalMass() : first_.force;
  }

  double Acceleration(double friction) const {
    if (!second_) return (first_.force - friction) / first_.mass;
    return (first_.force / first_.mass - second_->force / second_->mass) -
           TotalMass() / (second_->mass * first_.mass) * friction;
  }

  // Keeps the momentum.
  void Stop() const {
    if (second_) {
      first_.velocity = (second_->mass * second_->velocity + first_.mass * first_.velocity) / TotalMass();
      second_->velocity = first_.velocity;
    } else {
      first_.velocity = 0;
    }
  }

 private:
  double TotalMass() const { return second_->mass + first_.mass; }

  const Body& first_;
  const Body* second_;  // null for the ground
};

// It opposes the velocity, and at rest the load. Without the Stribeck curve its size is the given level.
double SlipFriction(const KarnoppFriction& friction, double level, double velocity, double load) {
  if (friction.stribeckVelocity != 0) {
    level = std::exp(std::abs(velocity) * -3 / friction.stribeckVelocity) * (friction.stiction - friction.coulomb) +
            friction.coulomb;
  }
  const bool forward = velocity == 0 ? load >= 0 : velocity > 0;
  return forward ? std::abs(level) : -std::abs(level);
}

// Inside the band: the friction can carry the load, or it is slowing the motion down.
bool Sticks(const KarnoppFriction& friction, double velocity, double load) {
  const double available = SlipFriction(friction, velocity == 0 ? friction.stiction : friction.coulomb, velocity, load);
  return std::abs(available) * breakAwayMargin >= std::abs(load) ||
         ((load - available) * velocity < 0 && friction.stiction != 0);
}

}  // namespace

FrictionResponse SlideOrStick(GlobalSystem& system, double mass, double force, ClassicalFriction friction,
                              double& velocity, Sliding& sliding) {
  using enum Sliding;
  DiscontinuityState& state = system.discontinuity;

  const bool reversed = (sliding == forward && velocity < 0) || (sliding == backward && velocity > 0);
  if (reversed && state.IsFree() && !system.firstEvaluation) {
    velocity = 0;
    // A body without mass must not start again in the direction in which it has just stopped.
    const double onward = sliding == forward ? force : -force;
    if (mass == 0 && onward > friction.stiction) friction.stiction = onward;
  }

  const bool atRest = velocity == 0 || (sliding == none && !system.firstEvaluation);
  const bool wouldAdvance = atRest ? force > friction.stiction : velocity > 0;
  const bool wouldRetreat = atRest ? -force > friction.stiction : velocity < 0;
  if (state.IsFree()) sliding = wouldAdvance ? forward : wouldRetreat ? backward : none;

  if (sliding == none) {
    state.ReportDisconChange(wouldAdvance || wouldRetreat);
    return {.acceleration = 0, .dryFriction = force};
  }
  const bool advancing = sliding == forward;
  state.ReportDisconChange(advancing ? !wouldAdvance : !wouldRetreat);
  const double dry = advancing ? friction.coulomb : -friction.coulomb;
  return {Accelerate(mass, LessDrag(force - dry, friction.viscous, friction.windage, velocity, advancing)), dry};
}

DryContact karnstrib2i(DiscontinuityState& state, const Body& first, const std::optional<Body>& second,
                       const KarnoppFriction& friction, bool& stuck) {
  if (friction.coulomb == 0 && friction.stiction == 0) {
    if (state.IsFree()) stuck = false;
    state.ReportDisconChange(stuck);
    return {};
  }

  const RelativeMotion motion(first, second);
  const double velocity = motion.Velocity();
  const double load = motion.HoldingForce();
  const bool inBand = std::abs(velocity) <= friction.stickVelocity;
  if (state.IsFree()) {
    stuck = inBand && Sticks(friction, velocity, load);
    if (stuck) motion.Stop();
  }

  if (stuck) {
    state.ReportDisconChange(std::abs(load) > friction.stiction * breakAwayMargin);
    return {load, true};
  }
  const double slip = SlipFriction(friction, friction.coulomb, velocity, load);
  state.ReportDisconChange(inBand && motion.Acceleration(slip) * velocity < 0 && friction.stiction != 0);
  return {slip, false};
}

}  // namespace qel
