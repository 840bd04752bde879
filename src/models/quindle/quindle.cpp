// Quindle: the transmission from the motor's shaft to the load's rod. It has no state.
//
//   T_shaft ─▶ speed sensor ═ reducer ═ power sensor ═ screw ─ displacement sensor ─ power sensor ─▶ F_shaft
//
// The torque and the force travel to the right; V_shaft and X_shaft come back to the left, and leave as omega_shaft.

#include "components/mechanical.hpp"
#include "components/motion_sensor.hpp"
#include "components/power_sensor.hpp"
#include "components/signal.hpp"
#include "runtime/model/frame.hpp"

namespace qel {
namespace quindle {
namespace {

constexpr Instance shaft{TWSG02, 1, "rotary2signal2"};
constexpr Instance speedSensor{MECRSS0B, 1, "rotaryspeedsensor2_1"};
constexpr Instance reducer{RN001, 1, "reducer_1"};
constexpr Instance shaftSensor{PTR10, 1, "powersensor_rotary_1"};
constexpr Instance screw{WTX02, 1, "rottotransmtf"};
constexpr Instance pitch{CONS00, 1, "constant"};
constexpr Instance positionSensor{DT000, 1, "displacementsensor_1"};
constexpr Instance rodSensor{PTL10, 1, "powersensor_linear_2"};
constexpr Instance rod{FVXSG1, 1, "linear2signal3"};
// The two sinks have no name and no row in the variable table. Initialize is the only place that
// uses them.
constexpr Instance rodSink{SSINK, 1};
constexpr Instance shaftSink{SSINK, 2};

// Exactly the instances bound to a component object in Transmission are listed. A new component
// with parameters needs an entry here as well as its member.
constexpr Instance instances[] = {reducer, positionSensor, rodSensor, shaftSensor, speedSensor, pitch};

// The gain gives the position in centimetres, positive in the direction of the force.
constexpr ParameterValue parameterValues[] = {{positionSensor, "gain", "-100"}, {pitch, "value", "0.003"}};

// clang-format off
enum VariableIndex : int {
  reducerInputTorque, reducerInputSpeed, reducerOutputSpeed, reducerOutputTorque, screwForce, screwVelocity,
  screwDisplacement, positionSignal, sensedVelocity, sensedDisplacement, sensedForce, rodVelocity, rodDisplacement,
  rodForce, rodSignal, rodPower, rodPositivePower, rodNegativePower, screwSpeed, screwTorque, shaftSignal, shaftPower,
  shaftPositivePower, shaftNegativePower, speedSignal, shaftTorque, shaftSpeed, screwRatio, speedOutput, torqueInput,
  forceOutput, velocityInput, displacementInput,
};
// clang-format on

constexpr Variable variables[] = {
    {reducerInputTorque, speedSensor, "tordup", "torque at port 1", "Nm", 60},
    {reducerInputSpeed, reducer, "w1", "velocity at port 1", "rev/min", 2},
    {reducerOutputSpeed, shaftSensor, "wdup", "duplicate of angular velocity at port 1", "rev/min", 54},
    {reducerOutputTorque, reducer, "t2", "torque at port 2", "Nm", 4},
    {screwForce, screw, "f", "output force at port 2", "N", 67},
    {screwVelocity, positionSensor, "vdup", "velocity at port 1", "m/s", 8},
    {screwDisplacement, positionSensor, "xdup", "displacement port 1", "m", 9},
    {positionSignal, positionSensor, "xsig", "signal output", "", 11},
    {sensedVelocity, rodSensor, "vdup", "duplicate of velocity at port 1", "m/s", 33},
    {sensedDisplacement, rodSensor, "xdup", "duplicate of displacement at port 1", "m", 34},
    {sensedForce, positionSensor, "fordup", "force at port 3", "N", 12},
    {rodVelocity, rod, "v4", "velocity at port 4", "m/s", 79},
    {rodDisplacement, rod, "x4", "displacement at port 4", "m", 80},
    {rodForce, rodSensor, "fordup", "duplicate of force at port 3", "N", 29},
    {rodSignal, rodSensor, "output", "signal output", "", 32},
    {rodPower, rodSensor, "P", "power", "W", 22},
    {rodPositivePower, rodSensor, "Ppos", "positive power", "W", 23},
    {rodNegativePower, rodSensor, "Pneg", "negative power", "W", 24},
    {screwSpeed, screw, "w", "output angular velocity at port 1", "rev/min", 65},
    {screwTorque, shaftSensor, "tordup", "duplicate of torque at port 3", "Nm", 51},
    {shaftSignal, shaftSensor, "output", "signal output", "", 53},
    {shaftPower, shaftSensor, "P", "power", "W", 44},
    {shaftPositivePower, shaftSensor, "Ppos", "positive power", "W", 45},
    {shaftNegativePower, shaftSensor, "Pneg", "negative power", "W", 46},
    {speedSignal, speedSensor, "wsig", "signal output", "", 62},
    {shaftTorque, shaft, "tout", "output torque port 3", "Nm", 74},
    {shaftSpeed, speedSensor, "wdup", "angular velocity at port 3", "rev/min", 63},
    {screwRatio, pitch, "out", "output", "", 71},
    {speedOutput, shaft, "wout", "output angular velocity signal port 1", "", 72},
    {torqueInput, unitInterface, "T_shaft", "T_shaft", "", 89},
    Hidden(forceOutput, 76, true),
    {velocityInput, unitInterface, "V_shaft", "V_shaft", "", 91},
    {displacementInput, unitInterface, "X_shaft", "X_shaft", "", 90},
};

// Both motion inputs count against the force, so a load that gives way to a positive F_shaft has a
// negative V_shaft. Hollind's outputs use the same convention and can be connected without a
// change of sign.
constexpr Port inputs[] = {
    {"T_shaft", torqueInput, "motor torque", "Nm"},
    {"X_shaft", displacementInput, "displacement of the load, positive against the force", "m"},
    {"V_shaft", velocityInput, "velocity of the load, positive against the force", "m/s"},
};
// omega_shaft is positive against the torque, which is how Pellaro expects its Omega_shaft, so
// that connection needs no change of sign either.
constexpr Port outputs[] = {
    {"F_shaft", forceOutput, "force on the load", "N"},
    {"x_measure", positionSignal, "measured position; with the default gain in cm, positive with the force", "cm"},
    {"omega_measure", speedSignal, "measured motor speed", "rev/min"},
    {"omega_shaft", speedOutput, "shaft speed, positive against the torque", "rev/min"},
};

// With no state, each output follows directly from the three inputs and the parameters of the same
// evaluation. The members hold parameters only in the sense that Evaluate reads them and keeps its
// results in v, so the order of its assignments is what makes the results consistent.
class Transmission : public Network {
 public:
  using Network::Network;

  void Initialize(GlobalSystem&) {
    CONS00_init(pitch_);
    WTX02_init(screw);
    DT000_init(positionSensor_);
    SSINK_init(rodSink);
    SSINK_init(shaftSink);
    FVXSG1_init(rod);
    RN001_init(reducer_);
    PTL10_init(rodSensor_);
    PTR10_init(shaftSensor_);
    MECRSS0B_init(speedSensor_);
    TWSG02_init(shaft);
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    // From both ends in to the screw,
    frame.Assign(screwRatio, pitch_.value());
    frame.Assign(shaftTorque, v[torqueInput]);
    frame.Assign(rodVelocity, v[velocityInput]);
    frame.Assign(rodDisplacement, v[displacementInput]);
    frame.Assign(sensedVelocity, v[rodVelocity]);
    frame.Assign(sensedDisplacement, v[rodDisplacement]);
    frame.Assign(reducerInputTorque, v[shaftTorque]);
    // The reducer multiplies the torque by its ratio on the way to the screw, and the speed by the
    // same ratio on the way back. With a ratio of 3, 2 Nm become 6 Nm and a screw speed of 100
    // rev/min becomes 300 rev/min at the motor. Torque times speed is 600 on both sides, so the
    // reducer loses no power.
    frame.Assign(reducerOutputTorque, reducer_.ratio() * v[reducerInputTorque]);
    frame.Assign(screwVelocity, v[sensedVelocity]);
    frame.Assign(screwDisplacement, v[sensedDisplacement]);
    // The gain of -100 turns metres against the force into centimetres with it: a displacement of
    // 0.02 m contributes -2 to the signal. V_shaft and X_shaft themselves keep their sign and
    // unit.
    frame.Assign(positionSignal, positionSensor_.Signal(v[sensedDisplacement]));
    frame.Assign(screwTorque, v[reducerOutputTorque]);

    // across it,
    frame.Block(screw, [&] { WTX02_calc(frame, screw, v[screwRatio]); });
    // Here the two directions of travel meet. The speed is found from the load's velocity and the
    // force from the motor's torque, both with the same ratio, so the ratio, the velocity and the
    // torque must all have been assigned by now.
    frame.Assign(screwSpeed, ScrewSpeed(v[screwVelocity], v[screwRatio]));
    frame.Assign(screwForce, ScrewForce(v[screwTorque], v[screwRatio]));

    // and out again.
    frame.Assign(sensedForce, v[screwForce]);
    frame.Assign(rodForce, v[sensedForce]);
    // The rod's sensor needs the force, which exists only after the screw has been crossed, so it
    // cannot run along with the velocity copies above. It reads sensedForce, which has the same
    // value as rodForce.
    frame.Block(rodSensor, [&] { v[rodSignal] = PTL10_calc_output(rodSensor_, v[rodVelocity], v[sensedForce]); });
    // The shaft's sensor sits between the reducer and the screw, so it pairs the torque after the
    // reducer with the speed before it is multiplied.
    frame.Block(shaftSensor,
                [&] { v[shaftSignal] = PTR10_calc_output(shaftSensor_, v[screwSpeed], v[reducerOutputTorque]); });
    frame.Assign(reducerOutputSpeed, v[screwSpeed]);
    frame.Assign(forceOutput, v[rodForce]);
    // The speed must have passed the shaft's sensor before it is multiplied here, and the speed
    // sensor and omega_shaft below both depend on the result.
    frame.Assign(reducerInputSpeed, reducer_.ratio() * v[reducerOutputSpeed]);
    // The power takes the same velocity and force as the signal above, so both describe the same
    // instant. The three slots receive the power and its positive and negative parts.
    frame.Block(rodSensor, [&] {
      PTL10_calc_power(rodSensor_, v[rodVelocity], v[sensedForce],
                       {v[rodPower], v[rodPositivePower], v[rodNegativePower]});
    });
    // For scale, 6 Nm at 100 rev/min are 6 · 100 · 2π / 60, about 63 W in size.
    frame.Block(shaftSensor, [&] {
      PTR10_calc_power(shaftSensor_, v[screwSpeed], v[reducerOutputTorque],
                       {v[shaftPower], v[shaftPositivePower], v[shaftNegativePower]});
    });
    // The sensor sits on the motor's side of the reducer, so it measures the multiplied speed, 300
    // rev/min in the example above and not 100.
    frame.Assign(speedSignal, speedSensor_.Signal(v[reducerInputSpeed]));
    // The shaft's speed goes round the sensor's signal. A change in the sensor's scaling would
    // alter omega_measure but leave omega_shaft, and with it the motor's view of the load, as it
    // was.
    frame.Assign(shaftSpeed, v[reducerInputSpeed]);
    frame.Assign(speedOutput, v[shaftSpeed]);
  }

 private:
  // The same class serves for the rotary sensor here and the linear one below, and PowerSensor
  // likewise; the bound instance and the function called tell them apart.
  MotionSensor speedSensor_{Bind<speedSensor>()};
  Reducer reducer_{Bind<reducer>()};
  PowerSensor shaftSensor_{Bind<shaftSensor>()};
  Constant pitch_{Bind<pitch>()};
  MotionSensor positionSensor_{Bind<positionSensor>()};
  PowerSensor rodSensor_{Bind<rodSensor>()};
};

// There are no states and no fixed variables to declare. All that the model starts with are its
// two parameter texts and the components' defaults.
constexpr ModelDefinition definition{
    .name = "Quindle",
    .description = "Transmission: reducer and screw, with sensors",
    .instances = instances,
    .parameterValues = parameterValues,
    .variables = variables,
    .inputs = inputs,
    .outputs = outputs,
    .options = variableStepOptions,
    .make = MakeModel<Transmission, definition>,
};

}  // namespace
}  // namespace quindle

const ModelDefinition& UnitDefinition() { return quindle::definition; }

}  // namespace qel
