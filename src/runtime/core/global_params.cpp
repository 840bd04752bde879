#include "runtime/core/global_params.hpp"

#include <algorithm>
#include <utility>

#include "platform/scope_exit.hpp"
#include "runtime/core/at_end.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/global_param_files.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/global_text.hpp"
#include "runtime/core/hidden_values.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/paths.hpp"
#include "runtime/core/slave.hpp"
#include "runtime/core/text.hpp"

namespace qel {
namespace {

struct InstalledEvaluator {
  GlobalParamEvaluator evaluate = nullptr;
};

ExpressionOutcome Evaluate(GlobalSystem& system, std::string_view text, ExpressionParse parse) {
  const GlobalParamEvaluator evaluate = system.context.Get<InstalledEvaluator>().evaluate;
  return evaluate != nullptr ? evaluate(system, text, parse) : ExpressionOutcome{};
}

bool IsOlder(const GlobalSystem& system) { return system.context.revision == Revision::older; }

bool IsDeclared(const GlobalParamTable& table, std::string_view name) {
  return FindStringInList(name, table.reals.names) || FindStringInList(name, table.texts.names);
}

template <class Value>
std::size_t Append(GlobalParamList<Value>& list, std::string_view name, std::string_view valueText) {
  list.names.emplace_back(name);
  list.valueTexts.emplace_back(valueText);
  list.states.push_back(GlobalParamState::declared);
  list.values.emplace_back();
  return list.names.size() - 1;
}

std::optional<double> ComputeValue(GlobalSystem& system, const GlobalParamList<double>& reals, std::size_t index) {
  // The parser asks for the parameters so far, which must not send the older revision to the files.
  bool& read = system.globalParams.read;
  const platform::ScopeExit restore([&read, wasRead = std::exchange(read, true)] { read = wasRead; });
  return Evaluate(system, reals.valueTexts[index], ExpressionParse::checked).value;
}

std::optional<std::string> ComputeValue(GlobalSystem&, const GlobalParamList<std::string>& texts, std::size_t index) {
  return ExpandGlobalText(texts.valueTexts[index], std::span(texts.names).first(index), texts.values);
}

// Writes the message only when it fails.
template <class Value>
bool EvaluateEntry(GlobalSystem& system, GlobalParamList<Value>& list, std::size_t index, HostValues hostValues,
                   std::string& message) {
  if (index >= list.names.size()) {
    message = "Global parameter index out of range.\n";
    return false;
  }
  if (hostValues == HostValues::keep && list.states[index] == GlobalParamState::setByHost) return true;
  list.states[index] = GlobalParamState::evaluating;
  auto value = ComputeValue(system, list, index);
  if (!value) {
    message = "Unable to evaluate expression '" + list.valueTexts[index] + "'\n";
    return false;
  }
  list.values[index] = std::move(*value);
  list.states[index] = GlobalParamState::evaluated;
  return true;
}

template <class Value>
bool EvaluateList(GlobalSystem& system, GlobalParamList<Value>& list, HostValues hostValues, std::string& message) {
  bool allEvaluated = true;
  for (std::size_t i = 0; i < list.names.size(); ++i) {
    allEvaluated &= EvaluateEntry(system, list, i, hostValues, message);
  }
  return allEvaluated;
}

bool Declare(GlobalSystem& system, std::string_view name, std::string_view valueText, GlobalParamType type,
             std::string& message) {
  GlobalParamTable& table = system.globalParams;
  if (type == GlobalParamType::none || IsDeclared(table, name)) return true;
  const std::size_t index =
      type == GlobalParamType::text ? Append(table.texts, name, valueText) : Append(table.reals, name, valueText);
  return !IsOlder(system) || EvaluateGlobalParam(system, index, type, HostValues::overwrite, message);
}

template <class Value>
bool ChangeOrAdd(GlobalSystem& system, GlobalParamList<Value>& list, std::string_view name, Value value, bool add) {
  std::optional<std::size_t> index = FindStringInList(name, list.names);
  if (!index) {
    const bool nameIsFree =
        IsOlder(system) || !(IsDeclared(system.globalParams, name) || IsHiddenGlobalParamName(name));
    if (!add || !nameIsFree) return false;
    index = Append(list, name, "");
  }
  list.values[*index] = std::move(value);
  list.states[*index] = GlobalParamState::setByHost;
  return true;
}

template <class Result, class Value>
std::optional<Result> ValueByName(const GlobalParamList<Value>& list, std::string_view name) {
  const auto index = FindStringInList(name, list.names);
  if (!index || list.states[*index] == GlobalParamState::declared) return std::nullopt;
  return list.values[*index];
}

GlobalParamFileSet OwnFileSet(GlobalSystem& system) {
  const RunFileNames& files = system.runFiles;
  return {.circuit = std::string(CircuitStem(GetCircuitName(files))),
          .directory = GetWorkingDirectory(files),
          .extension = IsRunningAsSlave(system.context) ? "" : GetRunFileExtension(files)};
}

bool ReadGlobalParamFile(GlobalSystem& system, const GlobalParamFileSet& set, std::string& message) {
  system.globalParams.read = true;
  const auto records = GPReadAll(set);
  if (!records) {
    MessageFprintf(stderr, "####### ReadGlobalParamFile: Failed to read global parameters for '%s' / '%s' ('%s')\n",
                   set.directory.c_str(), set.circuit.c_str(), set.extension.c_str());
    return false;
  }
  for (const GlobalParamRecord& record : *records) {
    const std::string text = GPStringFromUtf8(IsHiddenGlobalParamName(record.name) ? record.title : record.value);
    if (!AddGlobalParam(system, record.name, text, record.type, message)) {
      MessageFprintf(stderr, "\n%s\n", message.c_str());
    }
  }
  return true;
}

bool ReadFilesOnce(GlobalSystem& system, const char* caller) {
  const GlobalParamTable& table = system.globalParams;
  if (table.read) return true;
  InstallAtEnd(system, [&system](int) { ResetGlobalParams(system); });
  std::string message;
  const bool succeeded = (!table.master || ReadGlobalParamFile(system, *table.master, message)) &&
                         ReadGlobalParamFile(system, OwnFileSet(system), message);
  if (!succeeded) MessageFprintf(stderr, "Error in function %s\n%s\n", caller, message.c_str());
  return succeeded;
}

// The table, for one who wants values from it.
GlobalParamTable& GetGlobalParamValues(GlobalSystem& system) {
  if (IsOlder(system) && !ReadFilesOnce(system, "GetGlobalParamValues")) SystemExit(1);
  return system.globalParams;
}

// The table, for one who wants names: any name will do to leave the files unread.
GlobalParamTable& GetGlobalParamNames(GlobalSystem& system) {
  GlobalParamTable& table = system.globalParams;
  return table.reals.names.empty() && table.texts.names.empty() ? GetGlobalParamValues(system) : table;
}

}  // namespace

void SetGlobalParamEvaluator(RuntimeContext& context, GlobalParamEvaluator evaluator) {
  context.Get<InstalledEvaluator>().evaluate = evaluator;
}

bool IsHiddenGlobalParamName(std::string_view name) { return name.starts_with("zz__HIDDEN_"); }

bool AddGlobalParam(GlobalSystem& system, std::string_view name, std::string_view valueText, GlobalParamType type,
                    std::string& message) {
  message.clear();
  if (!IsHiddenGlobalParamName(name)) return Declare(system, name, valueText, type, message);

  const std::string plain = hidden::DecodeHiddenValue(valueText).value_or("");
  const std::vector<std::string_view> words = SplitWords(plain);
  if (words.size() >= 2) return Declare(system, words[0], words[1], type, message);
  message = "Unable to decode global parameter '" + std::string(name) + "'\n";
  return false;
}

bool EvaluateGlobalParam(GlobalSystem& system, std::size_t index, GlobalParamType list, HostValues hostValues,
                         std::string& message) {
  message.clear();
  switch (list) {
    case GlobalParamType::real:
    case GlobalParamType::integer:
      return EvaluateEntry(system, system.globalParams.reals, index, hostValues, message);
    case GlobalParamType::text:
      return EvaluateEntry(system, system.globalParams.texts, index, hostValues, message);
    default:
      message = "Undefined global parameter type.\n";
      return true;
  }
}

bool EvaluateGlobalParams(GlobalSystem& system, HostValues hostValues, std::string& message) {
  message.clear();
  const bool realsEvaluated = EvaluateList(system, system.globalParams.reals, hostValues, message);
  return EvaluateList(system, system.globalParams.texts, hostValues, message) && realsEvaluated;
}

bool ChangeOrAddRealGlobalParamValue(GlobalSystem& system, std::string_view name, double value, bool add) {
  return ChangeOrAdd(system, system.globalParams.reals, name, value, add);
}

bool ChangeOrAddIntGlobalParamValue(GlobalSystem& system, std::string_view name, int value, bool add) {
  return ChangeOrAddRealGlobalParamValue(system, name, value, add);
}

bool ChangeOrAddTextGlobalParamValue(GlobalSystem& system, std::string_view name, std::string_view text, bool add) {
  return ChangeOrAdd(system, system.globalParams.texts, name, std::string(text), add);
}

bool SetGlobalParamValuesArray(GlobalSystem& system, std::span<const double> values) {
  if (values.empty()) return true;
  if (values.size() != GetRealGlobalParamCount(system)) return false;
  std::ranges::copy(values, system.globalParams.reals.values.begin());
  return true;
}

std::span<const std::string> GetRealGlobalParamNames(GlobalSystem& system) {
  return GetGlobalParamNames(system).reals.names;
}

std::span<const double> GetRealGlobalParamValues(GlobalSystem& system) {
  return GetGlobalParamValues(system).reals.values;
}

std::span<const std::string> GetTextGlobalParamNames(GlobalSystem& system) {
  return GetGlobalParamNames(system).texts.names;
}

std::span<const std::string> GetTextGlobalParamValues(GlobalSystem& system) {
  return GetGlobalParamValues(system).texts.values;
}

std::size_t GetRealGlobalParamCount(GlobalSystem& system) { return GetRealGlobalParamNames(system).size(); }

std::optional<double> GetRealGlobalParamValue(GlobalSystem& system, std::string_view name) {
  return ValueByName<double>(GetGlobalParamValues(system).reals, name);
}

std::optional<std::string_view> GetTextGlobalParamValue(GlobalSystem& system, std::string_view name) {
  return ValueByName<std::string_view>(GetGlobalParamValues(system).texts, name);
}

bool IsRealGlobalParamSet(const GlobalSystem& system, std::size_t index) {
  const std::vector<GlobalParamState>& states = system.globalParams.reals.states;
  return index < states.size() &&
         (states[index] == GlobalParamState::evaluated || states[index] == GlobalParamState::setByHost);
}

std::optional<double> EvaluateGlobalParamExpression(GlobalSystem& system, std::string_view text) {
  GetGlobalParamValues(system);
  const ExpressionOutcome outcome = Evaluate(system, text, ExpressionParse::plain);
  if (!outcome.parsed) {
    MessageFprintf(stderr, "\nUnable to interpret the value for expression '%s'.\n", std::string(text).c_str());
  }
  return outcome.value;
}

std::string ExpandGlobalParamText(GlobalSystem& system, std::string_view text) {
  const GlobalParamList<std::string>& texts = GetGlobalParamValues(system).texts;
  return ExpandGlobalText(text, texts.names, texts.values);
}

void SetGlobalParamsRead(GlobalSystem& system, bool read) { system.globalParams.read = read; }

void DeclareMasterGPsToBeRead(GlobalSystem& system, std::string_view path, std::string_view extension) {
  const std::string baseName = WithForwardSlashes(path);
  system.globalParams.master = {.circuit = std::string(CircuitStem(BaseName(baseName))),
                                .directory = std::string(DirName(baseName)),
                                .extension = extension.empty() ? "" : "." + std::string(extension)};
}

bool QelReadGPFile(GlobalSystem& system) { return ReadFilesOnce(system, "QelReadGPFile"); }

void ResetGlobalParams(GlobalSystem& system) { system.globalParams = {}; }

}  // namespace qel
