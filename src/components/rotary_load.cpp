/*
 * Checks the parameters of a rotary load, then computes its derivatives, outputs and power flows
 * at each evaluation. RL04_init has to run first, since it zeroes the wrap count and fixes the
 * offset that wrapped angles use. RL04_calc converts to radians and seconds, lets rinert apply
 * friction, and writes the results back in the model's units. The wrap count and sliding state
 * live in the load and carry over between evaluations.
 */
#include "components/rotary_load.hpp"

#include <cmath>
#include <numbers>

#include "components/check_value.hpp"
#include "runtime/core/limits.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {
namespace {

constexpr double turn = 2 * std::numbers::pi;

// All in radians.
double WrapAngle(GlobalSystem& system, RotaryLoad& load, double angle) {
  // Reads the live parameter and leaves load.wraps as it is: 450 degrees with an offset of 90
  // gives 360.
  if (load.moduloOption() == RotaryLoad::offsetOnly) return angle - load.angleOffset() * radPerDegree;
  const double range = load.moduloOption() == RotaryLoad::oneTurn ? turn : 2 * turn;
  return ModuloLocked(system, angle, load.wrapOffset, 0, range, load.wraps);
}

}  // namespace

void RL04_init(RotaryLoad& load) {
  constexpr double tiny = 1e-30;
  constexpr double huge = 1e30;
  const auto require = [&](double value, double least, const char* requirement) {
    checkvalue(value, least, huge, load, requirement, true);
  };
  require(load.inertia(), tiny, "Mass must be +ve");
  require(load.coulomb(), 0, "Coulomb friction can't be -ve");
  require(load.stiction(), 0, "Stiction friction can't be -ve");
  // Equal torques give 0, which lies above this slightly negative bound.
  require(load.stiction() - load.coulomb(), -tiny, "Stiction - Coulomb friction can't be -ve");
  require(load.viscous(), 0, "Viscous friction coefficient can't be -ve");

  ParameterCheck check(load);
  check.RequireRange(load.moduloOption(), RotaryLoad::offsetOnly, RotaryLoad::twoTurns, "modulo option");
  check.Conclude();

  load.wraps = 0;
  load.wrapOffset = -(load.angleOffset() * radPerDegree);
}

void RL04_calc(const Evaluation& evaluation, RotaryLoad& load, double torque1, double torque2,
               const RotaryLoadVariables& variables, const RotaryLoadIntegrals& integrals) {
  GlobalSystem& system = evaluation.system;
  double speed = variables.speed * radPerSecondPerRpm;
  const double angle = variables.angle * radPerDegree;
  const double torque = torque1 - torque2;
  const ClassicalFriction friction{load.coulomb(), load.stiction(), load.viscous() * perRadPerSecondFromPerRpm};
  // Takes speed as a variable, not a constant, because friction may stop the shaft; the speed is
  // therefore written back below.
  const double acceleration = rinert(system, load.inertia(), torque, friction, speed, load.sliding);

  variables.speed = speed / radPerSecondPerRpm;
  variables.speedRate = acceleration / radPerSecondPerRpm;
  variables.angle = angle / radPerDegree;
  variables.angleRate = speed / radPerDegree;
  variables.acceleration = acceleration;
  variables.wrappedAngle = WrapAngle(system, load, angle) / radPerDegree;
  // Read after WrapAngle, which hands load.wraps to ModuloLocked.
  variables.cycles = load.wraps * turn / radPerRevolution;
  variables.viscousTorque = friction.viscous * speed;

  // Friction power is what the net torque supplies beyond the inertia's share. With torque 10,
  // inertia torque 8 and speed 5, friction takes 10 W and inertia 40 W, together the 50 W put in.
  const double inertiaTorque = load.inertia() * acceleration;
  const RotaryLoadFlows<double> powers{.friction = -((inertiaTorque - torque) * speed),
                                       .inertia = inertiaTorque * speed};
  if (IsOutputOption2(system)) {
    variables.powers.friction = powers.friction;
    variables.powers.inertia = powers.inertia;
  }
  if (integrals.energyRates != nullptr) *integrals.energyRates = powers;
  if (integrals.activityRates != nullptr) {
    *integrals.activityRates = {std::abs(powers.friction), std::abs(powers.inertia)};
  }
}

}  // namespace qel
