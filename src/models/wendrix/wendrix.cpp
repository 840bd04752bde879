// Wendrix: a position controller whose output is the set point of a speed controller.
//
//   REFERENCE ──▶(−)──▶ pid_1 ──▶(−)──▶ pid_3 ──▶ OUTPUT
//                 ▲               ▲
//              POS_FB          VEL_FB

#include "components/cascade.hpp"

namespace qel {
namespace wendrix {
namespace {

using namespace cascade;

// Both loops, like the junctions and the state indices used below, come from the cascade
// namespace.
constexpr Instance instances[] = {positionLoop, speedLoop};

// Only the speed loop's derivative gain is set here; tunedAnd takes this list as a template
// argument, so it must stay a constexpr object with static storage.
constexpr ParameterValue parameterValues[] = {{speedLoop, "derivative_gain", "0.2"}};

// The enum is passed to Controllers as a type, so rename or reorder its members only with that
// template in view. The table below keeps the same order.
enum VariableIndex : int {
  speed,
  speedError,
  // This one variable is the position loop's output and the speed loop's set point. It is set
  // against VEL_FB, so it is in rev/min.
  speedSetPoint,
  positionError,
  positionIntegral,
  positionProportional,
  command,
  speedIntegral,
  speedProportional,
  position,
  reference,
};

constexpr Variable variables[] = {
    {speed, unitInterface, "VEL_FB", "VEL_FB", "", 73},
    {speedError, speedJunction, "output", "output from summing junction", "", 32},
    {speedSetPoint, positionLoop, "v", "output from pid", "", 48},
    {positionError, positionJunction, "output", "output from summing junction", "", 67},
    {positionIntegral, positionLoop, "ipart", "integral part", "", 45},
    {positionProportional, positionLoop, "ppart", "proportional part", "", 46},
    {command, speedLoop, "v", "output from pid", "", 64},
    {speedIntegral, speedLoop, "ipart", "integral part", "", 61},
    {speedProportional, speedLoop, "ppart", "proportional part", "", 62},
    {position, unitInterface, "POS_FB", "POS_FB", "", 74},
    {reference, unitInterface, "REFERENCE", "REFERENCE", "", 75},
};

// Each controller has one state, its integral part; the proportional parts and the errors are not
// integrated.
constexpr StateVariable states[] = {{positionState, positionIntegral}, {speedState, speedIntegral}};

constexpr Port inputs[] = {
    {"VEL_FB", speed, "measured motor speed, positive when the position rises", "rev/min"},
    {"POS_FB", position, "measured position, in the unit of the set point", "cm"},
    {"REFERENCE", reference, "position set point; the default gains are for cm", "cm"},
};
constexpr Port outputs[] = {{"OUTPUT", command, "torque demand, positive to raise the position", "Nm"}};

constexpr ModelDefinition definition{
    .name = "Wendrix",
    .description = "Cascaded position and speed controllers",
    .instances = instances,
    .parameterValues = tunedAnd<parameterValues>,
    .variables = variables,
    .states = states,
    .inputs = inputs,
    .outputs = outputs,
    .options = fixedStepOptions,
    .make = MakeModel<Controllers<VariableIndex>, definition>,
};

}  // namespace
}  // namespace wendrix

// It stands outside the unnamed namespace because it must be visible to the linker, while the
// definition it returns stays private to this model.
const ModelDefinition& UnitDefinition() { return wendrix::definition; }

}  // namespace qel
