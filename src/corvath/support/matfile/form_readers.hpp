// The readers of the two forms, inside the library. A header reader fills file.matrix, and refuses another name than a
// required one. A data reader fills a matrix that has the header's dimensions and the type to deliver.
#pragma once

#include <string>

#include "corvath/support/matfile/reader.hpp"

namespace corvath {

int mat4GetBinaryHeader(Mat4ReadFile& file, const std::string& requiredName);
int mat4GetBinaryData(const Mat4ReadFile& file, Mat4Matrix& matrix, bool trimBlanks);

int mat4GetTextHeader(Mat4ReadFile& file, const std::string& requiredName);
int mat4GetTextData(const Mat4ReadFile& file, Mat4Matrix& matrix);

namespace mat4 {

// Why the last read came up short.
const char* ShortReadReason(const Mat4ReadFile& file);

int FailHeader(int code, const Mat4ReadFile& file, const char* reason);
int FailNumericData(const Mat4ReadFile& file);
int FailCharData(const Mat4ReadFile& file);

}  // namespace mat4
}  // namespace corvath
