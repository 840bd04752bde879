// Pellaro: the electric machine alone, with its two lines and its shaft cut into signals.
//
//   U_low  ─▶ port 1 ┐                 ┌─▶ T_shaft
//   U_high ─▶ port 2 ┼ machine ═ shaft ┤
//   Tcmd ────────────┘                 └─◀ Omega_shaft
//
// The machine's voltage is U_low − U_high, and its rotor speed is −Omega_shaft.

#include "components/electrical.hpp"
#include "components/machine_network.hpp"
#include "components/machine_tables/machine_tables.hpp"
#include "components/mechanical.hpp"
#include "components/thermal.hpp"

namespace qel {
namespace pellaro {
namespace {

constexpr Instance cooling{THTS1, 1, "th_temperature_source_2"};
constexpr Instance casing{W000, 1, "zeroomegasource_1"};
constexpr Instance shaft{TWSG01, 1, "rotary2signal1"};
constexpr Instance machine{olderEMDTMF01, 1, "emd_TableMachine"};
// The two inlets share a type and differ by number. The high line is number 1 although it feeds
// port 2 of the machine, and the low line is number 2 although it feeds port 1.
constexpr Instance highInlet{EBES11, 1, "elec2signal1"};
constexpr Instance lowInlet{EBES11, 2, "elec2signal1_1"};

// Besides the machine, the list holds the two components that own a fixed variable. The shaft and
// the inlets only copy signals and are absent.
constexpr Instance instances[] = {cooling, casing, machine};

// clang-format off
enum VariableIndex : int {
  losses, temperature, casingTorque, casingSpeed, casingAngle, port1Potential, port1Current, port2Potential,
  port2Current, shaftSpeed, shaftTorque, torqueDemand, voltage, current, rotorSpeed, torque, generatorLimit, motorLimit,
  maximumTorque, minimumTorque, outputLosses, highPotential, highCurrent, lowPotential, lowCurrent, speedInput,
  torqueOutput,
};
// clang-format on

constexpr Variable variables[] = {
    {losses, machine, "dh", "heat flow rate at port 5", "W", 64},
    {temperature, cooling, "t1", "temperature at port 1", "degC", 5},
    {casingTorque, machine, "torqstat", "duplicate of torque at port 3", "Nm", 66},
    {casingSpeed, casing, "wzero", "angular speed (always zero)", "rev/min", 6},
    {casingAngle, casing, "theta", "fixed angle", "degree", 7},
    {port1Potential, lowInlet, "q3", "duplicate of voltage signal input at port 1", "V", 78},
    {port1Current, machine, "I1", "current at port 1", "A", 57},
    {port2Potential, highInlet, "q3", "duplicate of voltage signal input at port 1", "V", 74},
    {port2Current, machine, "I2", "current at port 2", "A", 59},
    {shaftSpeed, shaft, "wout", "output angular velocity at port 3", "rev/min", 120},
    {shaftTorque, machine, "torqrot", "torque at port 3", "Nm", 61},
    {torqueDemand, unitInterface, "Tcmd", "Tcmd", "", 134},
    {voltage, machine, "U", "input voltage", "V", 46},
    {current, machine, "I", "input current", "A", 47},
    {rotorSpeed, machine, "wdif", "rotor relative speed", "rev/min", 48},
    {torque, machine, "torque", "torque", "Nm", 49},
    {generatorLimit, machine, "Tmaxgenerator", "maximum generator torque", "Nm", 50},
    {motorLimit, machine, "Tmaxmotor", "maximum motor torque", "Nm", 51},
    {maximumTorque, machine, "Tmax", "maximum torque", "Nm", 52},
    {minimumTorque, machine, "Tmin", "minimum torque", "Nm", 53},
    Hidden(outputLosses, 54, false),
    {highPotential, unitInterface, "U_high", "U_high", "", 136},
    {highCurrent, highInlet, "psig2", "duplicate of current at port 3", "A", 73},
    {lowPotential, unitInterface, "U_low", "U_low", "", 135},
    {lowCurrent, lowInlet, "psig2", "duplicate of current at port 3", "A", 77},
    {speedInput, unitInterface, "Omega_shaft", "Omega_shaft", "", 133},
    {torqueOutput, shaft, "tout", "output torque signal port 2", "", 119},
};

// The temperature starts from the text 25, in degC, and the casing's speed and angle are given no
// text. Evaluate assigns none of the three itself, so they act as constant surroundings of the
// machine.
constexpr PresetVariable fixedVariables[] = {{temperature, "25"}, {casingSpeed}, {casingAngle}};
constexpr StateVariable states[] = {{torqueState, torque}};

constexpr Port inputs[] = {
    {"Omega_shaft", speedInput, "shaft speed, positive against the torque", "rev/min"},
    {"Tcmd", torqueDemand, "torque demand", "Nm"},
    {"U_low", lowPotential, "potential of port 1, the supplied side", "V"},
    {"U_high", highPotential, "potential of port 2, the grounded side", "V"},
};
constexpr Port outputs[] = {
    {"I_high", highCurrent, "current out of port 2", "A"},
    {"I_low", lowCurrent, "current out of port 1", "A"},
    {"T_shaft", torqueOutput, "shaft torque", "Nm"},
};

// Evaluate first copies the inputs to the machine's ports, then lets the base class run the
// machine in three steps, and last hands the resulting current out to the lines. The order matters
// because each part reads variables that the part before it has written.
class Motor : public MachineNetwork<VariableIndex, machine> {
 public:
  using MachineNetwork::MachineNetwork;

  void Initialize(GlobalSystem& system) {
    THTS1_init(cooling, v[temperature]);
    W000_init(casing);
    TWSG01_init(shaft);
    // The machine is the one component here whose initialisation receives the global system.
    InitializeMachine(system);
    EBES11_init(highInlet);
    EBES11_init(lowInlet);
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    // The shaft torque is the present value of the state, so it is known before the voltage, the
    // limits or the demand are looked at. A step in Tcmd therefore acts on the state's derivative
    // and does not show in T_shaft within the same evaluation.
    frame.Assign(shaftTorque, v[torque]);
    frame.Assign(casingTorque, v[shaftTorque]);
    // Both potentials must be in place before TakeVoltage forms their difference. With U_low at 48
    // V and U_high at 0 V the machine sees 48 V; with the lines exchanged it would see -48 V.
    frame.Assign(port2Potential, v[highPotential]);
    frame.Assign(port1Potential, v[lowPotential]);
    frame.Assign(torqueOutput, v[shaftTorque]);
    // The speed is copied with its sign unchanged, and the reversal belongs to the machine: an
    // Omega_shaft of 100 rev/min is a rotor speed of -100 rev/min.
    frame.Assign(shaftSpeed, v[speedInput]);

    TakeVoltage(frame);
    LimitTorque(frame);
    ConvertPower(frame);

    // The current that enters at one port leaves at the other, so the two always cancel. A machine
    // current of 10 A gives -10 A here and 10 A at port 2, hence I_low = -10 and I_high = 10. Both
    // have to wait until ConvertPower is done.
    frame.Assign(port1Current, -v[current]);
    frame.Assign(port2Current, v[current]);
    frame.Assign(highCurrent, v[port2Current]);
    frame.Assign(lowCurrent, v[port1Current]);
  }
};

constexpr ModelDefinition definition{
    .name = "Pellaro",
    .description = "Electric machine",
    .instances = instances,
    .variables = variables,
    .fixedVariables = fixedVariables,
    .states = states,
    .inputs = inputs,
    .outputs = outputs,
    .options = variableStepOptions,
    .registerData = RegisterMachineTables,
    .make = MakeModel<Motor, definition>,
};

}  // namespace
}  // namespace pellaro

const ModelDefinition& UnitDefinition() { return pellaro::definition; }

}  // namespace qel
