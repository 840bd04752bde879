#include "corvath/support/functions/string_scanning.hpp"

#include <utility>

#include "corvath/support/runtime/storage.hpp"
#include "corvath/support/text/characters.hpp"
#include "corvath/support/text/scan.hpp"

namespace corvath {
namespace {

constexpr std::size_t longestNumber = 99;

// Outside the string there is nothing but terminators.
char At(std::string_view string, int position) {
  return position >= 1 && position <= std::ssize(string) ? string[position - 1] : '\0';
}

// Grows from the first character that is not white space.
class Token {
 public:
  Token(std::string_view string, int startIndex)
      : string_(string), first_(skipWhiteSpace(string, startIndex)), nextIndex_(first_) {}

  char next() const { return At(string_, nextIndex_); }
  int nextIndex() const { return nextIndex_; }
  std::string_view text() const { return nextIndex_ > first_ ? string_.substr(first_ - 1, nextIndex_ - first_) : ""; }

  void Take() { ++nextIndex_; }

  bool TakeOneOf(std::string_view characters) {
    const bool found = characters.find(next()) != characters.npos;
    if (found) Take();
    return found;
  }

  bool TakeDigits() {
    const int count = countDigitRun(string_, nextIndex_);
    nextIndex_ += count;
    return count > 0;
  }

 private:
  std::string_view string_;
  int first_;
  int nextIndex_;
};

template <class Value>
void Unpack(const ScanRecord<Value>& record, int& nextIndex, Value& value) {
  nextIndex = record.nextIndex;
  value = record.value;
}

}  // namespace

int skipWhiteSpace(std::string_view string, int startIndex) {
  int position = startIndex;
  while (isspaceC(At(string, position))) ++position;
  return position;
}

int countDigitRun(std::string_view string, int position) {
  int count = 0;
  while (isdigitC(At(string, position + count))) ++count;
  return count;
}

StringScanRecord scanIdentifierRecord(std::string_view string, int startIndex) {
  Token token(string, startIndex);
  if (!isalphaC(token.next())) return {startIndex, ModelicaAllocateString(0)};
  while (isalnumC(token.next()) || token.next() == '_') token.Take();
  return {token.nextIndex(), NewSimpleString(token.text())};
}

IntegerScanRecord scanIntegerRecord(std::string_view string, int startIndex, int unsignedNumber) {
  const IntegerScanRecord none = {startIndex, 0};
  Token token(string, startIndex);
  const bool hasSign = token.TakeOneOf("+-");
  if (unsignedNumber != 0 && (unsignedNumber != 1 || hasSign)) return none;
  if (!token.TakeDigits() || token.text().size() > longestNumber || token.TakeOneOf(".eE")) return none;

  std::int64_t value = 0;
  if (sscanfC1(token.text(), "%d", &value) != 1 || !std::in_range<int>(value)) return none;
  return {token.nextIndex(), static_cast<int>(value)};
}

RealScanRecord scanRealRecord(std::string_view string, int startIndex, int unsignedNumber) {
  const RealScanRecord none = {startIndex, 0};
  Token token(string, startIndex);
  if (token.TakeOneOf("+-") && unsignedNumber == 1) return none;
  token.TakeDigits();
  if (token.TakeOneOf(".")) token.TakeDigits();
  if (token.TakeOneOf("eE")) {
    token.TakeOneOf("+-");
    if (!token.TakeDigits()) return none;
  }

  double value = 0;
  if (token.text().size() > longestNumber || sscanfDoubleC(token.text(), value) != 1) return none;
  return {token.nextIndex(), value};
}

StringScanRecord scanStringRecord(std::string_view string, int startIndex) {
  Token token(string, startIndex);
  if (token.TakeOneOf("\"")) {
    while (token.next() != '\0' && (token.next() != '"' || token.text().ends_with('\\'))) token.Take();
    const std::string_view contents = token.text().substr(1);
    if (token.TakeOneOf("\"") && !contents.empty()) return {token.nextIndex(), NewSimpleString(contents)};
  }
  return {startIndex, ModelicaAllocateString(0)};
}

void scanIdentifier(std::string_view string, int startIndex, int& nextIndex, const char*& identifier) {
  Unpack(scanIdentifierRecord(string, startIndex), nextIndex, identifier);
}

void scanInteger(std::string_view string, int startIndex, int unsignedNumber, int& nextIndex, int& value) {
  Unpack(scanIntegerRecord(string, startIndex, unsignedNumber), nextIndex, value);
}

void scanReal(std::string_view string, int startIndex, int unsignedNumber, int& nextIndex, double& value) {
  Unpack(scanRealRecord(string, startIndex, unsignedNumber), nextIndex, value);
}

void scanString(std::string_view string, int startIndex, int& nextIndex, const char*& contents) {
  Unpack(scanStringRecord(string, startIndex), nextIndex, contents);
}

std::uint32_t hashString(std::string_view string) {
  std::uint32_t hash = 0xAAAAAAAA;
  for (std::size_t i = 0; i < string.size(); ++i) {
    const std::uint32_t byte = static_cast<unsigned char>(string[i]);
    hash ^= i % 2 == 0 ? (hash << 7) ^ (byte * (hash >> 3)) : ~((hash << 11) + (byte ^ (hash >> 5)));
  }
  return hash;
}

}  // namespace corvath
