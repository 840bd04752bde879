// Varsk: an ideal supply with a power sensor on each of its two lines. It has no state.
//
//   ground ─ node ┬ source ─ sensor ─▶ U_low
//                 └───────── sensor ─▶ U_high
//
// It is the "low" side that carries the source's voltage; Pellaro's ports are named to match.

#include "components/electrical.hpp"
#include "components/power_sensor.hpp"
#include "components/signal.hpp"
#include "runtime/model/frame.hpp"

namespace qel {
namespace varsk {
namespace {

constexpr Instance ground{EBZV01, 1, "potential_reference"};
constexpr Instance node{EB3N01, 1, "3_ports_electrical_node"};
constexpr Instance source{EBVS01, 1, "controlled_voltagesource"};
constexpr Instance setting{CONS00, 1, "constant_1"};
constexpr Instance lowSensor{EBPOT0, 1, "powersensor_elect_2"};
constexpr Instance highSensor{EBPOT0, 2, "powersensor_elect_3"};
constexpr Instance highOutlet{EBES12, 1, "elec2signal2"};
constexpr Instance lowOutlet{EBES12, 2, "elec2signal2_1"};
constexpr Instance powerJunction{JUN3M, 1, "control01_4"};
constexpr Instance powerSink{SSINK, 1};

// Only these four are listed. The node, the source, the outlets and the power junction still own
// variables or blocks below, and the sink appears only in Initialize.
constexpr Instance instances[] = {ground, lowSensor, highSensor, setting};

// Values are given as text, whatever their type. The sign convention is set for the low sensor
// alone; the high sensor gets no value for it here.
constexpr ParameterValue parameterValues[] = {{lowSensor, "sign_convention", "2"}, {setting, "value", "270"}};

// clang-format off
enum VariableIndex : int {
  // The table below keeps the order of these indices, so a new variable belongs at the same place
  // in both.
  groundCurrent, groundPotential, sourceNodeCurrent, sourceNodePotential, highSensorCurrent, highNodePotential,
  sourcePotential, lowSensorCurrent, lowSignal, lowOutletCurrent, lowSensorPotential, lowPower, lowPositivePower,
  lowNegativePower, highSignal, highOutletCurrent, highSensorPotential, highPower, highPositivePower, highNegativePower,
  supplyPowerSignal, voltageSetting, sourceVoltage, sourceCurrent, highPotential, highCurrent, lowPotential, lowCurrent,
};
// clang-format on

constexpr Variable variables[] = {
    {groundCurrent, node, "I1", "current at port 1", "A", 18},
    {groundPotential, ground, "V1", "zero volt voltage", "V", 17},
    {sourceNodeCurrent, source, "I1", "duplicate of current at port 2", "A", 70},
    {sourceNodePotential, node, "V2", "duplicate of potential at port 1", "V", 20},
    {highSensorCurrent, highSensor, "Iup", "duplicate of current at port 3", "A", 59},
    {highNodePotential, node, "V3", "duplicate of potential at port 1", "V", 22},
    {sourcePotential, source, "V2", "potential at port 2", "V", 72},
    {lowSensorCurrent, lowSensor, "Iup", "duplicate of current at port 3", "A", 39},
    {lowSignal, lowSensor, "output", "signal output", "", 41},
    {lowOutletCurrent, lowOutlet, "I3", "duplicate of current signal input at port 2", "A", 83},
    {lowSensorPotential, lowSensor, "Vup", "duplicate of potential at port 1", "V", 42},
    {lowPower, lowSensor, "P", "power", "W", 32},
    {lowPositivePower, lowSensor, "Ppos", "positive power", "W", 33},
    {lowNegativePower, lowSensor, "Pneg", "negative power", "W", 34},
    {highSignal, highSensor, "output", "signal output", "", 61},
    {highOutletCurrent, highOutlet, "I3", "duplicate of current signal input at port 2", "A", 79},
    {highSensorPotential, highSensor, "Vup", "duplicate of potential at port 1", "V", 62},
    {highPower, highSensor, "P", "power", "W", 52},
    {highPositivePower, highSensor, "Ppos", "positive power", "W", 53},
    {highNegativePower, highSensor, "Pneg", "negative power", "W", 54},
    {supplyPowerSignal, powerJunction, "output", "output from summing junction", "", 65},
    {voltageSetting, setting, "out", "output", "", 76},
    {sourceVoltage, source, "U", "output voltage", "V", 68},
    {sourceCurrent, source, "I", "output current", "A", 69},
    {highPotential, highOutlet, "usig1", "duplicate of potential at port 3", "V", 77},
    {highCurrent, unitInterface, "I_high", "I_high", "", 106},
    {lowPotential, lowOutlet, "usig1", "duplicate of potential at port 3", "V", 81},
    {lowCurrent, unitInterface, "I_low", "I_low", "", 105},
};

// This potential is the starting point of Evaluate, which reads it but never assigns it.
constexpr PresetVariable fixedVariables[] = {{groundPotential}};

constexpr Port inputs[] = {
    {"I_low", lowCurrent, "current into the supplied side", "A"},
    {"I_high", highCurrent, "current into the grounded side", "A"},
};
// With the ground at 0 V and the setting at 270, U_low is 270 V and U_high is 0 V. Neither depends
// on the currents, since no line of Evaluate subtracts a voltage drop.
constexpr Port outputs[] = {
    {"U_high", highPotential, "potential of the grounded side", "V"},
    {"U_low", lowPotential, "potential of the supplied side", "V"},
};

// Potentials run outwards from the ground to the two ports, and currents run inwards from the
// ports to the ground. With no state to integrate, one pass through Evaluate in the order written
// gives every result.
class Supply : public Network {
 public:
  using Network::Network;

  // The system goes unused because there is no state to set up. Components with an object of their
  // own are passed as that member, the others as their bare instance.
  void Initialize(GlobalSystem&) {
    EBZV01_init(ground);
    CONS00_init(setting_);
    EBES12_init(highOutlet);
    EBVS01_init(source);
    EB3N01_init(node);
    EBPOT0_init(highSensor_);
    JUN3M_init(powerJunction);
    SSINK_init(powerSink);
    EBES12_init(lowOutlet);
    EBPOT0_init(lowSensor_);
  }

  template <class Frame>
  void Evaluate(Frame& frame) {
    // The node joins its three ports, so the source's foot and the high line both take the
    // ground's potential. On the high side that value goes straight through the sensor to U_high.
    frame.Assign(sourceNodePotential, v[groundPotential]);
    frame.Assign(highNodePotential, v[groundPotential]);
    frame.Assign(highSensorPotential, v[highNodePotential]);
    frame.Assign(voltageSetting, setting_.value());
    frame.Assign(highPotential, v[highSensorPotential]);

    // Each current is copied from its port through the outlet to the sensor. These copies must
    // come before the blocks below, which would otherwise work with the currents of the evaluation
    // before.
    frame.Assign(highOutletCurrent, v[highCurrent]);
    frame.Assign(lowOutletCurrent, v[lowCurrent]);
    frame.Assign(lowSensorCurrent, v[lowOutletCurrent]);
    frame.Assign(highSensorCurrent, v[highOutletCurrent]);
    // The sensor's signal and its powers are worked out in two separate blocks, both from the
    // node's potential and the outlet's current. Keep those arguments alike in both, or the signal
    // and the powers would describe different operating points.
    frame.Block(highSensor,
                [&] { v[highSignal] = EBPOT0_calc_output(highSensor_, v[highNodePotential], v[highOutletCurrent]); });

    frame.Block(source,
                [&] { EBVS01_calc(v[lowSensorCurrent], v[voltageSetting], v[sourceVoltage], v[sourceCurrent]); });
    frame.Assign(sourceNodeCurrent, v[lowSensorCurrent]);
    // The source stacks its setting on the node's potential: 270 V on a ground of 0 V gives 270 V.
    // The sum uses the setting itself and not sourceVoltage.
    frame.Assign(sourcePotential, v[voltageSetting] + v[sourceNodePotential]);
    // The ground takes what the two lines do not balance between them. With 10 A into the low side
    // and -8 A into the high side, it carries 2 A; with 10 A and -10 A it carries none.
    frame.Assign(groundCurrent, v[sourceNodeCurrent] + v[highSensorCurrent]);

    // This has to wait for sourcePotential, which was assigned only just above.
    frame.Block(lowSensor,
                [&] { v[lowSignal] = EBPOT0_calc_output(lowSensor_, v[sourcePotential], v[lowOutletCurrent]); });
    frame.Assign(lowSensorPotential, v[sourcePotential]);
    frame.Block(highSensor, [&] {
      // The three results are told apart by position alone: power, positive part, negative part.
      EBPOT0_calc_power(highSensor_, v[highNodePotential], v[highOutletCurrent],
                        {v[highPower], v[highPositivePower], v[highNegativePower]});
    });
    // The high signal is subtracted, so a low signal of 2700 and a high one of 500 give 2200. Both
    // signals must have been computed by now.
    frame.Assign(supplyPowerSignal, v[lowSignal] - v[highSignal]);
    frame.Assign(lowPotential, v[lowSensorPotential]);
    frame.Block(lowSensor, [&] {
      EBPOT0_calc_power(lowSensor_, v[sourcePotential], v[lowOutletCurrent],
                        {v[lowPower], v[lowPositivePower], v[lowNegativePower]});
    });
  }

 private:
  // Only these three components keep an object between evaluations. Each is bound to its instance
  // at compile time, so the instance has to be constexpr.
  Constant setting_{Bind<setting>()};
  PowerSensor lowSensor_{Bind<lowSensor>()};
  PowerSensor highSensor_{Bind<highSensor>()};
};

// No states are named here, so that member keeps its default, and Initialize and Evaluate touch
// none.
constexpr ModelDefinition definition{
    .name = "Varsk",
    .description = "Ideal power supply",
    .instances = instances,
    .parameterValues = parameterValues,
    .variables = variables,
    .fixedVariables = fixedVariables,
    .inputs = inputs,
    .outputs = outputs,
    .options = variableStepOptions,
    .make = MakeModel<Supply, definition>,
};

}  // namespace
}  // namespace varsk

const ModelDefinition& UnitDefinition() { return varsk::definition; }

}  // namespace qel
