/*
 * Checks the parameters of a moving mass, applies its end stops to the balance of forces, and
 * splits its power into friction, inertia, spring, weight and damping. MECMAS21_init comes first
 * and clears the impact state that Mass carries between evaluations. ApplyEndStops then fills in
 * the motion and the contact forces, and AccountForPowers reads them from the same balance, so it
 * has to follow. Elastic stops are accounted for by their contact force, rigid ones by the energy
 * lost in an impact.
 */
#include "components/mass.hpp"

#include <cmath>

#include "runtime/core/messages.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {
namespace {

void CheckElasticStop(ParameterCheck& check, const ElasticStop& stop, const char* side) {
  check.FailIf(stop.stiffness <= 0, "\n%s limit stiffness must be > 0", side);
  check.FailIf(stop.damping <= 0, "\n%s limit contact damping must be > 0", side);
  check.FailIf(stop.dampingPenetration <= 0, "\n%s limit contact damping must be > 0 (see documentation)", side);
}

void CheckEndStops(ParameterCheck& check, const Mass& mass, double initialDisplacement) {
  const auto [lower, higher] = mass.travel();
  // The comparison relies on unlimited being the last kind of end stop, as does the range check in
  // MECMAS21_init.
  check.FailIf(mass.endStop() < Mass::unlimited && lower > higher,
               "\nLower displacement limit must be smaller than \nhigher displacement limit");

  if (mass.endStop() == Mass::elastic) {
    CheckElasticStop(check, mass.lowerStop(), "Lower");
    CheckElasticStop(check, mass.higherStop(), "Higher");
  } else if (mass.endStop() == Mass::ideal) {
    const bool below = initialDisplacement < lower;
    // At most one of the two conditions holds, even if the limits are crossed: with limits 2 and
    // 1, a displacement of 1.5 fails just the first.
    check.FailIf(below, "\nInitial mass displacement must be greater \nthan lower displacement limit");
    check.FailIf(!below && initialDisplacement > higher,
                 "\nInitial mass displacement must be smaller \nthan higher displacement limit");
  } else if (mass.endStop() == Mass::bouncing) {
    const auto [coefficient, threshold] = mass.restitution();
    check.FailIf(coefficient < 0 || coefficient > 1, "\nrestitution coefficient must be in range [0,1]");
    check.FailIf(threshold <= 0, "\nvelocity threshold must be > 0");
  }
}

void CheckDryFriction(ParameterCheck& check, const Mass& mass) {
  check.FailIf(mass.stiction() < 0, "\nStiction force (static) must be >= 0");
  check.FailIf(mass.coulomb() < 0, "\nCoulomb friction force (dynamic) must be >= 0");
  check.FailIf(mass.coulomb() > mass.stiction(),
               "\nCoulomb friction force (dynamic) cannot be greater than stiction force (static)");
  check.FailIf(mass.stickVelocity() <= 0, "\nStick velocity threshold must be > 0");
  check.FailIf(mass.stribeckVelocity() <= 0, "\nStribeck constant must be > 0");
}

// Depth is positive inside the stop, and rate is positive while the mass goes deeper. With the
// limit at 0, displacement -0.001 and velocity -0.2 give depth 0.001 and rate 0.2. IntoHigher
// mirrors this.
Penetration IntoLower(const Mass& mass, double displacement, double velocity) {
  return {mass.travel().lower - displacement, -velocity};
}

Penetration IntoHigher(const Mass& mass, double displacement, double velocity) {
  return {displacement - mass.travel().higher, velocity};
}

// Damping takes what the spring leaves, so the two add up to the power of the contact force. With
// stiffness 1e6, depth 0.001, rate 0.2 and force 1200, the spring gets 200 and damping 40.
void SplitContactPower(const ElasticStop& stop, const Penetration& penetration, double force,
                       MassFlows<double>& powers) {
  powers.spring = penetration.rate * stop.stiffness * penetration.depth;
  powers.damping = force * penetration.rate - powers.spring;
}

// An impact takes no time, so no power can carry its energy. The first two evaluations at the stop show the inertia's
// last power as damping instead, and the lost kinetic energy moves in one jump. An ideal stop has no restitution.
void AccountForImpact(Mass& mass, MassFlows<double>& powers, const MassIntegrals& integrals) {
  constexpr int evaluationsPerImpact = 2;
  const double e = mass.endStop() == Mass::bouncing ? mass.restitution().coefficient : 0;

  if (mass.at == AtStop::none) {
    // The count is kept until both evaluations at the stop are done, so a short separation between
    // them does not start a new impact.
    if (mass.impactCount < evaluationsPerImpact) return;
    mass.impactCount = 0;
    if (e == 0) mass.storedInertiaPower = powers.inertia;
    return;
  }
  // Both evaluations have been shown; from here on the powers stay as AccountForPowers computed
  // them.
  if (mass.impactCount == evaluationsPerImpact) return;

  powers.damping = (1 - e) * mass.storedInertiaPower;
  powers.inertia = std::sqrt(e) * mass.storedInertiaPower;
  // A coefficient of 0 would divide by zero. It also leaves the stored power whole, so the second
  // evaluation can show the same damping as the first. With e = 0.25 and a stored power of 100,
  // damping becomes 75 / 0.5 = 150, and inertia and the stored power become 50.
  if (e != 0) {
    powers.damping /= std::sqrt(e);
    mass.storedInertiaPower = powers.inertia;
  }
  // Moves the energy at the first evaluation alone, or the loss would be counted twice. The count
  // advances even when no energies are integrated.
  if (++mass.impactCount == 1 && integrals.energies) {
    MassFlows<double>& energy = integrals.energies->states;
    // The velocity after an impact is e times that before, so e² of the kinetic energy remains.
    // With e = 0.8, an energy of 100 splits into 36 for damping and 64 for inertia. Damping comes
    // first because it needs the inertia's old energy.
    energy.damping += (1 - e * e) * energy.inertia;
    energy.inertia *= e * e;
  }
}

}  // namespace

void MECMAS21_init(Mass& mass, double initialDisplacement, bool integratesActivities) {
  ParameterCheck check(mass);
  check.FailIf(mass.mass() <= 0, "\nMass must be > 0");
  check.FailIf(mass.HasFriction() && mass.viscous() < 0, "\nViscous friction coefficient must be >= 0");
  check.FailIf(mass.HasFriction() && mass.windage() < 0, "\nWindage coefficient must be >= 0");
  CheckEndStops(check, mass, initialDisplacement);
  if (mass.HasFriction() && mass.endStop() != Mass::bouncing) CheckDryFriction(check, mass);
  check.RequireRange(mass.useFriction(), 1, 2, "use friction");
  check.RequireRange(mass.endStop(), Mass::ideal, Mass::unlimited, "endstop type");
  check.RequireRange(mass.stribeckEffect(), 1, 2, "Stribeck effect");
  check.RequireRange(mass.frictionType(), 1, 2, "friction type");
  check.Conclude();

  // The sine takes radians: a mass of 2 at π/6 gives 1, and one at angle 0 gives 0.
  mass.slopeMass = std::sin(mass.inclination()) * mass.mass();
  // AccountForImpact carries these two from one evaluation to the next, so a new run must not
  // start with old ones.
  mass.impactCount = 0;
  mass.storedInertiaPower = 0;

  if (integratesActivities && mass.HasRigidStops()) {
    MessageFprintf(
        stderr,
        "\nThe activities, actImass and actRendstop, in %s instance %d cannot be computed when using %s endstop.\n",
        mass.type.code, mass.number, mass.endStop() == Mass::ideal ? "ideal" : "restitution");
  }
}

// Returns true where the stop settles the motion: while the mass is at an ideal stop, and for a
// bouncing mass throughout. Elastic contact returns false, since it just adds to balance.force and
// leaves the acceleration untouched.
bool ApplyEndStops(GlobalSystem& system, Mass& mass, MassBalance& balance) {
  DiscontinuityState& state = system.discontinuity;
  Motion& motion = balance.motion;
  switch (mass.endStop()) {
    case Mass::ideal:
      // The acceleration from the balance goes in first, because endst2_ideal receives it as part
      // of the motion.
      motion.acceleration = balance.force / mass.mass();
      endst2_ideal(system, mass.travel(), motion, mass.at);
      balance.stuck = mass.at != AtStop::none;
      return balance.stuck;
    case Mass::elastic:
      balance.lowerContact =
          endst1b(state, mass.lowerStop(), IntoLower(mass, motion.displacement, motion.velocity), mass.touchingLower);
      balance.higherContact = endst1b(state, mass.higherStop(), IntoHigher(mass, motion.displacement, motion.velocity),
                                      mass.touchingHigher);
      // The lower stop pushes the mass up and the higher one pushes it back: a force of 500
      // against a higher contact of 1200 leaves -700.
      balance.force += balance.lowerContact - balance.higherContact;
      return false;
    case Mass::bouncing:
      // A bouncing mass has no dry friction, even between its stops.
      motion.acceleration = balance.force / mass.mass();
      endst2_restitution(state, mass.travel(), mass.restitution(), motion, mass.at);
      return true;
    default:
      return false;
  }
}

MassFlows<double> AccountForPowers(Mass& mass, const MassBalance& balance, double entryVelocity,
                                   MassIntegrals integrals) {
  const Motion& motion = balance.motion;
  const double speed = std::abs(motion.velocity);
  // Friction is built from absolute values, so it counts as a loss in both directions. At speed 2
  // with dry friction 5, viscous coefficient 3 and windage 1 it is (5 + 6 + 4) · 2 = 30. The other
  // terms keep their sign.
  MassFlows<double> powers{
      .friction = (std::abs(balance.dryFriction) + speed * mass.viscous() + speed * mass.windage() * speed) * speed,
      .inertia = mass.mass() * motion.velocity * motion.acceleration,
      .spring = 0,
      .weight = mass.Weight() * motion.velocity,
      .damping = 0,
  };
  // With zero acceleration the inertia power vanishes too, so the last nonzero value is kept for
  // AccountForImpact, which therefore has to be called after this.
  if (motion.acceleration != 0) mass.storedInertiaPower = std::abs(powers.inertia);

  if (mass.HasRigidStops()) {
    AccountForImpact(mass, powers, integrals);
  } else if (balance.lowerContact != 0) {
    SplitContactPower(mass.lowerStop(), IntoLower(mass, motion.displacement, entryVelocity), balance.lowerContact,
                      powers);
  } else if (balance.higherContact != 0) {
    SplitContactPower(mass.higherStop(), IntoHigher(mass, motion.displacement, motion.velocity), balance.higherContact,
                      powers);
  }

  // Copied after the stops have had their share, so the integrated energies match the powers
  // returned.
  if (integrals.energies) integrals.energies->rates = powers;
  if (integrals.activityRates != nullptr) {
    *integrals.activityRates = {std::abs(powers.friction), std::abs(powers.inertia), std::abs(powers.spring),
                                std::abs(powers.weight), std::abs(powers.damping)};
  }
  return powers;
}

}  // namespace qel
