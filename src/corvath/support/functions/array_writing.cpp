// Writing arrays to matrix files.
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "corvath/support/arrays/shape.hpp"
#include "corvath/support/functions/array_files.hpp"
#include "corvath/support/matfile/reader.hpp"
#include "corvath/support/matfile/writer.hpp"
#include "platform/staged_file.hpp"

namespace corvath {
namespace {

// A binary matrix is carried over as its bytes, as reading drops imaginary parts and whatever follows a NUL in a text.
using Bytes = std::vector<char>;
using Entry = std::variant<Mat4Matrix, Bytes>;
using Entries = std::vector<Entry>;

// Brings an array into the column order of the file: the rows 1 2 3 and 4 5 6 are stored as 1 4 2
// 5 3 6. AsMatrix gives a vector of n the sizes n by 1, and a scalar 1 by 1.
template <class T>
Mat4Matrix ToMatrix(std::string_view name, Array<T> array) {
  runtimeAssert(array.ndims() <= 2, "ndims>=0 && ndims<=2",
                "Current version can only write scalars, vectors and matrices");
  const ScratchStorage scratch;
  const Array<T> matrix = AsMatrix(array);
  const std::span<T> columns = ArrayColumnMajor(matrix).data;
  constexpr bool text = std::same_as<T, const char*>;
  // A text fills a whole row of the character matrix, which leaves no place for a second column of
  // texts.
  runtimeAssert(!text || matrix.dims[1] == 1, "size(a,2)==1",
                "Current version can only write String scalars and vectors");
  using Stored = std::conditional_t<text, std::string, T>;
  // The elements are copied, and texts become strings, so the matrix does not depend on the array
  // or on the reordered copy.
  return {std::string(name), matrix.dims[0], matrix.dims[1], std::vector<Stored>(columns.begin(), columns.end())};
}

template <class T>
Mat4Matrix ToMatrix(std::string_view name, T scalar) {
  // An array without dimensions over the parameter itself, which lives long enough because the
  // other overload copies the element.
  return ToMatrix(name, Array<T>{{}, {&scalar, 1}});
}

// To the matrix library an empty name means standard output, which belongs to the host.
bool Create(const std::string& fileName, Mat4File& file) {
  return !fileName.empty() && mat4PutOpen(fileName, Mat4Format::binary, Mat4Layout::binNormal, {}, file) == mat4::ok;
}

// Short texts are padded with NUL, so that they come back as they were.
bool Put(Mat4File& file, const Entry& entry) {
  if (const auto* const bytes = std::get_if<Bytes>(&entry)) {
    // Carried bytes go into the same stream that the library writes to, so they keep their place
    // among the other matrices.
    return std::fwrite(bytes->data(), 1, bytes->size(), file.fp.get()) == bytes->size();
  }
  return mat4PutMatrixPad(file, std::get<Mat4Matrix>(entry), '\0') == mat4::ok;
}

bool WriteAndClose(Mat4File& file, const Entries& entries) {
  // Writing stops at the first entry that fails. The close counts as well, since buffered output
  // may fail only when it is flushed.
  return std::ranges::all_of(entries, [&file](const Entry& entry) { return Put(file, entry); }) &&
         mat4PutClose(file) == mat4::ok;
}

bool WriteFile(const std::string& fileName, const Entries& entries) {
  Mat4File file;
  return Create(fileName, file) && WriteAndClose(file, entries);
}

// A missing file and an empty one both count as having no content.
bool HasContent(const std::string& fileName) {
  struct stat status;
  return stat(fileName.c_str(), &status) == 0 && status.st_size > 0;
}

// What the stream has passed since that position.
std::optional<Bytes> BytesSince(std::FILE* stream, long start) {
  Bytes bytes(std::ftell(stream) - start);
  if (std::fseek(stream, start, SEEK_SET) != 0) return std::nullopt;
  if (std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return std::nullopt;
  return bytes;
}

// All that the file holds under other names, or nothing if some of it cannot be read.
std::optional<Entries> OtherMatrices(const std::string& fileName, std::string_view name) {
  Entries entries;
  // An empty list, unlike nullopt, lets Append go on and create the file.
  if (!HasContent(fileName)) return entries;
  Mat4ReadFile file;
  if (mat4GetOpen(fileName, "NoClass", std::nullopt, file) != mat4::ok) return std::nullopt;
  for (;;) {
    // Taken before the matrix is read, as reading moves the stream past it.
    const long start = std::ftell(file.fp.get());
    Mat4Matrix matrix;
    const int code = mat4GetNextMatrix(file, matrix);
    if (code == mat4::noMatrix) return entries;
    if (code != mat4::ok) return std::nullopt;
    // Skips every matrix of the name, not just the first.
    if (matrix.name == name) continue;
    // Bytes of a text file would not fit into the binary file being written, so these matrices are
    // written anew from their decoded values.
    if (file.format == Mat4Format::text) {
      entries.emplace_back(std::move(matrix));
    } else if (std::optional<Bytes> bytes = BytesSince(file.fp.get(), start)) {
      entries.emplace_back(std::move(*bytes));
    } else {
      return std::nullopt;
    }
  }
}

bool Append(const std::string& fileName, Mat4Matrix matrix) {
  // The name is used here, before the matrix is moved into the list. The new matrix comes last in
  // the file.
  std::optional<Entries> entries = OtherMatrices(fileName, matrix.name);
  if (!entries) return false;
  entries->emplace_back(std::move(matrix));

  platform::StagedFile replacement(fileName);
  const std::optional<std::string> path = replacement.Begin();
  // The order matters: Commit is reached only after the whole file has been written and closed at
  // the path from Begin.
  return path && WriteFile(*path, *entries) && replacement.Commit();
}

}  // namespace

bool writeRealMatrix(const std::string& fileName, std::string_view matrixName, RealArray matrix, bool append) {
  runtimeAssert(matrix.ndims() == 2, "mat.ndims==2", "Only writing of matrices");
  Mat4Matrix named = ToMatrix(matrixName, matrix);
  // Without appending, the file is written directly under its own name, with no staged copy.
  return append ? Append(fileName, std::move(named)) : WriteFile(fileName, {std::move(named)});
}

void writeVariables(const std::string& fileName, List<NamedVariable> variables) {
  // All values are converted before the file is created, so one that ToMatrix refuses, such as an
  // array of three dimensions, stops the call before the file is opened.
  Entries matrices;
  for (const NamedVariable& variable : variables) {
    matrices.push_back(std::visit([&](auto value) { return ToMatrix(variable.name, value); }, variable.value));
  }
  Mat4File file;
  runtimeAssert(Create(fileName, file), "false", "failed to open output file");
  runtimeAssert(WriteAndClose(file, matrices), "ret==0", "Write of matrix must succeed");
}

}  // namespace corvath
