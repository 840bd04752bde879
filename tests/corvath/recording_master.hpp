// A master's callbacks that keep what is logged.
#pragma once

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <utility>

#include "fmi/fmi2.hpp"
#include "platform/c_locale.hpp"

namespace corvath {

class RecordingMaster {
 public:
  RecordingMaster() = default;
  RecordingMaster(const RecordingMaster&) = delete;

  // The messages since the last call, each as "<status> <text>\n".
  std::string TakeLog() { return std::exchange(log_, {}); }

  const fmi2CallbackFunctions functions{Log, std::calloc, std::free, nullptr, this};

 private:
  static void Log(fmi2ComponentEnvironment self, fmi2String, fmi2Status status, fmi2String, fmi2String format, ...) {
    va_list arguments;
    va_start(arguments, format);
    static_cast<RecordingMaster*>(self)->log_ +=
        std::to_string(status) + " " + platform::FormatV(format, arguments) + "\n";
    va_end(arguments);
  }

  std::string log_;
};

}  // namespace corvath
