#include "fmu/common/logger_bridge.hpp"

#include <mutex>
#include <new>

#include "fmu/common/utf8.hpp"
#include "platform/c_locale.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

constexpr std::size_t longestMessage = 16383;

// Held while a message is delivered, so that no other thread frees the target under it.
constinit std::mutex targetMutex;
constinit const Logger* target = nullptr;

// Standard output informs and is wanted only for debugging; every other stream warns.
int ModelPrintHook(std::FILE* stream, const char* format, va_list arguments) try {
  const std::string text = platform::FormatV(format, arguments).substr(0, longestMessage);
  const std::lock_guard lock(targetMutex);
  if (target != nullptr && (stream != stdout || target->debugging())) {
    target->Send(stream == stdout ? fmi2OK : fmi2Warning, "model",
                 Latin1ToUtf8(EscapeHashes(text, longestMessage)).c_str());
  }
  return static_cast<int>(text.size());
} catch (const std::bad_alloc&) {
  return 0;  // the guards print too, and must not be thrown out of
}

void Withdraw() {
  SetPrintHook(nullptr);
  target = nullptr;
}

}  // namespace

void RegisterMessageTarget(const Logger& logger) {
  const std::lock_guard lock(targetMutex);
  if (target == nullptr) target = &logger;
  SetPrintHook(ModelPrintHook);
}

void WithdrawMessageTarget() {
  const std::lock_guard lock(targetMutex);
  Withdraw();
}

void WithdrawMessageTarget(const Logger& logger) {
  const std::lock_guard lock(targetMutex);
  if (target == &logger) Withdraw();
}

std::string EscapeHashes(std::string_view text, std::size_t limit) {
  std::string escaped;
  for (const char c : text) {
    const std::size_t room = limit - escaped.size();
    if (room == 0 || (room == 1 && c == '%')) break;
    escaped.append((c == '#' || c == '%') && room > 1 ? 2 : 1, c);
  }
  return escaped;
}

}  // namespace qel
