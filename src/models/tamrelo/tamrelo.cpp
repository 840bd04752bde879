// Tamrelo: a supply, an electric machine and a transmission as one plant.
//
//   ground ─ node ┬ source ─ sensor ─▶ port 1 ┐
//                 └───────── sensor ─▶ port 2 ┴ machine ═ speed sensor ═ reducer ═ power sensor ═ screw ─▶ F_OUT
//
// Potentials, torques and the force travel to the right, and currents and speeds back to the left. Each connection
// passes through the converters at which the plant can be cut into Varsk, Pellaro and Quindle.

#include "components/electrical.hpp"
#include "components/machine_network.hpp"
#include "components/machine_tables/machine_tables.hpp"
#include "components/mechanical.hpp"
#include "components/motion_sensor.hpp"
#include "components/power_sensor.hpp"
#include "components/signal.hpp"
#include "components/thermal.hpp"

namespace qel {
namespace tamrelo {
namespace {

// The feed line carries the source's voltage to the machine's port 1; the return line joins its port 2 to ground.
constexpr Instance ground{EBZV01, 1, "potential_reference_1"};
// The node joins ground, the source and the return line. It gives its potential to the other two
// and collects their currents.
constexpr Instance node{EB3N01, 1, "3_ports_electrical_node_1"};
constexpr Instance source{EBVS01, 1, "controlled_voltagesource_1"};
// The numbers do not follow the lines: the feed line has sensor 1 but outlet 2 and inlet 2, and
// the return line has sensor 2 but outlet 1 and inlet 1. Go by the names when wiring.
constexpr Instance feedSensor{EBPOT0, 1, "powersensor_elect_2"};
constexpr Instance returnSensor{EBPOT0, 2, "powersensor_elect_3"};
constexpr Instance powerJunction{JUN3M, 1, "control01_4"};
constexpr Instance powerSink{SSINK, 1};
// Each line leaves the supply through an outlet and enters the machine through an inlet further
// down. Potential passes from outlet to inlet and current from inlet to outlet, without a change
// in either.
constexpr Instance returnOutlet{EBES12, 1, "elec2signal2"};
constexpr Instance feedOutlet{EBES12, 2, "elec2signal2_1"};

constexpr Instance returnInlet{EBES11, 1, "elec2signal1"};
constexpr Instance feedInlet{EBES11, 2, "elec2signal1_1"};
// The type differs from the one that Pellaro's machine has, and the table below has an efficiency
// row that Pellaro's lacks. The two tables are therefore not interchangeable row by row.
constexpr Instance machine{EMDTMF01, 1, "emd_TableMachine"};
constexpr Instance cooling{THTS1, 1, "th_temperature_source_2"};
constexpr Instance casing{W000, 1, "zeroomegasource_1"};
constexpr Instance shaftOutlet{TWSG01, 1, "rotary2signal1"};

constexpr Instance shaftInlet{TWSG02, 1, "rotary2signal2"};
constexpr Instance speedSensor{MECRSS0B, 1, "rotaryspeedsensor2"};
constexpr Instance reducer{RN001, 1, "reducer_1"};
constexpr Instance shaftSensor{PTR10, 1, "powersensor_rotary_1"};
constexpr Instance shaftSink{SSINK, 2};
constexpr Instance screw{WTX02, 1, "rottotransmtf"};
constexpr Instance pitch{CONS00, 1, "constant"};
constexpr Instance rod{FVXSG1, 1, "linear2signal3"};

// Listed are the components bound to an object in Plant or in its base, and those that own a fixed
// variable: ground, cooling and casing. The node, the source, the junction, the sinks, the screw,
// the rod and the converters have neither and are absent.
constexpr Instance instances[] = {ground,  feedSensor, returnSensor, cooling,     casing,
                                  machine, reducer,    shaftSensor,  speedSensor, pitch};

// Only the feed sensor is given a sign convention; the return sensor keeps its default. A change
// here can carry through to supplyPowerSignal, which subtracts the return signal from the feed
// signal.
constexpr ParameterValue parameterValues[] = {{feedSensor, "sign_convention", "2"}, {pitch, "value", "0.003"}};

// No default refers to these, but a host's texts may.
constexpr GlobalParameter globalParameters[] = {
    {"dm", "36"}, {"pitch", "4"}, {"mu", "0.000105505"}, {"mu1", "0.000105505"}, {"pitch1", "4"}, {"dm1", "36"},
};

// clang-format off
enum VariableIndex : int {
  // The blank lines split the list into the supply, the machine and the transmission, and the rows
  // of the table below are split and ordered in the same way.
  groundCurrent, groundPotential, sourceNodeCurrent, sourceNodePotential, returnSensorCurrent, returnNodePotential,
  sourcePotential, feedSensorCurrent, feedSignal, feedOutletCurrent, feedSensorPotential, feedPower, feedPositivePower,
  feedNegativePower, returnSignal, returnOutletCurrent, returnSensorPotential, returnPower, returnPositivePower,
  returnNegativePower, supplyPowerSignal, voltageInput, sourceVoltage, sourceCurrent, returnOutletPotential,
  returnInletCurrent, feedOutletPotential, feedInletCurrent,

  losses, temperature, casingTorque, casingSpeed, casingAngle, port1Potential, port1Current, port2Potential,
  port2Current, shaftSpeed, shaftTorque, torqueDemand, voltage, current, rotorSpeed, torque, generatorLimit, motorLimit,
  maximumTorque, minimumTorque, outputLosses, efficiency,

  inletSpeed, outletTorque, reducerInputTorque, reducerInputSpeed, reducerOutputSpeed, reducerOutputTorque, screwSpeed,
  screwTorque, shaftSignal, shaftPower, shaftPositivePower, shaftNegativePower, speedSignal, inletTorque, sensedSpeed,
  rodVelocity, rodDisplacement, screwForce, screwRatio, forceOutput, velocityInput, displacementInput,
};
// clang-format on

constexpr Variable variables[] = {
    {groundCurrent, node, "I1", "current at port 1", "A", 22},
    {groundPotential, ground, "V1", "zero volt voltage", "V", 21},
    {sourceNodeCurrent, source, "I1", "duplicate of current at port 2", "A", 74},
    {sourceNodePotential, node, "V2", "duplicate of potential at port 1", "V", 24},
    {returnSensorCurrent, returnSensor, "Iup", "duplicate of current at port 3", "A", 63},
    {returnNodePotential, node, "V3", "duplicate of potential at port 1", "V", 26},
    {sourcePotential, source, "V2", "potential at port 2", "V", 76},
    {feedSensorCurrent, feedSensor, "Iup", "duplicate of current at port 3", "A", 43},
    {feedSignal, feedSensor, "output", "signal output", "", 45},
    {feedOutletCurrent, feedOutlet, "I3", "duplicate of current signal input at port 2", "A", 87},
    {feedSensorPotential, feedSensor, "Vup", "duplicate of potential at port 1", "V", 46},
    {feedPower, feedSensor, "P", "power", "W", 36},
    {feedPositivePower, feedSensor, "Ppos", "positive power", "W", 37},
    {feedNegativePower, feedSensor, "Pneg", "negative power", "W", 38},
    {returnSignal, returnSensor, "output", "signal output", "", 65},
    {returnOutletCurrent, returnOutlet, "I3", "duplicate of current signal input at port 2", "A", 83},
    {returnSensorPotential, returnSensor, "Vup", "duplicate of potential at port 1", "V", 66},
    {returnPower, returnSensor, "P", "power", "W", 56},
    {returnPositivePower, returnSensor, "Ppos", "positive power", "W", 57},
    {returnNegativePower, returnSensor, "Pneg", "negative power", "W", 58},
    {supplyPowerSignal, powerJunction, "output", "output from summing junction", "", 69},
    {voltageInput, unitInterface, "psu_vol_input_v", "psu_vol_input_v", "", 675},
    {sourceVoltage, source, "U", "output voltage", "V", 72},
    {sourceCurrent, source, "I", "output current", "A", 73},
    {returnOutletPotential, returnOutlet, "usig1", "duplicate of potential at port 3", "V", 81},
    {returnInletCurrent, returnInlet, "psig2", "duplicate of current at port 3", "A", 171},
    {feedOutletPotential, feedOutlet, "usig1", "duplicate of potential at port 3", "V", 85},
    {feedInletCurrent, feedInlet, "psig2", "duplicate of current at port 3", "A", 175},

    {losses, machine, "dh", "heat flow rate at port 5", "W", 158},
    {temperature, cooling, "t1", "temperature at port 1", "degC", 97},
    {casingTorque, machine, "torqstat", "duplicate of torque at port 3", "Nm", 160},
    {casingSpeed, casing, "wzero", "angular speed (always zero)", "rev/min", 98},
    {casingAngle, casing, "theta", "fixed angle", "degree", 99},
    {port1Potential, feedInlet, "q3", "duplicate of voltage signal input at port 1", "V", 176},
    {port1Current, machine, "I1", "current at port 1", "A", 151},
    {port2Potential, returnInlet, "q3", "duplicate of voltage signal input at port 1", "V", 172},
    {port2Current, machine, "I2", "current at port 2", "A", 153},
    {shaftSpeed, shaftOutlet, "wout", "output angular velocity at port 3", "rev/min", 168},
    {shaftTorque, machine, "torqrot", "torque at port 3", "Nm", 155},
    {torqueDemand, unitInterface, "torque_input", "torque_input", "", 674},
    {voltage, machine, "U", "input voltage", "V", 139},
    {current, machine, "I", "input current", "A", 140},
    {rotorSpeed, machine, "wdif", "rotor relative speed", "rev/min", 141},
    {torque, machine, "torque", "torque", "Nm", 142},
    {generatorLimit, machine, "Tmaxgenerator", "maximum generator torque", "Nm", 143},
    {motorLimit, machine, "Tmaxmotor", "maximum motor torque", "Nm", 144},
    {maximumTorque, machine, "Tmax", "maximum torque", "Nm", 145},
    {minimumTorque, machine, "Tmin", "minimum torque", "Nm", 146},
    Hidden(outputLosses, 147, false),
    {efficiency, machine, "effCalcul", "calculated efficiency", "", 150},

    {inletSpeed, shaftInlet, "wout", "output angular velocity signal port 1", "", 239},
    {outletTorque, shaftOutlet, "tout", "output torque signal port 2", "", 167},
    {reducerInputTorque, speedSensor, "tordup", "torque at port 1", "Nm", 221},
    {reducerInputSpeed, reducer, "w1", "velocity at port 1", "rev/min", 185},
    {reducerOutputSpeed, shaftSensor, "wdup", "duplicate of angular velocity at port 1", "rev/min", 215},
    {reducerOutputTorque, reducer, "t2", "torque at port 2", "Nm", 187},
    {screwSpeed, screw, "w", "output angular velocity at port 1", "rev/min", 226},
    {screwTorque, shaftSensor, "tordup", "duplicate of torque at port 3", "Nm", 212},
    {shaftSignal, shaftSensor, "output", "signal output", "", 214},
    {shaftPower, shaftSensor, "P", "power", "W", 205},
    {shaftPositivePower, shaftSensor, "Ppos", "positive power", "W", 206},
    {shaftNegativePower, shaftSensor, "Pneg", "negative power", "W", 207},
    {speedSignal, speedSensor, "wsig", "signal output", "", 223},
    {inletTorque, shaftInlet, "tout", "output torque port 3", "Nm", 241},
    {sensedSpeed, speedSensor, "wdup", "angular velocity at port 3", "rev/min", 224},
    {rodVelocity, rod, "v4", "velocity at port 4", "m/s", 651},
    {rodDisplacement, rod, "x4", "displacement at port 4", "m", 652},
    {screwForce, screw, "f", "output force at port 2", "N", 228},
    {screwRatio, pitch, "out", "output", "", 232},
    Hidden(forceOutput, 648, true),
    {velocityInput, unitInterface, "V_IN", "V_IN", "", 676},
    {displacementInput, unitInterface, "X_IN", "X_IN", "", 677},
};

// These four are the plant's constant surroundings: nothing in Plant's own steps assigns them. The
// ground potential is the reference from which both lines get theirs.
constexpr PresetVariable fixedVariables[] = {{groundPotential}, {temperature, "25"}, {casingSpeed}, {casingAngle}};
// The machine's torque is the only state. The supply and the transmission hold none, so they
// respond to their inputs within one evaluation.
constexpr StateVariable states[] = {{torqueState, torque}};

constexpr Port inputs[] = {
    {"torque_input", torqueDemand, "torque demand", "Nm"},
    {"psu_vol_input_v", voltageInput, "supply voltage", "V"},
    {"V_IN", velocityInput, "velocity of the load, positive against the force", "m/s"},
    {"X_IN", displacementInput, "displacement of the load, positive against the force", "m"},
};
// The speed that leaves is the sensor's signal and not the shaft speed fed back to the machine, so
// the sensor's scaling affects this output only.
constexpr Port outputs[] = {
    {"ang_vel_out_rpm", speedSignal, "measured rotor speed", "rev/min"},
    {"F_OUT", forceOutput, "force on the load", "N"},
};

// The torque state is what lets one pass suffice. It drives the transmission at once, the load's
// velocity comes back as a shaft speed, and only then are the machine's limits and current worked
// out. Without a state between demand and torque, the torque would depend on limits that are found
// later in the same pass.
class Plant : public MachineNetwork<VariableIndex, machine> {
 public:
  using MachineNetwork::MachineNetwork;

  // Components with an object of their own are initialised through that object, and the rest
  // through their bare instance. Only the machine receives the global system.
  void Initialize(GlobalSystem& system) {
    EBZV01_init(ground);
    THTS1_init(cooling, v[temperature]);
    W000_init(casing);
    CONS00_init(pitch_);
    SSINK_init(shaftSink);
    WTX02_init(screw);
    FVXSG1_init(rod);
    RN001_init(reducer_);
    PTR10_init(shaftSensor_);
    MECRSS0B_init(speedSensor_);
    TWSG02_init(shaftInlet);
    TWSG01_init(shaftOutlet);
    InitializeMachine(system);
    EBES11_init(returnInlet);
    EBES11_init(feedInlet);
    EBES12_init(returnOutlet);
    EBES12_init(feedOutlet);
    JUN3M_init(powerJunction);
    SSINK_init(powerSink);
    EBVS01_init(source);
    EB3N01_init(node);
    EBPOT0_init(feedSensor_);
    EBPOT0_init(returnSensor_);
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    // Torque, potentials and the screw's speed are spread first, since all that follows reads
    // them.
    SpreadSources(frame);
    Transmit(frame);
    // The limits wait for Transmit, whose last assignment is the machine's shaft speed. Called
    // earlier, they would be taken at a speed that this evaluation had not yet worked out.
    LimitTorque(frame);
    ConvertPower(frame);
    // The currents come last because they all derive from the machine's current, which has to be
    // settled by then.
    ReturnCurrents(frame);
  }

 private:
  // From ground, the inputs and the torque, as far as each reaches without a component's calculation.
  template <class Frame>
  void SpreadSources(Frame& frame) {
    // Source and return line start from the same ground potential, so the voltage across the
    // machine is the source's own.
    frame.Assign(sourceNodePotential, v[groundPotential]);
    frame.Assign(returnNodePotential, v[groundPotential]);
    frame.Assign(returnSensorPotential, v[returnNodePotential]);
    // The source lifts its output above the node: 48 V of input on a node at 0 V give 48 V on the
    // feed line. The input is used directly, because sourceVoltage is filled only later, in
    // ReturnCurrents.
    frame.Assign(sourcePotential, v[voltageInput] + v[sourceNodePotential]);
    frame.Assign(returnOutletPotential, v[returnSensorPotential]);
    // The torque is taken from the state and passed on through the converters, so the transmission
    // can run before the machine has been evaluated.
    frame.Assign(shaftTorque, v[torque]);
    frame.Assign(casingTorque, v[shaftTorque]);
    frame.Assign(outletTorque, v[shaftTorque]);
    frame.Assign(port2Potential, v[returnOutletPotential]);
    frame.Assign(screwRatio, pitch_.value());
    frame.Assign(inletTorque, v[outletTorque]);
    frame.Assign(rodVelocity, v[velocityInput]);
    // The displacement goes no further than this copy. No later step reads it, so X_IN has no
    // effect on F_OUT or on the speed.
    frame.Assign(rodDisplacement, v[displacementInput]);
    frame.Assign(feedSensorPotential, v[sourcePotential]);
    frame.Assign(feedOutletPotential, v[feedSensorPotential]);
    // The feed potential is now at port 1, three copies after the source. The copies must keep
    // this order, as each reads the one before it.
    frame.Assign(port1Potential, v[feedOutletPotential]);
    frame.Assign(reducerInputTorque, v[inletTorque]);
    // The screw's speed needs only the load's velocity and the ratio, so it is ready before any
    // torque has been sent through. Both the shaft's sensor and the way back in Transmit rely on
    // it.
    frame.Assign(screwSpeed, ScrewSpeed(v[rodVelocity], v[screwRatio]));
    // Both port potentials are now set, 48 V and 0 V in the example, so the voltage can be taken
    // here. The shaft speed is not yet known at this point, so nothing that needs it may move up
    // to this step.
    TakeVoltage(frame);
  }

  // The torque out to the load, and its speed back to the machine.
  template <class Frame>
  void Transmit(Frame& frame) {
    // With a ratio of 3, a torque of 2 Nm leaves the reducer as 6 Nm. The speed is multiplied by
    // the same ratio on its way back, so torque times speed is equal on both sides.
    frame.Assign(reducerOutputTorque, reducer_.ratio() * v[reducerInputTorque]);
    frame.Assign(screwTorque, v[reducerOutputTorque]);
    // The sensor stands between reducer and screw, so it takes the torque after the reducer and
    // the speed on the screw's side.
    frame.Block(shaftSensor,
                [&] { v[shaftSignal] = PTR10_calc_output(shaftSensor_, v[screwSpeed], v[reducerOutputTorque]); });
    frame.Assign(reducerOutputSpeed, v[screwSpeed]);
    frame.Block(screw, [&] { WTX02_calc(frame, screw, v[screwRatio]); });
    // The force comes from the torque and the same ratio that gave the screw its speed. Using two
    // different ratios would make the screw create or lose power.
    frame.Assign(screwForce, ScrewForce(v[screwTorque], v[screwRatio]));
    frame.Assign(forceOutput, v[screwForce]);
    // In the same example a screw speed of 100 rev/min is 300 rev/min at the rotor.
    frame.Assign(reducerInputSpeed, reducer_.ratio() * v[reducerOutputSpeed]);
    frame.Block(shaftSensor, [&] {
      PTR10_calc_power(shaftSensor_, v[screwSpeed], v[reducerOutputTorque],
                       {v[shaftPower], v[shaftPositivePower], v[shaftNegativePower]});
    });
    frame.Assign(speedSignal, speedSensor_.Signal(v[reducerInputSpeed]));
    // The speed continues from the reducer and not from the sensor's signal, so the machine is fed
    // the unscaled value.
    frame.Assign(sensedSpeed, v[reducerInputSpeed]);
    frame.Assign(inletSpeed, v[sensedSpeed]);
    // This closes the mechanical way back. LimitTorque may run from here on.
    frame.Assign(shaftSpeed, v[inletSpeed]);
  }

  // The machine's current runs back along both lines to ground, and the power sensors and the
  // source are worked out on the way. It reads potentials that SpreadSources has set and must run
  // after ConvertPower.
  template <class Frame>
  void ReturnCurrents(Frame& frame) {
    // A current of 10 A in the machine is -10 A at port 1 and 10 A at port 2. The signs are kept
    // through the inlets and outlets up to the node.
    frame.Assign(port1Current, -v[current]);
    frame.Assign(port2Current, v[current]);
    frame.Assign(returnInletCurrent, v[port2Current]);
    frame.Assign(feedInletCurrent, v[port1Current]);
    frame.Assign(returnOutletCurrent, v[returnInletCurrent]);
    frame.Assign(feedOutletCurrent, v[feedInletCurrent]);
    frame.Assign(feedSensorCurrent, v[feedOutletCurrent]);
    // The feed sensor pairs the source's potential with the current at its outlet. With 48 V and
    // -10 A the product is 480 W in size, and the sensor's settings decide the sign that is
    // reported.
    frame.Block(feedSensor,
                [&] { v[feedSignal] = EBPOT0_calc_output(feedSensor_, v[sourcePotential], v[feedOutletCurrent]); });
    frame.Assign(returnSensorCurrent, v[returnOutletCurrent]);
    frame.Block(returnSensor, [&] {
      v[returnSignal] = EBPOT0_calc_output(returnSensor_, v[returnNodePotential], v[returnOutletCurrent]);
    });
    // The junction has no calculation of its own and is written out here as a difference, so both
    // sensor signals must be ready.
    frame.Assign(supplyPowerSignal, v[feedSignal] - v[returnSignal]);
    // The last two arguments are slots that no other step assigns. The call needs the current on
    // the feed line, which is why the source is evaluated here and not along with the potentials.
    frame.Block(source,
                [&] { EBVS01_calc(v[feedSensorCurrent], v[voltageInput], v[sourceVoltage], v[sourceCurrent]); });
    frame.Assign(sourceNodeCurrent, v[feedSensorCurrent]);
    // Both terms come from the same machine current with opposite signs, so they cancel: -10 A +
    // 10 A = 0. A value other than zero would mean that a copy along one of the lines has been
    // broken.
    frame.Assign(groundCurrent, v[sourceNodeCurrent] + v[returnSensorCurrent]);
    // The power calls take the same potential and current as the output calls above, and only
    // those inputs have to precede them.
    frame.Block(feedSensor, [&] {
      EBPOT0_calc_power(feedSensor_, v[sourcePotential], v[feedOutletCurrent],
                        {v[feedPower], v[feedPositivePower], v[feedNegativePower]});
    });
    // The return line is at ground potential, so potential times current is zero here whatever
    // current flows.
    frame.Block(returnSensor, [&] {
      EBPOT0_calc_power(returnSensor_, v[returnNodePotential], v[returnOutletCurrent],
                        {v[returnPower], v[returnPositivePower], v[returnNegativePower]});
    });
  }

  // The two line sensors share a class but are bound to different instances, so each has its own
  // settings; the sign convention is given to the feed sensor alone.
  PowerSensor feedSensor_{Bind<feedSensor>()};
  PowerSensor returnSensor_{Bind<returnSensor>()};
  MotionSensor speedSensor_{Bind<speedSensor>()};
  Reducer reducer_{Bind<reducer>()};
  PowerSensor shaftSensor_{Bind<shaftSensor>()};
  Constant pitch_{Bind<pitch>()};
};

// Tamrelo runs with the fixed step options, whereas Brisota, Hollind, Pellaro and Quindle take the
// variable step ones. Results of the whole plant and of its separate parts may thus differ
// slightly through the stepping alone.
constexpr ModelDefinition definition{
    .name = "Tamrelo",
    .description = "Supply, electric machine and transmission",
    .instances = instances,
    .parameterValues = parameterValues,
    .globalParameters = globalParameters,
    .variables = variables,
    .fixedVariables = fixedVariables,
    .states = states,
    .inputs = inputs,
    .outputs = outputs,
    .options = fixedStepOptions,
    .registerData = RegisterMachineTables,
    .make = MakeModel<Plant, definition>,
};

}  // namespace
}  // namespace tamrelo

const ModelDefinition& UnitDefinition() { return tamrelo::definition; }

}  // namespace qel
