#include "runtime/core/global_param_records.hpp"

namespace qel {
namespace {

bool IsReal(const GlobalParamRecord& record) { return record.type == GlobalParamType::real; }
bool IsInteger(const GlobalParamRecord& record) { return record.type == GlobalParamType::integer; }
bool IsNumber(const GlobalParamRecord& record) { return IsReal(record) || IsInteger(record); }

std::optional<GlobalParamRecord> CreateRecord(GlobalParamType type, GlobalParamRecord record) {
  if (record.name.empty()) return std::nullopt;
  record.type = type;
  if (!IsReal(record)) record.unit.clear();
  if (!IsInteger(record)) record.enumStrings.clear();
  if (!IsNumber(record)) record.minValue = record.maxValue = "";
  return record;
}

template <class Field>
std::optional<Field> GetIf(bool applies, const Field& field) {
  return applies ? std::optional(field) : std::nullopt;
}

bool SetIf(bool applies, std::string& field, std::string_view text) {
  if (applies) field = text;
  return applies;
}

// In UTF-8 the upper half of Latin-1 takes two bytes: one of these two, then a continuation byte.
constexpr unsigned char lowLead = 0xC2;   // for 0x80 to 0xBF, which follow as they are
constexpr unsigned char highLead = 0xC3;  // for 0xC0 to 0xFF, which follow less highOffset
constexpr unsigned char highOffset = 0x40;

}  // namespace

std::optional<GlobalParamRecord> GPCreateRealRecord(GlobalParamRecord fields) {
  return CreateRecord(GlobalParamType::real, std::move(fields));
}

std::optional<GlobalParamRecord> GPCreateIntegerRecord(GlobalParamRecord fields) {
  return CreateRecord(GlobalParamType::integer, std::move(fields));
}

std::optional<GlobalParamRecord> GPCreateTextRecord(GlobalParamRecord fields) {
  return CreateRecord(GlobalParamType::text, std::move(fields));
}

std::optional<std::string> GPGetUnit(const GlobalParamRecord& record) { return GetIf(IsReal(record), record.unit); }

std::optional<std::string> GPGetMinValue(const GlobalParamRecord& record) {
  return GetIf(IsNumber(record), record.minValue);
}

std::optional<std::string> GPGetMaxValue(const GlobalParamRecord& record) {
  return GetIf(IsNumber(record), record.maxValue);
}

std::optional<std::vector<std::string>> GPGetEnumStrings(const GlobalParamRecord& record) {
  return GetIf(GPIsEnumeration(record), record.enumStrings);
}

bool GPSetUnit(GlobalParamRecord& record, std::string_view unit) { return SetIf(IsReal(record), record.unit, unit); }

bool GPSetMinValue(GlobalParamRecord& record, std::string_view limit) {
  return SetIf(IsNumber(record), record.minValue, limit);
}

bool GPSetMaxValue(GlobalParamRecord& record, std::string_view limit) {
  return SetIf(IsNumber(record), record.maxValue, limit);
}

bool GPSetEnumStrings(GlobalParamRecord& record, std::span<const std::string> strings) {
  if (IsInteger(record)) record.enumStrings = std::vector(strings.begin(), strings.end());
  return IsInteger(record);
}

bool GPIsEnumeration(const GlobalParamRecord& record) { return IsInteger(record) && !record.enumStrings.empty(); }

bool GPIsExtended(const GlobalParamRecord& record) {
  return record.name.find("zz__HIDDEN") != std::string::npos ||
         (!record.dataPath.empty() && record.dataPath != record.name) ||
         (!record.scopeId.empty() && record.scopeId != "0");
}

bool GPListRemoveByName(GlobalParamRecordList& list, std::string_view name) {
  return std::erase_if(list, [name = std::string(name)](const auto& record) { return record.name == name; }) > 0;
}

std::string GPStringFromUtf8(std::string_view utf8) {
  std::string latin1;
  unsigned char previous = 0;
  for (const unsigned char byte : utf8) {
    if (byte < 0x80) {
      latin1 += static_cast<char>(byte);
    } else if (byte < 0xC0) {
      if (previous == lowLead) latin1 += static_cast<char>(byte);
      if (previous == highLead) latin1 += static_cast<char>(byte + highOffset);
    } else if (byte != lowLead && byte != highLead) {
      latin1 += '?';
    }
    previous = byte;
  }
  return latin1;
}

std::string GPStringToUtf8(std::string_view latin1) {
  std::string utf8;
  for (const unsigned char byte : latin1) {
    if (byte < 0x80) {
      utf8 += static_cast<char>(byte);
    } else if (byte >= 0xC0) {
      utf8 += {static_cast<char>(highLead), static_cast<char>(byte - highOffset)};
    } else if (byte >= 0xA0) {
      utf8 += {static_cast<char>(lowLead), static_cast<char>(byte)};
    }
  }
  return utf8;
}

}  // namespace qel
