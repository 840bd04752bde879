// A current system in a dynamic run, for the fuzzing programs of the runtime's data services.
#pragma once

#include <cstdio>

#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"

namespace fuzz {

struct Runtime {
  explicit Runtime(qel::Revision revision = qel::Revision::newer, const qel::SystemSizes& sizes = {})
      : context(revision), system(context, sizes) {
    qel::SetGlobalSystem(&system);
    qel::SetRunType(system, qel::RunType::dynamic);
    // Messages are formatted, so that their arguments are checked, and then dropped.
    qel::SetPrintHook([](std::FILE*, const char* format, va_list arguments) {
      return std::vsnprintf(nullptr, 0, format, arguments);
    });
  }

  qel::RuntimeContext context;
  qel::GlobalSystem system;
};

}  // namespace fuzz
