// MECMAS21, a rigid mass on an incline between two ports, with a choice of friction models and of end stops:
//
//   m·dv/dt = F2 − F1 + m·g·sin(inclination) + contact forces − friction,    dx/dt = v
//
// The inclination, and the mass in the weight, are taken at the start of a run. All other parameters are live.
#pragma once

#include <optional>

#include "components/conversions.hpp"
#include "components/end_stops.hpp"
#include "components/friction.hpp"
#include "runtime/model/component.hpp"

namespace qel {

constexpr double gravity() { return 9.80665; }

inline constexpr Parameter massParameters[] = {
    {ParamType::real, "mass", "mass", "kg", "100"},
    {ParamType::real, "stiction_force", "stiction force (static)", "N", "0"},
    {ParamType::real, "coulomb_force", "Coulomb friction force (dynamic)", "N", "0"},
    {ParamType::real, "viscous_coefficient", "viscous friction coefficient", "N/(m/s)", "0"},
    {ParamType::real, "windage_coefficient", "windage coefficient", "N/(m/s)**2", "0"},
    {ParamType::real, "stick_velocity_threshold", "stick velocity threshold of Karnopp friction", "m/s", "1e-06"},
    {ParamType::real, "velocity_threshold", "least impact speed that rebounds from a restitution stop", "m/s", "1e-06"},
    {ParamType::real, "restitution_coefficient", "restitution coefficient", "", "0.65"},
    {ParamType::real, "stribeck_constant", "Stribeck constant", "m/s", "0.001"},
    {ParamType::real, "lower_limit", "lower displacement limit", "m", "-1"},
    {ParamType::real, "lower_stiffness", "lower limit stiffness", "N/mm", "1e+06"},
    {ParamType::real, "lower_damping", "lower limit contact damping", "N/(mm/s)", "10"},
    {ParamType::real, "lower_damping_penetration", "lower limit penetration for 63 % of the damping", "mm", "0.1"},
    {ParamType::real, "higher_limit", "higher displacement limit", "m", "1"},
    {ParamType::real, "higher_stiffness", "higher limit stiffness", "N/mm", "1e+06"},
    {ParamType::real, "higher_damping", "higher limit contact damping", "N/(mm/s)", "10"},
    {ParamType::real, "higher_damping_penetration", "higher limit penetration for 63 % of the damping", "mm", "0.1"},
    {ParamType::real, "inclination", "inclination (positive: the weight pushes towards the higher limit)", "degree",
     "0"},
    {ParamType::integer, "use_friction", "use friction (1 no, 2 yes)", "", "1"},
    {ParamType::integer, "endstop_type", "endstop type (1 ideal, 2 elastic, 3 restitution, 4 none)", "", "4"},
    {ParamType::integer, "stribeck_effect", "Stribeck effect in Karnopp friction (1 no, 2 yes)", "", "1"},
    {ParamType::integer, "friction_type", "friction type (1 classical, 2 Karnopp)", "", "1"},
};
constexpr ComponentType MECMAS21{"MECMAS21", massParameters};

// The accessors give SI units.
struct Mass : Component<massParameters> {
  enum EndStop : int { ideal = 1, elastic, bouncing, unlimited };

  using Component::Component;

  double mass() const { return Real("mass"); }
  double stiction() const { return Real("stiction_force"); }
  double coulomb() const { return Real("coulomb_force"); }
  double viscous() const { return Real("viscous_coefficient"); }
  double windage() const { return Real("windage_coefficient"); }
  double stickVelocity() const { return Real("stick_velocity_threshold"); }
  double stribeckVelocity() const { return Real("stribeck_constant"); }
  double inclination() const { return Real("inclination") * radPerDegree; }
  Travel travel() const { return {Real("lower_limit"), Real("higher_limit")}; }
  Restitution restitution() const { return {Real("restitution_coefficient"), Real("velocity_threshold")}; }
  ElasticStop lowerStop() const {
    return {Real("lower_stiffness") * 1000, Real("lower_damping") * 1000, Real("lower_damping_penetration") * 0.001};
  }
  ElasticStop higherStop() const {
    return {Real("higher_stiffness") * 1000, Real("higher_damping") * 1000, Real("higher_damping_penetration") * 0.001};
  }
  int useFriction() const { return Integer("use_friction"); }
  int endStop() const { return Integer("endstop_type"); }
  int stribeckEffect() const { return Integer("stribeck_effect"); }
  int frictionType() const { return Integer("friction_type"); }

  bool HasFriction() const { return useFriction() == 2; }
  bool HasRigidStops() const { return endStop() == ideal || endStop() == bouncing; }
  double Weight() const { return gravity() * slopeMass; }  // along the incline

  // The branches.
  AtStop at = AtStop::none;
  bool touchingLower = false;
  bool touchingHigher = false;
  Sliding sliding = Sliding::none;
  bool stuck = false;

  double slopeMass = 0;  // mass·sin(inclination)

  // For the powers at a rigid stop.
  int impactCount = 0;            // evaluations since the mass arrived, up to 2
  double storedInertiaPower = 0;  // from before it did
};

// One value for each of the ways that energy can go.
template <class Value>
struct MassFlows {
  Value friction;
  Value inertia;
  Value spring;  // of an elastic stop
  Value weight;
  Value damping;  // of any stop
};

// The model's variables and derivatives that the mass writes. Friction and stops may move the two states.
struct MassVariables {
  double& velocity;
  double& velocityRate;
  double& displacement;
  double& displacementRate;
  double& acceleration;
  double& lowerContactForce;
  double& higherContactForce;
  double& viscousForce;
  double& dryFrictionForce;
  double& stickFlag;
  MassFlows<double&> powers;  // only at output times, under output option 2
};

// The states that a model may add: activities integrate the absolute powers, and energies the powers.
struct MassIntegrals {
  struct Energies {
    MassFlows<double>& states;  // a rigid impact moves energy from the inertia to the damping
    MassFlows<double>& rates;
  };

  MassFlows<double>* activityRates = nullptr;
  std::optional<Energies> energies = {};
};

void MECMAS21_init(Mass& mass, double initialDisplacement, bool integratesActivities = false);

// The stages of the calculation, and what they hand on.

struct MassBalance {
  Motion motion;
  double force;  // the sum so far
  double lowerContact = 0;
  double higherContact = 0;
  double dryFriction = 0;
  bool stuck = false;
};

// True if the stops have settled the motion, which leaves nothing for friction to do.
bool ApplyEndStops(GlobalSystem& system, Mass& mass, MassBalance& balance);

inline void ApplyFriction(GlobalSystem& system, Mass& mass, MassBalance& balance) {
  Motion& motion = balance.motion;
  const double coulomb = mass.HasFriction() ? mass.coulomb() : 0;
  const double stiction = mass.HasFriction() ? mass.stiction() : 0;
  FrictionResponse response;
  if (mass.frictionType() == 1) {
    // The drag acts here even with friction switched off. Parameter sets in use rely on it.
    response = linert(system, mass.mass(), balance.force, {coulomb, stiction, mass.viscous(), mass.windage()},
                      motion.velocity, mass.sliding);
  } else {
    const double stribeckVelocity = mass.stribeckEffect() == 1 ? 0 : mass.stribeckVelocity();
    response = linert1c(system.discontinuity, {mass.mass(), motion.velocity, balance.force},
                        {coulomb, stiction, mass.stickVelocity(), stribeckVelocity}, mass.stuck);
  }
  motion.acceleration = response.acceleration;
  motion.displacementRate = motion.velocity;
  balance.dryFriction = response.dryFriction;
  balance.stuck = response.stuck;
}

// Gives the powers, and feeds the integrals. The entry velocity is the one that the stops saw.
MassFlows<double> AccountForPowers(Mass& mass, const MassBalance& balance, double entryVelocity,
                                   MassIntegrals integrals);

inline void MECMAS21_calc(const Evaluation& evaluation, Mass& mass, double force1, double force2,
                          const MassVariables& variables, const MassIntegrals& integrals = {}) {
  GlobalSystem& system = evaluation.system;
  const double velocity = variables.velocity;
  MassBalance balance{{variables.displacement, velocity}, mass.Weight() + (force2 - force1)};

  // The classical model takes the drag off by itself.
  if (mass.HasFriction() && (mass.frictionType() == 2 || mass.endStop() == Mass::bouncing)) {
    balance.force = LessDrag(balance.force, mass.viscous(), mass.windage(), velocity, velocity >= 0);
  }
  if (mass.endStop() == Mass::unlimited || !ApplyEndStops(system, mass, balance)) ApplyFriction(system, mass, balance);

  variables.velocity = balance.motion.velocity;
  variables.displacement = balance.motion.displacement;
  variables.acceleration = variables.velocityRate = balance.motion.acceleration;
  variables.displacementRate = balance.motion.displacementRate;
  variables.lowerContactForce = balance.lowerContact;
  variables.higherContactForce = balance.higherContact;
  variables.viscousForce = mass.HasFriction() ? mass.viscous() * velocity : 0;
  variables.dryFrictionForce = balance.dryFriction;
  variables.stickFlag = balance.stuck ? 1 : 0;

  const bool publish = IsOutputOption2(system);
  if (!publish && integrals.activityRates == nullptr && !integrals.energies) [[likely]] {
    return;
  }
  const MassFlows<double> powers = AccountForPowers(mass, balance, velocity, integrals);
  if (publish) {
    variables.powers.friction = powers.friction;
    variables.powers.inertia = powers.inertia;
    variables.powers.spring = powers.spring;
    variables.powers.weight = powers.weight;
    variables.powers.damping = powers.damping;
  }
}

}  // namespace qel
