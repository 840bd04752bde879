// Ulvenor: a sliding mass with friction and end stops, pushed on one side and measured on the other.
//
//   zero force ─ displacement sensor ─ mass ◀─ F_INPUT
//                        │               └──▶ X_OUTPUT, V_OUTPUT
//                        └──▶ X_AFTER_LOAD
//
// The two ports of the mass face opposite ways, so the outputs on the pushed side are its states negated.

#include "components/mass.hpp"
#include "components/mechanical.hpp"
#include "components/motion_sensor.hpp"
#include "runtime/model/frame.hpp"

namespace qel {
namespace ulvenor {
namespace {

constexpr Instance freeEnd{F000, 1, "zeroforcesource"};
constexpr Instance sensor{MECDS0A, 1, "displacementsensor2"};
constexpr Instance mass{MECMAS21, 1, "mass_friction_endstops_1"};
constexpr Instance rod{FVXSG2, 1, "linear2signal4"};

// The rod has no entry in this list; it serves as the owner of rodForce and as the argument of
// FVXSG2_init.
constexpr Instance instances[] = {freeEnd, mass, sensor};

// clang-format off
enum VariableIndex : int {
  // These values index v, and the table below lists the variables in the same order. A new
  // variable goes into both at the same place.
  sensedVelocity, sensedDisplacement, freeEndForce, sensedForce, velocity, displacement, acceleration, rodForce,
  reversedVelocity, reversedDisplacement, reversedAcceleration, lowerContactForce, higherContactForce, viscousForce,
  dryFrictionForce, stickFlag, frictionPower, inertiaPower, springPower, weightPower, dampingPower, forceInput,
  velocityOutput, displacementOutput, positionSignal,
};
// clang-format on

constexpr Variable variables[] = {
    {sensedVelocity, sensor, "vdup", "velocity at port 1", "m/s", 196},
    {sensedDisplacement, sensor, "xdup", "position output", "m", 197},
    {freeEndForce, freeEnd, "fzero", "force (always zero)", "N", 98},
    {sensedForce, sensor, "fordup", "force at port 3", "N", 200},
    {velocity, mass, "v1", "velocity at port 1", "m/s", 152},
    {displacement, mass, "x1", "displacement at port 1", "m", 153},
    {acceleration, mass, "acc1", "acceleration at port 1", "m/s/s", 154},
    {rodForce, rod, "f4", "force at port 4", "N", 166},
    {reversedVelocity, mass, "v1dup", "sign reversed duplicate of velocity at port 1", "m/s", 156},
    {reversedDisplacement, mass, "x1dup", "sign reversed duplicate of displacement at port 1", "m", 157},
    {reversedAcceleration, mass, "acc1dup", "sign reversed duplicate of acceleration at port 1", "m/s/s", 158},
    {lowerContactForce, mass, "Fmin", "contact force at lower limit", "N", 132},
    {higherContactForce, mass, "Fmax", "contact force at higher limit", "N", 133},
    {viscousForce, mass, "Fvisc", "viscous friction force", "N", 134},
    {dryFrictionForce, mass, "Ffric", "dry friction (stiction/dynamic)", "N", 135},
    {stickFlag, mass, "stick", "stick flag (1:stick;0:slip)", "", 136},
    Hidden(frictionPower, 138, false),
    Hidden(inertiaPower, 141, false),
    Hidden(springPower, 144, false),
    Hidden(weightPower, 147, false),
    Hidden(dampingPower, 149, false),
    {forceInput, unitInterface, "F_INPUT", "F_INPUT", "", 207},
    Hidden(velocityOutput, 164, true),
    Hidden(displacementOutput, 165, true),
    {positionSignal, sensor, "xsig", "signal output", "", 199},
};

// Evaluate reads this force but never assigns it, so its value has to be in place before the first
// evaluation.
constexpr PresetVariable fixedVariables[] = {{freeEndForce}};

// One set of indices serves both the system's states and frame.derivatives, so a state and its
// rate share a position. The table below ties each index to the variable that shows the state.
enum StateIndex : int { velocityState, displacementState };
constexpr StateVariable states[] = {{velocityState, velocity}, {displacementState, displacement}};

constexpr Port inputs[] = {{"F_INPUT", forceInput, "force on the mass, positive towards the higher limit", "N"}};
constexpr Port outputs[] = {
    {"X_OUTPUT", displacementOutput, "displacement of the mass, positive against the force", "m"},
    {"V_OUTPUT", velocityOutput, "velocity of the mass, positive against the force", "m/s"},
    {"X_AFTER_LOAD", positionSignal, "measured position; with the sensor's defaults in m, positive with the force",
     "m"},
};

// Evaluate settles the two forces on the mass first, then lets the mass work out its motion, and
// last copies that motion to the outputs and the sensor. Recompute repeats only the middle step,
// which is why that step has a method of its own.
class SlidingLoad : public Network {
 public:
  using Network::Network;

  void Initialize(GlobalSystem& system) {
    F000_init(freeEnd);
    // The mass is the one component here that is also given a state, its displacement. It is
    // picked by state index, not by variable index: displacementState is 1, while displacement is
    // a position in v.
    MECMAS21_init(mass_, States(system)[displacementState]);
    FVXSG2_init(rod);
    MECDS0A_init(sensor_);
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    // The pushing force reaches the mass unchanged, so 100 N at F_INPUT is 100 N in rodForce. This
    // line and the next must come before MoveMass, which reads both forces.
    frame.Assign(rodForce, v[forceInput]);
    frame.Assign(sensedForce, v[freeEndForce]);
    MoveMass(frame);
    // The pushed side sees the motion with its sign turned: a displacement of 0.02 m becomes -0.02
    // m, and X_OUTPUT repeats that. The negations follow MoveMass because the acceleration is
    // handed to the mass there and is set nowhere else in this class.
    frame.Assign(reversedVelocity, -v[velocity]);
    frame.Assign(reversedDisplacement, -v[displacement]);
    frame.Assign(reversedAcceleration, -v[acceleration]);
    frame.Assign(velocityOutput, v[reversedVelocity]);
    frame.Assign(displacementOutput, v[reversedDisplacement]);
    // The sensor sits on the other side, so it gets the velocity and displacement without the
    // change of sign.
    frame.Assign(sensedVelocity, v[velocity]);
    frame.Assign(sensedDisplacement, v[displacement]);
    frame.Assign(positionSignal, sensor_.Signal(v[displacement]));
  }

  // The integer is ignored, as the mass is the only block to repeat. The forces are not assigned
  // again, so rodForce and sensedForce must still hold what Evaluate gave them.
  void Recompute(PartialFrame& frame, int) { MoveMass(frame); }

 private:
  template <class Frame>
  void MoveMass(Frame& frame) {
    frame.Block(mass, [&] {
      // The free end's force comes first and the pushed side's second. The named members must stay
      // in the order in which their struct declares them, but the five powers go by position: two
      // of them swapped would still compile and be reported under each other's names.
      MECMAS21_calc(frame, mass_, v[sensedForce], v[rodForce],
                    {.velocity = v[velocity],
                     .velocityRate = frame.derivatives[velocityState],
                     .displacement = v[displacement],
                     .displacementRate = frame.derivatives[displacementState],
                     .acceleration = v[acceleration],
                     .lowerContactForce = v[lowerContactForce],
                     .higherContactForce = v[higherContactForce],
                     .viscousForce = v[viscousForce],
                     .dryFrictionForce = v[dryFrictionForce],
                     .stickFlag = v[stickFlag],
                     .powers = {v[frictionPower], v[inertiaPower], v[springPower], v[weightPower], v[dampingPower]}});
    });
  }

  Mass mass_{Bind<mass>()};
  MotionSensor sensor_{Bind<sensor>()};
};

// The definition names itself as a template argument of MakeModel. That works because the name is
// already in scope inside its own initializer and the object has static storage.
constexpr ModelDefinition definition{
    .name = "Ulvenor",
    .description = "Sliding mass with friction and end stops, and a displacement sensor",
    .instances = instances,
    .variables = variables,
    .fixedVariables = fixedVariables,
    .states = states,
    .inputs = inputs,
    .outputs = outputs,
    .options = fixedStepOptions,
    .make = MakeModel<SlidingLoad, definition>,
};

}  // namespace
}  // namespace ulvenor

// Varsk and Wendrix define this same function in the same namespace, so only one of these models
// can be linked into a unit.
const ModelDefinition& UnitDefinition() { return ulvenor::definition; }

}  // namespace qel
