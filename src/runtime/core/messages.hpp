// The one way by which text leaves the runtime. Messages for stdout inform; those for any other stream report trouble.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

namespace qel {

struct GlobalSystem;
struct RuntimeContext;

// Receives every message, in the C locale. vfprintf is one. There is one hook for the library; with none, which is how
// it starts, messages are dropped.
using PrintHook = int (*)(std::FILE* stream, const char* format, va_list arguments);
void SetPrintHook(PrintHook hook);

// Each gives the hook's result, or 0 without a hook. A "<component> instance <number>" that stands before any other
// conversion in the format is replaced by its alias in the current system's context.
[[gnu::format(printf, 2, 0)]] int MessageVfprintf(std::FILE* stream, const char* format, va_list arguments);
[[gnu::format(printf, 2, 3)]] int MessageFprintf(std::FILE* stream, const char* format, ...);
[[gnu::format(printf, 1, 2)]] int MessagePrintf(const char* format, ...);  // to stdout

struct ComponentName {
  std::string code;
  int instance = 0;

  bool operator==(const ComponentName&) const = default;
};

// Until the end of the run, messages about the component name the alias instead. A component's first alias holds.
void AddMessageAlias(GlobalSystem& system, ComponentName alias, ComponentName component);

// The end of the chain of aliases that starts at the component.
std::optional<ComponentName> FindAlias(const RuntimeContext& context, const ComponentName& component);

}  // namespace qel
