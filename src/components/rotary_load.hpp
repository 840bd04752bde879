// RL04, a shaft with inertia and classical friction between two ports:
//
//   J·dω/dt = T1 − T2 − friction,    dθ/dt = ω
//
// Its states are in rev/min and degrees. It also gives the angle less an offset, wrapped if that is asked for.
#pragma once

#include "components/conversions.hpp"
#include "components/friction.hpp"
#include "runtime/model/component.hpp"

namespace qel {

inline constexpr Parameter rotaryLoadParameters[] = {
    {ParamType::real, "angle_offset", "offset subtracted from the angle output", "degree", "0"},
    {ParamType::real, "inertia", "moment of inertia", "kgm**2", "1"},
    {ParamType::real, "viscous_coefficient", "viscous friction coefficient", "Nm/(rev/min)", "0"},
    {ParamType::real, "coulomb_torque", "Coulomb friction torque", "Nm", "0"},
    {ParamType::real, "stiction_torque", "stiction friction torque", "Nm", "0"},
    {ParamType::integer, "modulo_option", "modulo option (1 offset only, 2 modulo one turn, 3 modulo two turns)", "",
     "1"},
};
constexpr ComponentType RL04{"RL04", rotaryLoadParameters};

struct RotaryLoad : Component<rotaryLoadParameters> {
  enum Modulo : int { offsetOnly = 1, oneTurn, twoTurns };

  using Component::Component;

  double angleOffset() const { return Real("angle_offset"); }
  double inertia() const { return Real("inertia"); }
  double viscous() const { return Real("viscous_coefficient"); }
  double coulomb() const { return Real("coulomb_torque"); }
  double stiction() const { return Real("stiction_torque"); }
  int moduloOption() const { return Integer("modulo_option"); }

  Sliding sliding = Sliding::none;
  double wraps = 0;       // a whole number
  double wrapOffset = 0;  // rad; a wrapped angle keeps the offset that the run started with
};

// In watts. The friction's is positive when it dissipates.
template <class Value>
struct RotaryLoadFlows {
  Value friction;
  Value inertia;
};

// The model's variables and derivatives that the load writes. Friction may stop the shaft.
struct RotaryLoadVariables {
  double& speed;
  double& speedRate;
  double& angle;
  double& angleRate;
  double& acceleration;  // rad/s²
  double& wrappedAngle;
  double& cycles;  // of one turn or of two, as the modulo option has it
  double& viscousTorque;
  RotaryLoadFlows<double&> powers;  // only at output times, under output option 2
};

// The derivatives of the states that a model may add: activities integrate the absolute powers, energies the powers.
struct RotaryLoadIntegrals {
  RotaryLoadFlows<double>* activityRates = nullptr;
  RotaryLoadFlows<double>* energyRates = nullptr;
};

void RL04_init(RotaryLoad& load);
void RL04_calc(const Evaluation& evaluation, RotaryLoad& load, double torque1, double torque2,
               const RotaryLoadVariables& variables, const RotaryLoadIntegrals& integrals = {});

}  // namespace qel
