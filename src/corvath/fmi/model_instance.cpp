/*
 * Makes and frees the instance record in memory that the master provides. The record is allocated
 * raw, the GUID is checked, and only then is the instance constructed in place and given its start
 * values; a failure at either stage hands the memory back and yields null. Co-Simulation takes the
 * same path and then changes the type of the finished instance. The start values come from a
 * function that a reset uses too.
 */
#include "corvath/fmi/model_instance.hpp"

#include <cstring>
#include <new>

#include "corvath/evaluation/model_services.hpp"
#include "corvath/fmi/call_names.hpp"

namespace corvath {
namespace {

constexpr const char* nullText = "<NULL>";

// Copies at most 1024 characters, or fewer if the text ends sooner, so the instance does not
// depend on the host keeping its string.
std::pmr::string copyHostString(fmi2String text, std::pmr::memory_resource* memory) {
  constexpr std::size_t longestText = 1024;
  if (text == nullptr) text = nullText;
  return {text, strnlen(text, longestText), memory};
}

bool GuidMatches(fmi2String given, fmi2String expected, InstanceLogger& logger) {
  if (given != nullptr && std::strcmp(given, expected) == 0) return true;
  logger.logInstanceMessage(fmi2Error, "Invalid GUID: %s, expected %s", given ? given : nullText, expected);
  return false;
}

// Null, with nothing left constructed, when the instance cannot be had.
ModelInstance* Construct(void* record, const Model& model, const Instantiation& request) try {
  // If the constructor throws, the language has already destroyed the finished parts. The raw
  // memory stays with the caller, which has to free it when the answer is null.
  auto* const instance = new (record) ModelInstance(model, request);
  if (loadStartValues(*instance, fmiCallNames::instantiateModel)) return instance;
  std::destroy_at(instance);
  return nullptr;
} catch (const std::bad_alloc&) {
  return nullptr;
}

}  // namespace

// The order matters: the memory resource is a base ahead of the values built from it, and
// instanceName is declared before the logger, which is given a pointer to its characters.
ModelInstance::ModelInstance(const Model& model, const Instantiation& request)
    : MasterOwned{MasterMemory(request.functions)},
      InstanceState(model.modelDimensions(), &memory),
      model(model),
      instanceName(copyHostString(request.instanceName, &memory)),
      logger(request.functions, instanceName.c_str(), request.loggingOn),
      xPrevious(x.size(), &memory),
      dirDerivCache{Stencil(&memory), Stencil(&memory)} {}

ModelInstance* fmiInstantiate(const Model& model, fmi2String modelGuid, fmi2Type type, const Instantiation& request) {
  if (type == fmi2ModelExchange) return fmiInstantiateModel(model, modelGuid, request);
  if (type == fmi2CoSimulation) return fmiInstantiateSlave(model, modelGuid, request);
  return nullptr;
}

ModelInstance* fmiInstantiateModel(const Model& model, fmi2String modelGuid, const Instantiation& request) {
  const fmi2CallbackFunctions& functions = request.functions;
  if (functions.allocateMemory == nullptr || functions.freeMemory == nullptr) return nullptr;
  void* const record = functions.allocateMemory(1, sizeof(ModelInstance));
  if (record == nullptr) return nullptr;

  // A logger apart from the instance's own, as the failure messages are needed when no instance
  // exists.
  InstanceLogger logger(functions, request.instanceName ? request.instanceName : "", request.loggingOn);
  if (GuidMatches(request.guid, modelGuid, logger)) {
    if (ModelInstance* const instance = Construct(record, model, request)) {
      instance->logger.Trace("%s completed", fmiCallNames::instantiateModel);
      return instance;
    }
  }
  logger.logInstanceMessage(fmi2Fatal, "Instantiation failed");
  logger.Trace("fmiFreeModelInstance");
  functions.freeMemory(record);
  return nullptr;
}

ModelInstance* fmiInstantiateSlave(const Model& model, fmi2String modelGuid, const Instantiation& request) {
  ModelInstance* const instance = fmiInstantiateModel(model, modelGuid, request);
  if (instance == nullptr) return nullptr;
  // Set only now, so the instance counts as Model Exchange while it is being made.
  instance->fmuType = fmi2CoSimulation;
  if (request.functions.stepFinished != nullptr) {
    instance->logger.logInstanceMessage(
        fmi2Warning,
        "fmiInstantiateSlave: Callback function stepFinished != NULL but asynchronous fmiDoStep is not supported");
  }
  instance->logger.Trace("%s", fmiCallNames::instantiateSlave);
  return instance;
}

void fmiFreeModelInstance(ModelInstance& instance) {
  instance.logger.Trace("fmiFreeModelInstance");
  terminalReset(instance.instanceData);  // the model's objects, if the master has not terminated the run
  // Has to come last, since the record is gone after it.
  DeleteRecord(instance);
}

bool loadStartValues(ModelInstance& instance, const char* callName) {
  const QiErr qiErr = fillStartValues(instance.model, {instance.x, instance.p, instance.u, instance.stringValues});
  if (qiErr == QiErr::ok) return true;
  instance.logger.logInstanceMessage(fmi2Error, "%s: declare_ failed, QiErr = %d", callName, static_cast<int>(qiErr));
  return false;
}

}  // namespace corvath
