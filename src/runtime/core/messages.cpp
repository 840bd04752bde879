/*
 * Passes every message to the one print hook and, on the way, puts aliases in place of component
 * names. The variadic functions gather their arguments and call MessageVfprintf, which rewrites
 * the format only if the current system has aliases. The rewriting may use up leading arguments,
 * so format and list must then go on to the hook together. Aliases live in a table in the system's
 * context, and an action at the end of the run empties it.
 */
#include "runtime/core/messages.hpp"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <vector>

#include "platform/c_locale.hpp"
#include "runtime/core/at_end.hpp"
#include "runtime/core/global_system.hpp"

namespace qel {
namespace {

// Constant initialization makes the hook usable even from constructors of other static objects.
constinit std::atomic<PrintHook> printHook = nullptr;

struct MessageAliasTable {
  struct Entry {
    ComponentName component;
    ComponentName alias;
  };
  std::vector<Entry> entries;
};

// Null spares the caller any rewriting when there is no system, no table or no entry.
const RuntimeContext* ContextWithAliases() {
  if (CurrentGlobalSystem == nullptr) return nullptr;
  const auto* table = CurrentGlobalSystem->context.Find<MessageAliasTable>();
  return table != nullptr && !table->entries.empty() ? &CurrentGlobalSystem->context : nullptr;
}

// The result is used as a format, so a '%' in a code is doubled to print as itself.
std::string AsFormat(const ComponentName& name) {
  std::string format;
  for (const char c : name.code) format.append(c == '%' ? 2 : 1, c);
  return format + " instance " + std::to_string(name.instance);
}

// The format with the component that it names written out under its alias. The code and the number may each stand in
// the format or be given by "%s" and "%d"; their arguments are then taken off the list.
std::string WithAlias(const RuntimeContext& context, std::string_view format, va_list& arguments) {
  constexpr std::string_view separator = " instance ";
  const std::size_t codeEnd = format.find(separator);
  if (codeEnd == std::string_view::npos) return std::string(format);

  // Without white space before the code, find_last_of gives npos, and adding 1 wraps it to 0, the
  // start of the format.
  const std::size_t codeStart = format.substr(0, codeEnd).find_last_of(" \t\n") + 1;
  const std::string_view code = format.substr(codeStart, codeEnd - codeStart);
  const bool codeIsArgument = code == "%s";
  // An earlier conversion would own the first argument, and taking the component's arguments off
  // the list would then shift the rest. When the code is "%s", its own '%' does not count.
  const bool afterConversion = format.find('%') < (codeIsArgument ? codeStart : codeEnd);

  const std::string_view rest = format.substr(codeEnd + separator.size());
  const bool numberIsArgument = rest.starts_with("%d");
  const auto number = platform::ScanInt(rest);
  // Every way of giving up comes before the first va_arg, so an unchanged format still has all its
  // arguments.
  if (code.empty() || afterConversion || !(numberIsArgument || number)) return std::string(format);

  ComponentName component;
  // Arguments must come off in the order of the format, code before number. For "X instance %d at
  // %g" with 3 and 1.5, only 1.5 is left for the hook. A component without an alias is written out
  // under its own name, since its arguments are gone.
  component.code = codeIsArgument ? va_arg(arguments, const char*) : code;
  component.instance = numberIsArgument ? va_arg(arguments, int) : number->value;
  return std::string(format.substr(0, codeStart))
      .append(AsFormat(FindAlias(context, component).value_or(component)))
      .append(rest.substr(numberIsArgument ? 2 : number->length));
}

}  // namespace

void SetPrintHook(PrintHook hook) { printHook = hook; }

int MessageVfprintf(std::FILE* stream, const char* format, va_list arguments) {
  // One read serves both the test and the call, so a hook changed meanwhile by another thread
  // cannot turn out null in between.
  const PrintHook hook = printHook;
  if (hook == nullptr) return 0;

  const platform::ScopedCLocale locale;
  const RuntimeContext* context = ContextWithAliases();
  if (context == nullptr) return hook(stream, format, arguments);

  va_list remaining;
  // WithAlias advances the list that it gets, so it works on a copy and the caller's list is not
  // touched by it.
  va_copy(remaining, arguments);
  const std::string aliased = WithAlias(*context, format, remaining);
  const int length = hook(stream, aliased.c_str(), remaining);
  va_end(remaining);
  return length;
}

int MessageFprintf(std::FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = MessageVfprintf(stream, format, arguments);
  va_end(arguments);
  return length;
}

int MessagePrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = MessageVfprintf(stdout, format, arguments);
  va_end(arguments);
  return length;
}

void AddMessageAlias(GlobalSystem& system, ComponentName alias, ComponentName component) {
  if (FindAlias(system.context, component)) return;
  auto& entries = system.context.Get<MessageAliasTable>().entries;
  // Only the first entry installs the clearing, once per filling of the table. The action holds a
  // reference to the entries, so the table must stay in place until then.
  if (entries.empty()) InstallAtEnd(system, [&entries](int) { entries.clear(); });
  entries.push_back({std::move(component), std::move(alias)});
}

std::optional<ComponentName> FindAlias(const RuntimeContext& context, const ComponentName& component) {
  const auto* table = context.Find<MessageAliasTable>();
  if (table == nullptr) return std::nullopt;

  // A chain with more links than the table has entries would be a loop.
  std::optional<ComponentName> alias;
  // With A to B and B to C, A gives C. With A to B and B to A, the search ends after two links and
  // gives A.
  for (std::size_t link = 0; link < table->entries.size(); ++link) {
    const auto entry =
        std::ranges::find(table->entries, alias.value_or(component), &MessageAliasTable::Entry::component);
    if (entry == table->entries.end()) break;
    alias = entry->alias;
  }
  return alias;
}

}  // namespace qel
