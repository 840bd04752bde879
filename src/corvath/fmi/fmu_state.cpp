/*
 * Saves an instance in a snapshot, which the master holds as an opaque handle, and puts it back on
 * request. A snapshot has the instance's state and, if there is a CVODE driver, the state of that
 * too. Both ways handle the instance first and the driver second, and on restoring this order is
 * needed, because the driver starts again from the time and states just put back. Running out of
 * memory puts the instance into its error state.
 */
#include "corvath/fmi/fmu_state.hpp"

#include <new>
#include <utility>

#include "corvath/fmi/call_names.hpp"
#include "corvath/fmi/initialization.hpp"
#include "corvath/fmi/termination.hpp"

namespace corvath {
namespace {

struct Snapshot : MasterOwned {
  // The base comes first, so its memory is ready when the state is built on it. The members use
  // the snapshot's own memory member, not the instance's.
  explicit Snapshot(const ModelInstance& instance)
      : MasterOwned{instance.memory}, state(instance.model.modelDimensions(), &memory) {}

  InstanceState state;
  std::optional<DriverState> driver;
};

void freeSnapshotDriver(Snapshot& snapshot) { snapshot.driver.reset(); }

void saveDriverState(ModelInstance& instance, Snapshot& snapshot) {
  // A handle that is filled again may still hold a driver state from before. It has to go, or a
  // restore would set up a driver that the instance did not have when it was saved.
  if (!instance.cvodeDriver) return freeSnapshotDriver(snapshot);
  if (!snapshot.driver) snapshot.driver.emplace(instance.u.size(), instance.y.size(), &snapshot.memory);
  *snapshot.driver = instance.cvodeDriver->state();
}

// The instance's time and states are already those of the snapshot.
bool restoreDriverState(Snapshot& snapshot, ModelInstance& instance) {
  if (!snapshot.driver) {
    instance.cvodeDriver.reset();
    return true;
  }
  if (!instance.cvodeDriver) {
    // The run has been terminated since. A new driver has done no work that the restore would reject.
    if (!cvodeSetup(instance, snapshot.driver->relativeTolerance)) return false;
    instance.driver().state().statistics = snapshot.driver->statistics;
  }
  return instance.driver().Restore(*snapshot.driver);
}

fmi2Status ReportNoMemory(ModelInstance& instance) {
  return instance.logger.logInstanceMessage(fmi2Error, "memory allocation failed");
}

}  // namespace

fmi2Status fmiGetFMUstate(ModelInstance& instance, fmi2FMUstate& handle) {
  instance.logger.Trace("%s", fmiCallNames::getFMUstate);
  try {
    if (!handle) handle = std::pmr::polymorphic_allocator<>(&instance.memory).new_object<Snapshot>(instance);
    auto& snapshot = *static_cast<Snapshot*>(handle);
    // Takes only the InstanceState part of the instance; what ModelInstance adds to it is not
    // saved here.
    snapshot.state = instance;
    saveDriverState(instance, snapshot);
  } catch (const std::bad_alloc&) {
    ReportNoMemory(instance);
    // A state that is only partly filled is left for the master to free.
    if (handle) instance.logger.logInstanceMessage(fmi2Error, "fmiGetFMUstate failed");
    return enterErrorState(instance);
  }
  if (!instance.isCoSimulation()) instance.logger.Trace("%s", fmiCallNames::getFMUstate);
  return fmi2OK;
}

fmi2Status fmiSetFMUstate(ModelInstance& instance, fmi2FMUstate handle) try {
  if (!handle) return instance.logger.Refuse("fmiSetFMUstate: FMUstate == NULL");
  auto& snapshot = *static_cast<Snapshot*>(handle);
  if (snapshot.state.time > instance.time) {
    instance.logger.logInstanceMessage(
        fmi2Warning, "%s: Time in FMU state later than current. The behaviour for this is not well tested.",
        fmiCallNames::setFMUstate);
  }
  // The model's objects do not go back in time: those that the snapshot saw may have been released since.
  snapshot.state.instanceData.ownedObjects = instance.instanceData.ownedObjects;
  static_cast<InstanceState&>(instance) = snapshot.state;
  if (instance.isCoSimulation() && !restoreDriverState(snapshot, instance)) return enterErrorState(instance);
  instance.logger.Trace("%s", fmiCallNames::setFMUstate);
  return fmi2OK;
} catch (const std::bad_alloc&) {
  ReportNoMemory(instance);
  return enterErrorState(instance);
}

fmi2Status fmiFreeFMUstate(ModelInstance& instance, fmi2FMUstate* handle) {
  if (!handle || !*handle) return fmi2OK;
  // The master's handle is null before the snapshot goes, so freeing the same handle again finds
  // nothing and returns fmi2OK.
  DeleteRecord(*static_cast<Snapshot*>(std::exchange(*handle, nullptr)));
  instance.logger.Trace("%s", fmiCallNames::freeFMUstate);
  return fmi2OK;
}

fmi2Status fmiSerializedFMUstateSize(ModelInstance& instance) {
  return instance.logger.Refuse("fmiSerializedFMUstateSize: not supported");
}

fmi2Status fmiSerializeFMUstate(ModelInstance& instance) {
  return instance.logger.Refuse("fmiSerializeFMUstate: not supported");
}

fmi2Status fmiDeSerializeFMUstate(ModelInstance& instance) {
  return instance.logger.Refuse("fmiDeSerializeFMUstate: not supported");
}

}  // namespace corvath
