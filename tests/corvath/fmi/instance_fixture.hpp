// An instance of a scripted model, for what the unit's own model cannot show: events, inputs, strings and failures.
#pragma once

#include <gmock/gmock.h>

#include "corvath/evaluation/value_reference.hpp"
#include "corvath/fmi/co_simulation.hpp"
#include "corvath/fmi/initialization.hpp"
#include "tests/corvath/recording_master.hpp"
#include "tests/corvath/scripted_model.hpp"

namespace corvath {

// The level defaults to 0. A test that wants an output or a derivative to be computed passes a
// higher one.
constexpr fmi2ValueReference Reference(VariableCategory category, std::uint32_t index = 0, int level = 0) {
  return ValueReference{static_cast<EvaluationLevel>(level), category, index}.Encode();
}

class WithInstance : public testing::Test, protected RecordingMaster {
 protected:
  // Runs before the members and bases are destroyed, so the model and the callbacks still exist
  // while the instance is released.
  ~WithInstance() override { Free(); }

  // Each of these three replaces the instance by a new one.
  void Instantiate(fmi2Type type = fmi2CoSimulation) {
    Free();
    instance = fmiInstantiate(model, "guid", type, {"test", "guid", functions, false});
  }
  void EnterInitialization(fmi2Type type = fmi2CoSimulation) {
    Instantiate(type);
    fmiSetupExperiment(*instance, false, 1e-10, 0, std::nullopt);
    ASSERT_EQ(fmiEnterInitializationMode(*instance), fmi2OK);
  }
  // A failed ASSERT in these helpers returns from the helper only. The test itself goes on.
  void Initialize(fmi2Type type = fmi2CoSimulation) {
    EnterInitialization(type);
    ASSERT_EQ(fmiExitInitializationMode(*instance), fmi2OK);
  }

  // The length is measured from the instance's own time, so giving the current time makes a step
  // of length zero. The final true says that the master will not go back before the start of this
  // step.
  fmi2Status StepTo(double end) { return fmiDoStep(*instance, instance->time, end - instance->time, true); }

  fmi2Status Set(fmi2ValueReference reference, double value) {
    return fmiSetReal(*instance, {&reference, 1}, {&value, 1});
  }

  double Get(fmi2ValueReference reference) {
    double value = 0;
    EXPECT_EQ(fmiGetReal(*instance, {&reference, 1}, {&value, 1}), fmi2OK);
    return value;
  }

  ScriptedModel model;
  // Null before the first instantiation and after one that failed, which is why Free checks it.
  ModelInstance* instance = nullptr;

 private:
  void Free() {
    if (instance) fmiFreeModelInstance(*instance);
  }
};

}  // namespace corvath
