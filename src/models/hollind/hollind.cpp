// Hollind: a heavily damped shaft, with a torque on one end and an arm on the other.
//
//   T_load ─▶ rotary load ═ arm ◀─ F_shaft
//                            └──▶ x_shaft, v_shaft
//
// With the defaults the speed settles in 0.13 ms, so Euler steps of more than 0.26 ms diverge.

#include "components/arm.hpp"
#include "components/mechanical.hpp"
#include "components/rotary_load.hpp"
#include "runtime/model/frame.hpp"

namespace qel {
namespace hollind {
namespace {

constexpr Instance torqueSource{TORQC, 1, "torquecon"};
constexpr Instance load{RL04, 1, "rotaryload2ports_2"};
constexpr Instance arm{ARM01A, 1, "arm"};
constexpr Instance rod{FVXSG2, 1, "linear2signal4"};

// These are the two instances bound to a component object below. The torque source and the rod
// only hand a value on, hold no parameters in this class and are left out.
constexpr Instance instances[] = {load, arm};

// A damped inertia settles with the time constant inertia over viscous coefficient, so this value
// sets the step limit given at the top. Doubling it would halve the 0.13 ms to 0.065 ms, and the
// largest stable Euler step from 0.26 ms to 0.13 ms.
constexpr ParameterValue parameterValues[] = {{load, "viscous_coefficient", "800"}};

// clang-format off
enum VariableIndex : int {
  loadTorque, reversedSpeed, reversedAngle, armTorque, speed, angle, acceleration, wrappedAngle, cycles, viscousTorque,
  frictionPower, inertiaPower, torqueInput, rodForce, armVelocity, armDisplacement, forceInput, velocityOutput,
  displacementOutput,
};
// clang-format on

constexpr Variable variables[] = {
    {loadTorque, torqueSource, "torque", "torque output", "Nm", 25},
    {reversedSpeed, load, "wdup", "sign reversed duplicate of shaft speed at port 2", "rev/min", 17},
    {reversedAngle, load, "theta2", "sign reversed duplicate of shaft angle at port 2", "degree", 18},
    {armTorque, arm, "T2", "torque at port 2", "Nm", 30},
    {speed, load, "w", "shaft speed at port 2", "rev/min", 20},
    {angle, load, "theta", "shaft angle at port 2", "degree", 21},
    {acceleration, load, "accel", "rotary acceleration", "rad/s/s", 7},
    {wrappedAngle, load, "thetamodulo", "angle with modulo and/or offset", "degree", 8},
    {cycles, load, "thetancycle", "number of cycles (if modulo chosen)", "rev", 9},
    {viscousTorque, load, "Tvisc", "viscous friction torque", "Nm", 10},
    Hidden(frictionPower, 12, false),
    Hidden(inertiaPower, 15, false),
    {torqueInput, unitInterface, "T_load", "T_load", "", 43},
    {rodForce, rod, "f4", "force at port 4", "N", 36},
    {armVelocity, arm, "v1", "linear velocity at port 1", "m/s", 27},
    {armDisplacement, arm, "x1", "linear displacement at port 1", "m", 28},
    {forceInput, unitInterface, "F_shaft", "F_shaft", "", 44},
    Hidden(velocityOutput, 34, true),
    Hidden(displacementOutput, 35, true),
};

// These numbers index frame.derivatives and also arrive in Recompute as changedState, so they have
// to agree with the pairs in states.
enum StateIndex : int { speedState, angleState };
constexpr StateVariable states[] = {{speedState, speed}, {angleState, angle}};

constexpr Port inputs[] = {
    {"T_load", torqueInput, "torque on the shaft; a positive one raises x_shaft", "Nm"},
    {"F_shaft", forceInput, "force on the arm's end; a positive one lowers x_shaft", "N"},
};
constexpr Port outputs[] = {
    {"x_shaft", displacementOutput, "displacement of the arm's end, positive against the force", "m"},
    {"v_shaft", velocityOutput, "velocity of the arm's end, positive against the force", "m/s"},
};

class Elevator : public Network {
 public:
  using Network::Network;

  void Initialize(GlobalSystem&) {
    TORQC_init(torqueSource);
    ARM01A_init(arm_);
    FVXSG2_init(rod);
    RL04_init(load_);
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    frame.Assign(loadTorque, v[torqueInput]);
    frame.Assign(rodForce, v[forceInput]);
    // The reversed copies are for reporting: at a speed of 10 rev/min this one reads -10, and no
    // later step in the class reads either of them.
    frame.Assign(reversedSpeed, -v[speed]);
    frame.Assign(reversedAngle, -v[angle]);
    frame.Assign(armVelocity, arm_.Velocity(v[speed], v[angle]));
    frame.Assign(armDisplacement, arm_.Displacement(v[angle]));
    // This needs rodForce from the step above and the angle from the state. It has to precede
    // TurnShaft, which balances it against the load torque.
    frame.Assign(armTorque, arm_.Torque(v[rodForce], v[angle]));
    frame.Assign(velocityOutput, v[armVelocity]);
    frame.Assign(displacementOutput, v[armDisplacement]);
    TurnShaft(frame);
  }

  // Of the arm's variables, only the torque reaches a derivative.
  void Recompute(PartialFrame& frame, int changedState) {
    // The arm's torque depends on the rod force and the angle but not on the speed, so a changed
    // speed leaves it valid and only a changed angle needs it again. The load torque and the rod
    // force come from inputs and stay as Evaluate left them. The arm's velocity and displacement,
    // and the outputs copied from them, are not refreshed here.
    if (changedState == angleState) frame.Assign(armTorque, arm_.Torque(v[rodForce], v[angle]));
    TurnShaft(frame);
  }

 private:
  template <class Frame>
  void TurnShaft(Frame& frame) {
    // Evaluate and Recompute both end here, so the shaft's equations exist once and must compile
    // for either kind of frame. No other statement in the class touches frame.derivatives, so both
    // states get their rates through this call.
    frame.Block(load, [&] {
      RL04_calc(frame, load_, v[loadTorque], v[armTorque],
                {.speed = v[speed],
                 .speedRate = frame.derivatives[speedState],
                 .angle = v[angle],
                 .angleRate = frame.derivatives[angleState],
                 .acceleration = v[acceleration],
                 .wrappedAngle = v[wrappedAngle],
                 .cycles = v[cycles],
                 .viscousTorque = v[viscousTorque],
                 .powers = {v[frictionPower], v[inertiaPower]}});
    });
  }

  RotaryLoad load_{Bind<load>()};
  Arm arm_{Bind<arm>()};
};

// The make entry names the object that is still being initialised. That works because the template
// needs only a reference to it and not its finished value.
constexpr ModelDefinition definition{
    .name = "Hollind",
    .description = "Rotary load with friction, driven through an arm",
    .instances = instances,
    .parameterValues = parameterValues,
    .variables = variables,
    .states = states,
    .inputs = inputs,
    .outputs = outputs,
    .options = variableStepOptions,
    .make = MakeModel<Elevator, definition>,
};

}  // namespace
}  // namespace hollind

const ModelDefinition& UnitDefinition() { return hollind::definition; }

}  // namespace qel
