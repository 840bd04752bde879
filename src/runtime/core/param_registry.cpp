#include "runtime/core/param_registry.hpp"

#include <algorithm>

#include "runtime/core/global_params.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/param_values.hpp"

namespace qel {
namespace {

std::size_t ArrayLength(std::span<const ParamRegistryEntry> entries, ParamType type) {
  int length = 0;
  for (const ParamRegistryEntry& entry : entries) {
    if (entry.type == type) length = std::max(length, entry.valueIndex + 1);
  }
  return length;
}

ParamTypeClass ClassOf(ParamType type) {
  if (type == ParamType::integer) return ParamTypeClass::integer;
  return type == ParamType::text ? ParamTypeClass::text : ParamTypeClass::real;
}

ParamRole RoleOf(ParamType type) {
  if (type == ParamType::fixedVariable) return ParamRole::fixedVariable;
  return type == ParamType::stateInitialValue ? ParamRole::stateInitialValue : ParamRole::parameter;
}

}  // namespace

ParamRegistry::ParamRegistry(std::span<const ParamRegistryEntry> entries, std::vector<std::string> instanceNames)
    : instanceNames_(std::move(instanceNames)),
      integers_(ArrayLength(entries, ParamType::integer)),
      reals_(ArrayLength(entries, ParamType::real)),
      texts_(ArrayLength(entries, ParamType::text)) {
  for (const ParamRegistryEntry& entry : entries) entries_.push_back({entry});
}

void ParamRegistry::Bind(std::span<double> variables, std::span<double> states, std::span<double> extraReals) {
  variables_ = variables;
  states_ = states;
  extraReals_ = extraReals;
  for (Entry& entry : entries_) RestoreHostValue(entry);
}

ParamResult ParamRegistry::CheckAccess(int index, ParamTypeClass typeClass) const {
  if (!Contains(index)) return ParamResult::invalidIndex;
  return ClassOf(entries_[index].type) == typeClass ? ParamResult::ok : ParamResult::wrongType;
}

double& ParamRegistry::RealSlot(Entry& entry) {
  const std::span<double> array = entry.type == ParamType::real                ? reals_
                                  : entry.type == ParamType::fixedVariable     ? variables_
                                  : entry.type == ParamType::stateInitialValue ? states_
                                                                               : extraReals_;
  return array.empty() ? entry.givenValue : array[entry.valueIndex];
}

void ParamRegistry::RestoreHostValue(Entry& entry) {
  if (entry.setByHost && ClassOf(entry.type) == ParamTypeClass::real) RealSlot(entry) = entry.givenValue;
}

ParamResult ParamRegistry::GetIntParamSlot(int index, int*& slot) {
  const ParamResult result = CheckAccess(index, ParamTypeClass::integer);
  if (result == ParamResult::ok) slot = &integers_[entries_[index].valueIndex];
  return result;
}

ParamResult ParamRegistry::GetRealParamSlot(int index, double*& slot) {
  const ParamResult result = CheckAccess(index, ParamTypeClass::real);
  if (result == ParamResult::ok) slot = &RealSlot(entries_[index]);
  return result;
}

ParamResult ParamRegistry::GetTextParamSlot(int index, std::string*& slot) {
  const ParamResult result = CheckAccess(index, ParamTypeClass::text);
  if (result == ParamResult::ok) slot = &texts_[entries_[index].valueIndex];
  return result;
}

ParamResult ParamRegistry::GetIntParam(int index, int& value) {
  int* slot = nullptr;
  const ParamResult result = GetIntParamSlot(index, slot);
  if (slot != nullptr) value = *slot;
  return result;
}

ParamResult ParamRegistry::GetRealParam(int index, double& value) {
  double* slot = nullptr;
  const ParamResult result = GetRealParamSlot(index, slot);
  if (slot != nullptr) value = *slot;
  return result;
}

ParamResult ParamRegistry::GetTextParam(int index, const char*& text) {
  std::string* slot = nullptr;
  const ParamResult result = GetTextParamSlot(index, slot);
  if (slot != nullptr) text = slot->c_str();
  return result;
}

ParamResult ParamRegistry::SetIntParam(int index, int value) {
  int* slot = nullptr;
  const ParamResult result = GetIntParamSlot(index, slot);
  if (slot != nullptr) *slot = value;
  return result;
}

ParamResult ParamRegistry::SetRealParam(int index, double value) {
  double* slot = nullptr;
  const ParamResult result = GetRealParamSlot(index, slot);
  if (slot != nullptr) *slot = entries_[index].givenValue = value;
  return result;
}

ParamResult ParamRegistry::SetTextParam(int index, std::string_view text) {
  std::string* slot = nullptr;
  const ParamResult result = GetTextParamSlot(index, slot);
  if (slot != nullptr) *slot = text;
  return result;
}

ParamResult ParamRegistry::SetParamFromText(GlobalSystem& system, int index, std::string_view text) {
  if (!Contains(index)) return ParamResult::invalidIndex;
  const ParamTypeClass typeClass = ClassOf(entries_[index].type);
  if (typeClass == ParamTypeClass::text) return SetTextParam(index, ExpandGlobalParamText(system, text));
  if (typeClass == ParamTypeClass::integer) {
    const auto value = EvaluateIntegerExpression(system, text);
    return value ? SetIntParam(index, *value) : ParamResult::cannotEvaluate;
  }
  const auto value = EvaluateGlobalParamExpression(system, text);
  return value ? SetRealParam(index, *value) : ParamResult::cannotEvaluate;
}

ParamResult ParamRegistry::MarkParamSet(int index) {
  if (!Contains(index)) return ParamResult::invalidIndex;
  Entry& entry = entries_[index];
  entry.setByHost = true;
  if (ClassOf(entry.type) == ParamTypeClass::real) entry.givenValue = RealSlot(entry);
  return ParamResult::ok;
}

void ParamRegistry::ResetReadStates() {
  for (Entry& entry : entries_) entry.setByHost = false;
}

ParamResult ParamRegistry::GetParamTypeClass(int index, ParamTypeClass& typeClass) const {
  if (!Contains(index)) return ParamResult::invalidIndex;
  typeClass = ClassOf(entries_[index].type);
  return ParamResult::ok;
}

ParamResult ParamRegistry::FindParamFromVariable(int variableIndex, int& index, ParamRole& role) const {
  const auto found = std::ranges::find(entries_, variableIndex, &Entry::variableIndex);
  if (found == entries_.end()) {
    index = -1;
    return ParamResult::invalidIndex;
  }
  index = static_cast<int>(found - entries_.begin());
  role = RoleOf(found->type);
  return ParamResult::ok;
}

ParamResult ParamRegistry::FillEntry(GlobalSystem& system, int index, std::string_view text, std::string& message) {
  Entry& entry = entries_[index];
  if (entry.setByHost) {
    RestoreHostValue(entry);
    return ParamResult::ok;
  }
  const ParamResult result = SetParamFromText(system, index, text);
  if (result != ParamResult::ok) message = "Check parameters of " + instanceNames_[entry.instanceIndex] + ".\n";
  return result;
}

ParamResult ParamRegistry::FillParamsFromStrings(GlobalSystem& system, std::span<const std::string_view> valueTexts,
                                                 std::string& message) {
  if (valueTexts.size() < entries_.size()) return ParamResult::cannotRead;
  for (int index = 0; index < size(); ++index) {
    const ParamResult result = FillEntry(system, index, DecodeHiddenValue(valueTexts[index]), message);
    if (result != ParamResult::ok) return result;
  }
  return ParamResult::ok;
}

ParamResult ParamRegistry::ReadParamsFromFile(GlobalSystem& system, const std::string& fileName, std::string& message) {
  const File file(fileName, "r");
  if (!file) return ParamResult::cannotOpen;
  for (int index = 0; index < size(); ++index) {
    const auto line = ReadParamValueLine(file.get());
    const ParamResult result = line ? FillEntry(system, index, *line, message) : ParamResult::cannotRead;
    if (result != ParamResult::ok) return result;
  }
  return ParamResult::ok;
}

std::string GetParamErrorMessage(ParamResult result, const RunFileNames& files) {
  const std::string& fileName = GetParamFileName(files);
  switch (result) {
    case ParamResult::ok:
      return "No error.";
    case ParamResult::cannotOpen:
      return "Unable to open " + fileName + ".";
    case ParamResult::cannotRead:
      return "Error occured while reading " + fileName + ".";
    case ParamResult::invalidIndex:
      return "Invalid parameter index.";
    case ParamResult::wrongType:
      return "Unexpected parameter type.";
    case ParamResult::cannotEvaluate:
      return "Failed to get parameter value from " + fileName + ".";
  }
  return "Unknown error";
}

}  // namespace qel
