// Text on its way between a master and the runtime. The C library's converter is the second opinion on UTF-8.
#include "fmu/common/utf8.hpp"

#include <iconv.h>

#include <algorithm>

#include "fmu/common/logger_bridge.hpp"
#include "tests/fuzz/harness.hpp"

namespace {

std::optional<std::u32string> DecodeWithIconv(std::string text) {
  // Opened on the first call and kept for all later ones.
  static const iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  // A code point takes at least one byte of UTF-8, so one element for each byte is room enough.
  std::u32string codePoints(text.size(), 0);
  char *from = text.data(), *to = reinterpret_cast<char*>(codePoints.data());
  std::size_t unread = text.size(), room = text.size() * sizeof(char32_t);
  iconv(converter, &from, &unread, &to, &room);
  // The result of iconv is not looked at: a malformed or cut-off sequence shows as bytes left
  // unread.
  if (unread != 0) return std::nullopt;
  // For the two bytes of one é, room starts at 8 and ends at 4, so the size becomes 2 - 1 = 1.
  codePoints.resize(text.size() - room / sizeof(char32_t));
  if (codePoints.starts_with(U'\uFEFF')) codePoints.erase(0, 1);
  return codePoints;
}

}  // namespace

void fuzz::FuzzOne(std::string_view input) {
  const qel::CodePointBuffer decoded = qel::Utf8ToCodePoints(input);
  const bool wellFormed = decoded.status == qel::Utf8Status::wellFormed;
  Require(DecodeWithIconv(std::string(input)) == (wellFormed ? std::optional(decoded.codePoints) : std::nullopt),
          "the decoders agree");
  // Any byte is a Latin-1 character, so this holds for input that is not UTF-8 too.
  Require(qel::Utf8ToLatin1(qel::Latin1ToUtf8(input)) == input, "Latin-1 comes back as it went");

  const std::size_t limit = input.size();
  const std::string escaped = qel::EscapeHashes(input, limit);
  Require(escaped.size() <= limit && std::ranges::count(escaped, '%') % 2 == 0, "no conversion is left for a logger");
}
