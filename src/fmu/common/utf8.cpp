#include "fmu/common/utf8.hpp"

#include <bit>

namespace qel {
namespace {

// A byte after the first of its character is 10xxxxxx.
constexpr int payloadBits = 6;
constexpr unsigned payloadMask = 0x3F;
constexpr unsigned continuationMark = 0x80;
constexpr unsigned twoByteMark = 0xC0;

constexpr char32_t byteOrderMark = 0xFEFF;

bool IsScalarValue(char32_t codePoint) { return codePoint < 0xD800 || (codePoint > 0xDFFF && codePoint <= 0x10FFFF); }

// Removes the first character from a text that is not empty.
std::optional<char32_t> TakeCodePoint(std::string_view& text) {
  // By length of the sequence; anything smaller has a shorter form and must use it.
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};

  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = std::countl_one(lead);
  if (length == 0) {
    text.remove_prefix(1);
    return lead;
  }
  if (length == 1 || length >= std::size(smallest) || length > text.size()) return std::nullopt;

  char32_t codePoint = lead & (0x7F >> length);
  for (const unsigned char byte : text.substr(1, length - 1)) {
    if ((byte & ~payloadMask) != continuationMark) return std::nullopt;
    codePoint = codePoint << payloadBits | (byte & payloadMask);
  }
  if (codePoint < smallest[length] || !IsScalarValue(codePoint)) return std::nullopt;
  text.remove_prefix(length);
  return codePoint;
}

}  // namespace

std::optional<std::u32string> Utf8ToCodePoints(std::string_view text) {
  std::u32string codePoints;
  codePoints.reserve(text.size());
  while (!text.empty()) {
    const auto codePoint = TakeCodePoint(text);
    if (!codePoint) return std::nullopt;
    codePoints += *codePoint;
  }
  if (codePoints.starts_with(byteOrderMark)) codePoints.erase(0, 1);
  return codePoints;
}

std::optional<std::string> Utf8ToLatin1(std::string_view text) {
  const auto codePoints = Utf8ToCodePoints(text);
  if (!codePoints) return std::nullopt;
  std::string latin1;
  for (const char32_t codePoint : *codePoints) latin1 += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
  return latin1;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  for (const unsigned char byte : text) {
    if (byte < continuationMark) {
      utf8 += static_cast<char>(byte);
    } else {
      utf8 += static_cast<char>(twoByteMark | byte >> payloadBits);
      utf8 += static_cast<char>(continuationMark | (byte & payloadMask));
    }
  }
  return utf8;
}

}  // namespace qel
