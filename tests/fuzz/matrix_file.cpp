// Matrix files of both forms: as trajectories, matrix by matrix, and as the arrays of model code.
#include <optional>
#include <vector>

#include "corvath/support/functions/array_files.hpp"
#include "corvath/support/matfile/reader.hpp"
#include "corvath/support/matfile/writer.hpp"
#include "tests/fuzz/harness.hpp"

namespace {

using namespace corvath;

// The code that ended the reading, and what was read before.
struct Contents {
  int code = 0;
  std::vector<Mat4Matrix> matrices;
};

// Reads until a call returns something other than ok and hands that code back with the matrices so
// far. The code noMatrix therefore means a regular end, while a file that cannot be opened gives
// unreadable and no matrices.
Contents Read(const std::string& path, std::string_view className, Mat4Type type = Mat4Type::voidMatrix) {
  Contents contents;
  Mat4ReadFile file;
  if (mat4GetOpen(path, className, std::nullopt, file) != mat4::ok) return {mat4::unreadable};
  for (;;) {
    Mat4Matrix matrix = mat4InitMatrix(type);
    if ((contents.code = mat4GetNextMatrix(file, matrix)) != mat4::ok) return contents;
    // A million empty rows are legal, and only slow the search down.
    if (matrix.nrow > 1000) return {mat4::unreadable};
    contents.matrices.push_back(std::move(matrix));
  }
}

// Takes the matrices by value, because they are renamed here and the caller writes the same ones
// again in the other format.
void CheckRewriting(std::vector<Mat4Matrix> matrices, Mat4Format format) {
  const std::string path = fuzz::AsFile("", "rewritten");
  Mat4File file;
  mat4PutOpen(path, format, Mat4Layout::binTrans, {"Copy"}, file);
  for (Mat4Matrix& matrix : matrices) {
    // One plain name for all keeps odd names in the input from deciding whether a matrix can be
    // written.
    matrix.name = "A";
    fuzz::Require(mat4PutMatrixPlain(file, matrix) == mat4::ok, "what was read can be written");
  }
  // The file must be closed before it is read again, or buffered data might be missing from it.
  mat4PutClose(file);
  const Contents copy = Read(path, "Copy");
  fuzz::Require(copy.code == mat4::noMatrix && copy.matrices.size() == matrices.size(), "what was written can be read");
}

void CheckAppending(const std::string& path, std::string_view bytes) {
  double value = 2.5;
  if (writeRealMatrix(path, "added", ArrayWrap<double>({&value, 1}, {1, 1}), true)) {
    fuzz::Require(readRealScalar(path, "added") == value, "an appended matrix is found");
  } else {
    // A refusal must come before the first change to the file, so its bytes are compared with the
    // input.
    fuzz::Require(test::ReadFile(path) == bytes, "a refused append leaves the file");
  }
}

void ReadArrays(const std::string& path, const std::string& name) {
  const auto attempt = [](auto read) {
    try {
      read();
    } catch (const RuntimeError&) {
      // The exception skips the normal exits of the model functions, so their stack is cleared
      // before the next attempt.
      resetFunctionStack();
    }
  };
  attempt([&] { readMatrixList(path); });
  attempt([&] { readRealArray(path, name, 1); });
  attempt([&] { readIntegerArray(path, name, 2); });
  attempt([&] { readStringArray(path, name, 1); });
}

}  // namespace

void fuzz::FuzzOne(std::string_view input) {
  resetFunctionStack();
  const std::string path = AsFile(input);
  // The input's length selects the requested element type, with the remainder keeping it within
  // the variant's alternatives.
  const auto requested = static_cast<Mat4Type>(input.size() % std::variant_size_v<Mat4Data>);
  for (const char* className : {"NoClass", "Atrajectory"}) {
    const Contents contents = Read(path, className, requested);
    if (contents.matrices.empty()) continue;
    for (const Mat4Format format : {Mat4Format::text, Mat4Format::binary}) CheckRewriting(contents.matrices, format);
    ReadArrays(path, contents.matrices.back().name);
  }
  // Comes last, because a successful append changes the file that the readers above use.
  CheckAppending(path, input);
}
