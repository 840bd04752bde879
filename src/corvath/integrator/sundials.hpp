// SUNDIALS from C++: owning handles, vectors as spans, and its failures as messages to the master.
#pragma once

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>

#include "corvath/callbacks/instance_logger.hpp"

namespace corvath {

struct SundialsDeleter {
  void operator()(SUNContext context) const { SUNContext_Free(&context); }
  void operator()(N_Vector vector) const { N_VDestroy(vector); }
  void operator()(SUNMatrix matrix) const { SUNMatDestroy(matrix); }
  void operator()(SUNLinearSolver solver) const { SUNLinSolFree(solver); }
  void operator()(void* cvodeMemory) const { CVodeFree(&cvodeMemory); }
};

template <class Pointer>
using SundialsHandle = std::unique_ptr<std::remove_pointer_t<Pointer>, SundialsDeleter>;

inline std::span<double> Elements(N_Vector vector) {
  return {NV_DATA_S(vector), static_cast<std::size_t>(NV_LENGTH_S(vector))};
}

// Whether the named SUNDIALS function failed, by a negative flag or a null result. A failure is logged as an error.
bool checkSundialsFlag(int flag, const char* function, InstanceLogger& logger);
bool checkSundialsFlag(const void* result, const char* function, InstanceLogger& logger);

// Passes one of CVODE's own errors or warnings on as a warning.
void cvodeErrorHandler(int errorCode, const char* module, const char* function, const char* message,
                       InstanceLogger& logger);

}  // namespace corvath
