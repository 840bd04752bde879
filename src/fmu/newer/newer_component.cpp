// The newer template: each instance has a system of its own, behind the state checks of system_api.hpp.

#include <algorithm>
#include <cmath>
#include <vector>

#include "fmu/common/component.hpp"
#include "fmu/common/logger_bridge.hpp"
#include "fmu/common/step_driver.hpp"
#include "fmu/newer/partial_derivatives.hpp"
#include "fmu/newer/system_api.hpp"

namespace qel {
namespace {

bool Succeeded(ApiResult result) { return result == ApiResult::ok; }

// Passes the hooks of FmuComponent on to the SystemApi functions, which keep the life cycle in
// checked_.state. SetUp makes the system and reads the model's options, StartRun chooses a solver
// and evaluates at the start time, and StepTo moves on from there. A call refused in the wrong
// state counts as a failure, because Succeeded accepts ok alone.
class NewerComponent final : public FmuComponent {
 public:
  using FmuComponent::FmuComponent;

  // The two calls together cover each state. From setUp, initialised, ready, stopped or error the
  // first leads to terminated or fatal, and the second accepts both. In absent, instantiated or
  // fatal the first is refused and the second does the work. The body runs while the base's
  // members, such as logger_, still exist.
  ~NewerComponent() override {
    SystemApiTerminate(checked_);
    SystemApiFree(checked_);
  }

  // The run ends only when the instance is freed.
  fmi2Status Terminate() override { return fmi2OK; }

  // The references are checked before any matrix is computed, because PartialDerivative picks a
  // matrix by class and an element by index without checking either. Before a run has started
  // there are no matrices, and the call ends in an error.
  fmi2Status GetDirectionalDerivative(References unknowns, References knowns, const double* knownChanges,
                                      double* unknownChanges) override {
    constexpr const char* failure = "%sfmi2GetDirectionalDerivative: error while computing the Jacobian matrices (%s)";
    if (!AreAllOf(unknowns, ValueReferenceClass::output, outputs_, ValueReferenceClass::derivative) ||
        !AreAllOf(knowns, ValueReferenceClass::input, inputs_, ValueReferenceClass::state)) {
      return fmi2Error;
    }
    if (!setLADetailsFromIO(checked_)) return logger_.Error(failure, "setLADetailsFromIO");
    const std::optional<LinearSystem> matrices = getPartialDerivatives(system());
    if (!matrices) return logger_.Error(failure, "getPartialDerivatives");

    // Where the model cannot be evaluated, the differences are not finite. The master is given none of them.
    std::vector<double> changes(unknowns.size());
    // Each row is a sum over the knowns: changes of 2 and 1 with partial derivatives 3 and -1 give
    // 2 * 3 + 1 * -1 = 5. An infinite element is caught even where its change is 0, as their
    // product is NaN.
    for (std::size_t row = 0; row < unknowns.size(); ++row) {
      for (std::size_t column = 0; column < knowns.size(); ++column) {
        changes[row] += knownChanges[column] *
                        PartialDerivative(*matrices, ValueReference(unknowns[row]), ValueReference(knowns[column]));
      }
      if (!std::isfinite(changes[row])) {
        return logger_.Error("%sfmi2GetDirectionalDerivative: the derivative of #r%d# is not finite at t=%f",
                             static_cast<int>(unknowns[row]), lastTime());
      }
    }
    std::ranges::copy(changes, unknownChanges);
    return fmi2OK;
  }

 private:
  GlobalSystem& system() const { return *checked_.system; }

  // Whether each reference is to one of the ports or to a state's place in the other class. Logs the first that is not.
  bool AreAllOf(References references, ValueReferenceClass portClass, std::span<const double> ports,
                ValueReferenceClass stateClass) const {
    // For example, 268435459 is 2 << 27 | 3, so output 3, and passes only if there are at least
    // four outputs. 939524096 is 7 << 27, so derivative 0, and is measured against the states.
    for (const fmi2ValueReference bits : references) {
      const ValueReference reference(bits);
      const bool isPort = reference.valueClass() == portClass;
      const bool served = isPort || reference.valueClass() == stateClass;
      if (served && reference.IsWithin(isPort ? ports : system().states)) continue;
      Refuse("fmi2GetDirectionalDerivative", reference, served ? Access::wrongIndex : Access::wrongClass);
      return false;
    }
    return true;
  }

  bool SetUp(const std::optional<std::string>& directory) override {
    if (!Succeeded(SystemApiInstantiate(checked_))) return ReportNoSystem();
    if (directory) {
      // The directories have to be set between instantiation and setup: SystemApiSetup builds the
      // file names from them, and once it has run both setters are refused.
      SystemApiSetWorkingDir(checked_, *directory);
      SystemApiSetResultsDir(checked_, *directory);
    }
    RegisterMessageTarget(logger_);
    if (!Succeeded(SystemApiSetup(checked_))) {
      logger_.Error("%sfmi2Instantiate: the model cannot be setup");
      return false;
    }
    // These start from the model's own options, which are not read until SystemApiSetup has
    // succeeded.
    settings_ = SolverSettings(system().options);
    return true;
  }

  // The final time and the solver are accepted only in setUp, so they come before
  // SystemApiInitialize, which leaves that state. If the choice of solver fails, the system stays
  // in setUp; an exit in either of the later calls puts it in error.
  Start StartRun() override {
    SystemApiSetFinalTime(checked_, stopTime_);
    const ApiResult solver =
        settings_.HasRunType(RunType::fixedStep)
            ? SystemApiSetupFixedStep(checked_, startTime_, noResultsFile, settings_.fixedStepSolver())
            : SystemApiSetupVariableStep(checked_, startTime_, noResultsFile, settings_);
    if (!Succeeded(solver)) return Start::solverRefused;
    const bool started =
        Succeeded(SystemApiInitialize(checked_)) && Succeeded(SystemApiExitInit(checked_, inputs_, outputs_));
    return started ? Start::done : Start::failed;
  }

  // A continuation run starts at the time of the stored results, and the instance's first step begins there.
  double RunStart() const override { return system().context.settings.GetStartTime(); }

  bool CanStep(double, double end) const override { return CanIntegrateTo(system(), end); }

  Step StepTo(double end) override {
    // A model that exits with code 0 during the step gives done here, but leaves the system
    // stopped, so that a further step is refused and gives failed.
    const ApiResult result = SystemApiDoStep(checked_, StepOrder::inputsFirst, lastTime(), end, inputs_, outputs_);
    return Succeeded(result) ? Step::done : Step::failed;
  }

  // Any class but variable and state gets the derivatives, so callers must keep the other classes
  // away. The spans look into the system and end with it.
  std::optional<std::span<const double>> Values(ValueReferenceClass valueClass) const override {
    if (valueClass == ValueReferenceClass::variable) return system().variables;
    return valueClass == ValueReferenceClass::state ? system().states : system().derivatives;
  }

  bool GetParameter(int i, double& value) override { return Succeeded(SystemApiGetParam(checked_, i, value)); }
  bool GetParameter(int i, int& value) override { return Succeeded(SystemApiGetParam(checked_, i, value)); }
  bool GetParameter(int i, const char*& value) override { return Succeeded(SystemApiGetParam(checked_, i, value)); }
  bool SetParameter(int i, double value) override { return Succeeded(SystemApiSetParam(checked_, i, value)); }
  bool SetParameter(int i, int value) override { return Succeeded(SystemApiSetParam(checked_, i, value)); }
  bool SetParameter(int i, std::string_view value) override { return Succeeded(SystemApiSetParam(checked_, i, value)); }

  std::span<const double> RealGlobalParameters() const override { return GetRealGlobalParamValues(system()); }
  std::span<const std::string> TextGlobalParameters() const override { return GetTextGlobalParamValues(system()); }

  // The system finds global parameters by name, so the index is first turned into one. It must lie
  // within the list of names, as it is used directly.
  bool SetGlobalParameter(int index, double value) override {
    return Succeeded(SystemApiSetGlobalParam(checked_, GetRealGlobalParamNames(system())[index], value));
  }
  bool SetGlobalParameter(int index, std::string_view value) override {
    return Succeeded(SystemApiSetGlobalParam(checked_, GetTextGlobalParamNames(system())[index], value));
  }

  CheckedSystem checked_;
};

}  // namespace

// NewerComponent has no name outside this source file, so makeComponent is the way to it. The
// capability providesDirectionalDerivative has to agree with the override above.
constinit const Template unitTemplate{
    .revision = Revision::newer,
    .maker = "Orvel",
    .capabilities = {.canNotUseMemoryManagementFunctions = true, .providesDirectionalDerivative = true},
    .makeComponent = MakeComponent<NewerComponent>,
};

}  // namespace qel
