// The writers of the two forms, inside the library. They take a matrix whose storage fits its dimensions, and tell
// whether the stream took everything; errno says why not.
#pragma once

#include <cstdio>
#include <ranges>
#include <span>
#include <string>

#include "corvath/support/matfile/binary_form.hpp"
#include "corvath/support/matfile/writer.hpp"

namespace corvath::mat4 {

bool Write(std::FILE* stream, const std::ranges::contiguous_range auto& items) {
  return items.empty() || std::fwrite(items.data(), sizeof(items[0]), items.size(), stream) == items.size();
}

bool PutBinaryMatrix(std::FILE* stream, const Mat4Matrix& matrix, Mat4Layout layout, char fill);
bool PutBinaryHeader(std::FILE* stream, std::int32_t type, std::int32_t mrows, std::int32_t ncols,
                     const std::string& name);

bool PutTextMatrix(std::FILE* stream, const Mat4Matrix& matrix, const Mat4Comments& comments);
bool PutTextRow(std::FILE* stream, std::span<const float> row);

}  // namespace corvath::mat4
