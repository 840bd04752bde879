/*
 * Decodes UTF-8 strictly, by a table, and converts between it and Latin-1. Each lead byte selects
 * a row that tells how many bytes follow, which bits of the lead count and what the second byte
 * may be. Utf8ToLatin1 goes through the decoded code points and gives up at a fault, whereas
 * Latin1ToUtf8 needs no table, since every byte has an encoding of one or two bytes.
 */
#include "fmu/common/utf8.hpp"

#include <algorithm>

namespace qel {
namespace {

// A byte after the first of its character is 10xxxxxx.
constexpr int payloadBits = 6;
constexpr unsigned payloadMask = 0x3F;
constexpr unsigned continuationMark = 0x80;
constexpr unsigned twoByteMark = 0xC0;

constexpr char32_t byteOrderMark = 0xFEFF;

struct ByteRange {
  unsigned char first;
  unsigned char last;

  constexpr bool Holds(unsigned char byte) const { return first <= byte && byte <= last; }
};

constexpr ByteRange continuation{0x80, 0xBF};

struct Sequence {
  ByteRange lead;
  unsigned leadMask;
  int continuations;
  // Only the second byte is ever narrowed; later ones may be anything in the continuation range.
  ByteRange second = continuation;
};

// The narrowed second bytes shut out overlong forms, surrogates and all beyond U+10FFFF.
constexpr Sequence sequences[] = {
    {{0x00, 0x7F}, 0x7F, 0},                // U+0000
    {{0xC2, 0xDF}, 0x1F, 1},                // U+0080
    {{0xE0, 0xE0}, 0x0F, 2, {0xA0, 0xBF}},  // U+0800
    {{0xE1, 0xEC}, 0x0F, 2},                // U+1000
    {{0xED, 0xED}, 0x0F, 2, {0x80, 0x9F}},  // U+D000
    {{0xEE, 0xEF}, 0x0F, 2},                // U+E000
    {{0xF0, 0xF0}, 0x07, 3, {0x90, 0xBF}},  // U+10000
    {{0xF1, 0xF3}, 0x07, 3},                // U+40000
    {{0xF4, 0xF4}, 0x07, 3, {0x80, 0x8F}},  // U+100000
};

// Appends the character at the offset and moves past it; after a fault the offset is where decoding stopped.
Utf8Status DecodeCharacter(std::string_view text, std::size_t& offset, std::u32string& codePoints) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  const auto* sequence = std::ranges::find_if(sequences, [&](const Sequence& row) { return row.lead.Holds(lead); });
  // No row holds 0x80 to 0xC1 or 0xF5 to 0xFF, so a stray continuation byte ends up here with the
  // offset still on it.
  if (sequence == std::end(sequences)) return Utf8Status::invalidByte;

  char32_t codePoint = lead & sequence->leadMask;
  for (int i = 0; i < sequence->continuations; ++i) {
    if (++offset == text.size()) return Utf8Status::cutOff;
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (!(i == 0 ? sequence->second : continuation).Holds(byte)) return Utf8Status::invalidByte;
    // Each byte adds six bits. For E2 82 AC the lead leaves 0x2, the second byte makes it 0x82 and
    // the third 0x20AC, the euro sign.
    codePoint = codePoint << payloadBits | (byte & payloadMask);
  }
  ++offset;
  codePoints += codePoint;
  return Utf8Status::wellFormed;
}

}  // namespace

CodePointBuffer Utf8ToCodePoints(std::string_view text) {
  CodePointBuffer buffer;
  // A character takes at least one byte, so the byte count is enough room for all code points.
  buffer.codePoints.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    buffer.status = DecodeCharacter(text, offset, buffer.codePoints);
    if (buffer.status == Utf8Status::invalidByte) buffer.errorOffset = offset;
    if (buffer.status != Utf8Status::wellFormed) return buffer;
  }
  // Only text that decoded to its end gets here; after a fault the mark stays in the buffer.
  if (buffer.codePoints.starts_with(byteOrderMark)) buffer.codePoints.erase(0, 1);
  return buffer;
}

std::optional<std::string> Utf8ToLatin1(std::string_view text) {
  const CodePointBuffer buffer = Utf8ToCodePoints(text);
  if (buffer.status != Utf8Status::wellFormed) return std::nullopt;
  std::string latin1;
  for (const char32_t codePoint : buffer.codePoints) latin1 += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
  return latin1;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  // The unsigned type matters: where char is signed, bytes from 0x80 on would be negative and pass
  // for ASCII.
  for (const unsigned char byte : text) {
    if (byte < continuationMark) {
      utf8 += static_cast<char>(byte);
    } else {
      // The top two bits go into the lead byte and the low six into the next, so E9 becomes C3 A9.
      utf8 += static_cast<char>(twoByteMark | byte >> payloadBits);
      utf8 += static_cast<char>(continuationMark | (byte & payloadMask));
    }
  }
  return utf8;
}

}  // namespace qel
