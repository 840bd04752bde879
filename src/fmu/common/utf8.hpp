// Text at the boundary: the master speaks UTF-8, and the runtime keeps Latin-1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel {

enum class Utf8Status { wellFormed, invalidByte, cutOff };

struct CodePointBuffer {
  std::u32string codePoints;  // those before the fault, if there is one
  Utf8Status status = Utf8Status::wellFormed;
  std::size_t errorOffset = 0;  // of an invalid byte
};

// Accepts what is well formed in the sense of RFC 3629, and drops its leading byte-order mark.
CodePointBuffer Utf8ToCodePoints(std::string_view text);

// Nothing unless the text is well formed. Each character that Latin-1 lacks becomes "?".
std::optional<std::string> Utf8ToLatin1(std::string_view text);

std::string Latin1ToUtf8(std::string_view text);

}  // namespace qel
