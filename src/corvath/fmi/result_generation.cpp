#include "corvath/fmi/result_generation.hpp"

#include <atomic>
#include <new>

namespace corvath {
namespace {

// Of all instances, so that two of one name do not share a file.
constinit std::atomic<int> resultSetupCount = 0;

bool StartGenerator(ModelInstance& instance) try {
  const std::optional<std::string> fileName = ResultFileName(instance.instanceName, ++resultSetupCount);
  if (!fileName) return false;
  instance.resultGenerator.emplace(instance.model, instance, *fileName, instance.isCoSimulation(), instance.logger,
                                   &instance.memory);
  return true;
} catch (const ResultFileError& error) {
  instance.logger.logInstanceMessage(fmi2Warning, "%s", error.what());
  return false;
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace

void resultSetup(ModelInstance& instance) {
  if (!instance.resultGenerationOn) return;
  resultTeardown(instance);  // an FMU state can lead back to before the initialisation without a termination
  instance.logger.Trace("Setting up result generation");
  if (StartGenerator(instance)) return;
  instance.logger.logInstanceMessage(fmi2Warning, "Failed to setup result generation, skipping it");
  instance.resultGenerationOn = false;
}

void resultTeardown(ModelInstance& instance) {
  if (!instance.resultGenerator) return;
  instance.resultGenerator->Finish();
  instance.resultGenerator.reset();
}

}  // namespace corvath
