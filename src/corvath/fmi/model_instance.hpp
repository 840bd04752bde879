// The record behind an fmi2Component, and its making and freeing. Instances share nothing, so different ones may be
// used on different threads at once.
#pragma once

#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "corvath/callbacks/instance_logger.hpp"
#include "corvath/callbacks/master_memory.hpp"
#include "corvath/evaluation/model.hpp"
#include "corvath/evaluation/model_values.hpp"
#include "corvath/integrator/cvode_driver.hpp"
#include "corvath/results/result_generator.hpp"
#include "fmi/fmi2.hpp"

namespace corvath {

// Messages print these numbers.
enum class InstanceMode {
  modeInstantiated,
  modeInitialization,
  modeEvent,           // the event iteration is yet to begin
  modeEventIterating,  // it has asked for another pass
  modeEventDone,
  modeContinuousTime,  // also where Co-Simulation steps
  modeTerminated,      // by the master, or by a failure
};
using enum InstanceMode;

// The part of an instance that an FMU state saves and restores.
struct InstanceState : ModelValues {
  using ModelValues::ModelValues;

  // The master has set a variable or the states.
  void MarkValuesChanged() {
    levelDone = EvaluationLevel::nothing;
    valuesChanged = restartNeeded = true;
  }

  InstanceMode mode = modeInstantiated;
  QiErr qiErr = QiErr::ok;           // of the last evaluation
  bool terminated = false;           // the model has asked for the end of the simulation
  bool valuesChanged = false;        // since the last evaluation
  bool restartNeeded = false;        // the master has taken the instance off the path that CVODE is following
  bool firstEventIteration = false;  // the next evaluation in event mode begins an iteration
};

// Vectors at the point of a directional derivative and on either side of it.
struct Stencil {
  explicit Stencil(std::pmr::memory_resource* memory) : base(memory), plus(memory), minus(memory) {}

  std::pmr::vector<double> base, plus, minus;
};

// Kept from call to call, so that only a larger request allocates.
struct DirDerivCache {
  Stencil known, unknown;
};

// The arguments of fmi2Instantiate that matter. The unit has no resources and nothing to show.
struct Instantiation {
  fmi2String instanceName;
  fmi2String guid;
  const fmi2CallbackFunctions& functions;
  bool loggingOn;
};

// A base of the records that the master holds, so that their memory is there before all that is made from it.
struct MasterOwned {
  MasterMemory memory;
};

struct ModelInstance : MasterOwned, InstanceState {
  ModelInstance(const Model& model, const Instantiation& request);
  ModelInstance(const ModelInstance&) = delete;
  ModelInstance& operator=(const ModelInstance&) = delete;

  bool isCoSimulation() const { return fmuType == fmi2CoSimulation; }
  // For code that runs only once the driver is known to be there.
  CvodeDriver& driver() { return *cvodeDriver; }  // NOLINT(bugprone-unchecked-optional-access)

  const Model& model;
  fmi2Type fmuType = fmi2ModelExchange;
  std::pmr::string instanceName;
  InstanceLogger logger;

  // The experiment.
  double startTime = 0;
  std::optional<double> stopTime;
  double tolerance = 0;  // used whatever the master says of its being defined

  // Co-Simulation, from initialisation to termination.
  std::optional<CvodeDriver> cvodeDriver;
  bool integrating = false;        // the driver is running, and must not be released
  bool errorStatePending = false;  // a failure is waiting for it to return

  // The result file, from initialisation to termination. No FMI call asks for it.
  bool resultGenerationOn = false;
  std::optional<ResultGenerator> resultGenerator;

  std::span<double> evaluatedStates = x;  // CVODE's own while it evaluates a trial point
  std::pmr::vector<double> xPrevious;     // the states before a pass of the event iteration
  DirDerivCache dirDerivCache;
};

// Each returns null after reporting why, except for an unknown type and for no memory at all.
ModelInstance* fmiInstantiate(const Model& model, fmi2String modelGuid, fmi2Type type, const Instantiation& request);
ModelInstance* fmiInstantiateModel(const Model& model, fmi2String modelGuid, const Instantiation& request);
ModelInstance* fmiInstantiateSlave(const Model& model, fmi2String modelGuid, const Instantiation& request);

// In any mode; the model's terminal section does not run.
void fmiFreeModelInstance(ModelInstance& instance);

// Gives states, parameters, inputs and strings their start values. A failure is logged under the call's name.
bool loadStartValues(ModelInstance& instance, const char* callName);

}  // namespace corvath
