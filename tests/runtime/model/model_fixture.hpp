// A model taken through the start of a run without a template, to be evaluated by hand.
#pragma once

#include <memory>

#include "runtime/model/model.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"

namespace qel {

struct TestModel {
  explicit TestModel(const ModelDefinition& definition, Revision revision = Revision::newer)
      : TestModel(definition, revision, unstarted) {
    StartRun();
  }

  // For a test of the start of a run itself.
  static constexpr struct Unstarted {
  } unstarted{};
  TestModel(const ModelDefinition& definition, Revision revision, Unstarted)
      : context(revision), model(definition.make()), system(model->ModelSetUpSystem(context)) {}

  void StartRun(int runType = RunType::dynamic) {
    SetRunType(*system, runType);
    model->LoadModelData(*system);
    model->ModelInitSubmodels(*system);
    model->ModelUpdateStatesFromVariables(*system);
    model->ModelSetLockedStates(*system);
  }

  // At the system's states, into its derivatives; gives the flag that comes back.
  CallFlag Evaluate(CallFlag flag, double time = 0) {
    model->ModelCalc(*system, system->derivatives, system->states, time, flag);
    return flag;
  }

  PrintedText printed;
  RuntimeContext context;
  std::unique_ptr<Model> model;
  std::unique_ptr<GlobalSystem> system;
};

}  // namespace qel
