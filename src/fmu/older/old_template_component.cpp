// The older template: every instance drives the library's one system, and keeps only its own ports, times and settings.

#include "fmu/common/component.hpp"
#include "fmu/common/logger_bridge.hpp"
#include "fmu/common/step_driver.hpp"
#include "fmu/common/utf8.hpp"
#include "fmu/older/global_param_views.hpp"
#include "fmu/older/library.hpp"
#include "fmu/older/run_set_up.hpp"

namespace qel {
namespace {

bool Succeeded(ParamResult result) { return result == ParamResult::ok; }

class OldTemplateComponent final : public FmuComponent {
 public:
  explicit OldTemplateComponent(const Instantiation& instantiation) : FmuComponent(instantiation) {
    library_.AddInstance();
  }

  // The system stays as it is; only terminating ends it.
  ~OldTemplateComponent() override { library_.RemoveInstance(); }

  // No step after this until the instance initialises again, even where another's run stands at its last time.
  fmi2Status Terminate() override {
    if (run_ == Run::started) run_ = Run::terminated;
    return library_.TerminateWorker() ? fmi2OK : fmi2Fatal;
  }

 private:
  ParamRegistry& registry() const { return library_.model->parameters(); }

  bool SetUp(const std::optional<std::string>& directory) override {
    const bool hasSystem = library_.Try("fmi2Instantiate", [&] {
      library_.GetOrCreateSystem();
      if (directory) library_.SetWorkingDir(*directory);
    });
    if (!hasSystem) return ReportNoSystem();

    SimOptions defaults;
    if (!SimOptionsFromStrings(defaults, library_.model->definition().options)) {
      logger_.Error("%sfmi2Instantiate: unable to pre-initialize the solver settings");
      return false;
    }
    settings_ = SolverSettings(defaults);

    RegisterMessageTarget(logger_);
    return library_.TryOnSystem("fmi2Instantiate", [&](GlobalSystem& system) { BuildViews(system); }) ||
           ReportNoSystem();
  }

  void BuildViews(GlobalSystem& system) {
    std::string message;
    library_.model->qelAddGlobalParamsFromMemory(system, message);
    if (!message.empty()) {
      logger_.Warning("%sfmi2Instantiate: qelAddGlobalParamsFromMemory says %s", Latin1ToUtf8(message).c_str());
    }
    views_.Build(system);
  }

  Start StartRun() override {
    const bool started = library_.Try("fmi2ExitInitializationMode", [&] {
      GlobalSystem& system = library_.GetOrCreateSystem();
      system.context.settings.SetFinalTime(stopTime_);
      if (settings_.HasRunType(RunType::fixedStep)) {
        FixedStepSetUpWorker(library_, startTime_, noResultsFile, settings_.fixedStepSolver());
      } else {
        InitModelWorker(library_, startTime_, noResultsFile, settings_, inputs_, outputs_);
      }
      library_.Reached(system.time);
      views_.Refresh(system, logger_);
    });
    run_ = started ? Run::started : Run::none;
    return started ? Start::done : Start::failed;
  }

  // A continuation run starts at the time of the stored results, and the instance's first step begins there.
  double RunStart() const override { return library_.reachedTime().value_or(startTime_); }

  // The system is every instance's, and another may have started it again, or moved it on, since this one's last step.
  // Before this instance has initialised, or after it has terminated, it says so before the refusal.
  bool CanStep(double start, double end) const override {
    if (run_ != Run::started) {
      logger_.Report(fmi2Error, "stepping",
                     run_ == Run::none ? "%sfmi2DoStep: the instance has not been initialised"
                                       : "%sfmi2DoStep: the instance has been terminated, and not initialised again");
      return false;
    }
    const std::optional<double> reached = library_.reachedTime();
    return reached && IsAt(start, *reached) && library_.CanStepTo(end);
  }

  Step StepTo(double end) override {
    // The system refuses any step back from where it stands: its own time lags behind that after an interval too short
    // for a fixed step, and a run that only stabilises looks at no time at all.
    const auto step = [&](GlobalSystem& system) {
      RefuseToGoBack(*library_.reachedTime(), end);
      StepInputsFirst(system, end, inputs_, outputs_);
    };
    if (!library_.TryOnSystem("fmi2DoStep", step)) return Step::fatal;
    library_.Reached(end);
    return Step::done;
  }

  std::optional<std::span<const double>> Values(ValueReferenceClass valueClass) const override {
    if (valueClass != ValueReferenceClass::variable) return std::nullopt;
    return library_.model->variables();
  }

  bool GetParameter(int i, double& value) override { return Succeeded(registry().GetRealParam(i, value)); }
  bool GetParameter(int i, int& value) override { return Succeeded(registry().GetIntParam(i, value)); }
  bool GetParameter(int i, const char*& value) override { return Succeeded(registry().GetTextParam(i, value)); }
  bool SetParameter(int i, double value) override { return Succeeded(SetHostParam(library_, i, value)); }
  bool SetParameter(int i, int value) override { return Succeeded(SetHostParam(library_, i, value)); }
  bool SetParameter(int i, std::string_view value) override { return Succeeded(SetHostParam(library_, i, value)); }

  std::span<const double> RealGlobalParameters() const override { return views_.reals.values; }
  std::span<const std::string> TextGlobalParameters() const override { return views_.texts.values; }

  bool SetGlobalParameter(int index, double value) override {
    return library_.TryOnSystem("fmi2SetReal", [&](GlobalSystem& system) {
      ChangeOrAddRealGlobalParamValue(system, views_.reals.names[index], value, true);
      views_.reals.values[index] = value;
    });
  }

  bool SetGlobalParameter(int index, std::string_view value) override {
    return library_.TryOnSystem("fmi2SetString", [&](GlobalSystem& system) {
      ChangeOrAddTextGlobalParamValue(system, views_.texts.names[index], value, true);
      views_.texts.values[index] = value;
    });
  }

  Library& library_ = ThisLibrary();
  GlobalParamViews views_;
  // Whether this instance has itself initialised a run, and has not terminated since.
  enum class Run { none, started, terminated } run_ = Run::none;
};

}  // namespace

constinit const Template unitTemplate{
    .revision = Revision::older,
    .maker = "Kaldor",
    .capabilities = {.canBeInstantiatedOnlyOncePerProcess = true, .canNotUseMemoryManagementFunctions = true},
    .makeComponent = MakeComponent<OldTemplateComponent>,
};

}  // namespace qel
