#include "runtime/core/exit.hpp"

#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

void SystemExit(int code) {
  if (GlobalSystem* system = GetGlobalSystem()) system->exitCode = code;
  throw FatalExit{code};
}

void SystemError(std::string_view text) {
  if (GlobalSystem* system = GetGlobalSystem(); system != nullptr && system->errorOperation) {
    system->errorOperation(*system, text);
    return;
  }
  if (!text.empty()) MessageFprintf(stderr, "%s\n", std::string(text).c_str());
  SystemExit(1);
}

void memoryerror(const char* name) {
  MessageFprintf(stderr, "\n\nCould not allocate storage in %s\n", name);
  MessageFprintf(stderr, "Terminating program\n");
  SystemExit(1);
}

}  // namespace qel
