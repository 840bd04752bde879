/*
 * Checks that values written to matrix files read back unchanged, which bytes they occupy, how
 * appending treats the rest of a file, and what failures report. Expected contents are assembled
 * byte by byte with Binary and compared with whole files in a scratch directory. Reads and
 * writeVariables fail by throwing, seen through ErrorOf, while writeRealMatrix returns false.
 */
#include "corvath/support/functions/array_files.hpp"

#include <filesystem>
#include <functional>

#include "tests/corvath/support/array_values.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"
#include "tests/support/fifo_writer.hpp"
#include "tests/support/file_size_limit.hpp"
#include "tests/support/scratch.hpp"

namespace corvath {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ArrayFiles : public InEvaluation {
 protected:
  // Copying into strings makes the comparison go by text instead of by address.
  static std::vector<std::string> Texts(StringArray a) { return {a.data.begin(), a.data.end()}; }

  // A matrix in the binary form.
  template <class T>
  static std::string Binary(int type, int rows, int columns, bool complex, const std::string& name, List<T> values) {
    // Five ints in the machine's own byte order precede the name; the last is the name's length
    // including its closing zero byte.
    const int header[] = {type, rows, columns, complex, static_cast<int>(name.size()) + 1};
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + name + '\0' +
           std::string(reinterpret_cast<const char*>(values.data()), values.size_bytes());
  }

  const test::ScratchDirectory directory;
  // The directory is declared first because members are initialised in that order and this path
  // needs it.
  const std::string file = directory.Path("data.mat");
  const RealArray matrix = Reals({2, 3}, {1, 2, 3, 4, 5, 6});
  // The file stores elements by columns, so rows (1 2 3) and (4 5 6) become 1 4 2 5 3 6.
  const std::string matrixOnFile = Binary<double>(0, 2, 3, false, "m", {1, 4, 2, 5, 3, 6});
};

TEST_F(ArrayFiles, VariablesComeBackAsTheyWereWritten) {
  writeVariables(file, {{"m", matrix},
                        {"n", 5},
                        {"x", 2.5},
                        {"v", Integers({3}, {7, 8, 9})},
                        {"s", "blank "},
                        {"t", VectorFromScalars<const char*>({"a", "bcd"})}});
  EXPECT_THAT(test::ReadFile(file), testing::StartsWith(matrixOnFile));
  EXPECT_TRUE(Holds(readRealMatrix(file, "m", 2, 3), {2, 3}, {1, 2, 3, 4, 5, 6}));
  // A vector of three is stored as a matrix of three rows and one column.
  EXPECT_TRUE(Holds(readMatrixSize(file, "v"), {2}, {3, 1}));
  EXPECT_TRUE(Holds(readRealArray(file, "v", 1), {3}, {7, 8, 9}));
  EXPECT_EQ(readIntegerScalar(file, "n"), 5);
  EXPECT_EQ(readRealScalar(file, "x"), 2.5);
  EXPECT_THAT(Texts(readStringArray(file, "t", 1)), ElementsAre("a", "bcd"));
  // The list alternates names and types, and text matrices are listed as Unknown.
  EXPECT_THAT(Texts(readMatrixList(file)),
              ElementsAre("m", "Real", "n", "Integer", "x", "Real", "v", "Integer", "s", "Unknown", "t", "Unknown"));

  const char* const text = readStringScalar(file, "s");
  // The string has to survive the release of function storage, and reading it again must return
  // the same address, not a second copy.
  resetFunctionStack();
  EXPECT_STREQ(text, "blank ");
  EXPECT_EQ(readStringScalar(file, "s"), text);
}

TEST_F(ArrayFiles, AppendingKeepsEveryOtherMatrixByteForByte) {
  // The complex element has two values, real and imaginary, and the text contains a zero byte;
  // code that miscounts either would shift everything after it.
  std::string others =
      Binary<double>(0, 1, 1, true, "complex", {1, 2}) + Binary<char>(51, 1, 3, false, "text", {'a', 0, 'b'});
  for (int i = 0; i < 23; ++i) others += Binary<float>(10, 1, 1, false, "f" + std::to_string(i), {1.5F});
  // The old m stands first. After the append it is gone, the others close up in their order, and
  // the new m comes last.
  directory.Write("data.mat", Binary<double>(0, 1, 1, false, "m", {0}) + others);
  ASSERT_TRUE(writeRealMatrix(file, "m", matrix, true));
  EXPECT_EQ(test::ReadFile(file), others + matrixOnFile);
  EXPECT_EQ(readRealScalar(file, "f22"), 1.5);

  ASSERT_TRUE(writeRealMatrix(file, "m", matrix, false));
  EXPECT_EQ(test::ReadFile(file), matrixOnFile);
}

TEST_F(ArrayFiles, AppendingCreatesOrConvertsAFileButLeavesADamagedOne) {
  ASSERT_TRUE(writeRealMatrix(file, "m", matrix, true));
  EXPECT_EQ(test::ReadFile(file), matrixOnFile);

  // A file in text form is rewritten as binary, with the new matrix added behind the converted
  // one.
  directory.Write("data.mat", "#1\ndouble t(1,2)\n7 8\n");
  ASSERT_TRUE(writeRealMatrix(file, "m", matrix, true));
  EXPECT_EQ(test::ReadFile(file), Binary<double>(0, 1, 2, false, "t", {7, 8}) + matrixOnFile);

  // The damage is extra bytes at the end, a matrix cut off within its values (40 of 70 bytes), and
  // text that is no matrix at all. Each must stay exactly as it was.
  for (const std::string& damaged : {matrixOnFile + "xyz", matrixOnFile.substr(0, 40), std::string("# not a matrix")}) {
    directory.Write("data.mat", damaged);
    EXPECT_FALSE(writeRealMatrix(file, "new", matrix, true));
    EXPECT_EQ(test::ReadFile(file), damaged);
  }
}

TEST_F(ArrayFiles, AppendingReplacesTheFileOnlyWhenAllIsWritten) {
  namespace fs = std::filesystem;
  directory.Write("data.mat", matrixOnFile);
  // Occupies a name beside the target; the count at the end shows that this file, the data file
  // and the link are all that remain.
  directory.Write("data.mat.new0", "left behind");
  fs::permissions(file, fs::perms::owner_all);
  const std::string link = directory.Path("link.mat");
  fs::create_symlink(file, link);

  // Half the size of the present file, so the longer new contents cannot be completed. The
  // optional lets the limit be lifted before anything else is checked.
  std::optional<test::FileSizeLimit> limit(matrixOnFile.size() / 2);
  const bool written = writeRealMatrix(link, "new", matrix, true);
  limit.reset();
  EXPECT_FALSE(written);
  EXPECT_EQ(test::ReadFile(file), matrixOnFile);

  EXPECT_TRUE(writeRealMatrix(link, "new", matrix, true));
  // The write went through the link but is read from the file itself, so the target was updated
  // and not just the link replaced.
  EXPECT_THAT(Texts(readMatrixList(file)), ElementsAre("m", "Real", "new", "Real"));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_all);
  EXPECT_EQ(std::ranges::distance(fs::directory_iterator(directory.path())), 3);
}

TEST_F(ArrayFiles, Failures) {
  const std::string missing = directory.Path("no/such.mat");
  const std::string fifo = directory.MakeFifo("fifo.mat");
  // Opening a FIFO for reading normally waits for a writer, so one is provided for the case that
  // expects a refusal.
  const test::FifoWriter writer(fifo);
  writeVariables(file, {{"m", matrix}, {"s", "text"}});
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] {
         writeVariables(file, {{"t", ArrayFill(MatrixAlloc<const char*>(2, 2), "a")}});
       },
       "String scalars and vectors"},
      {[&] { writeVariables(missing, {}); }, "failed to open output file"},
      {[&] {
         // This device opens normally and fails on writing, which reaches the error after the file
         // is open.
         writeVariables("/dev/full", {{"x", 1}});
       },
       "Write of matrix must succeed"},
      {[&] { readRealMatrix(file, "m", 3, 2); }, "Matrix dimension incorrect"},
      {[&] { readRealArray(file, "s", 2); }, "No string matrices allowed"},
      {[&] { readRealArray(file, "absent", 2); }, "End-Of-File reached."},
      {[&] { readMatrixList(missing); }, "Not possible to open file"},
      {[&] { readMatrixList(fifo); }, "Not possible to open file \"" + fifo + "\": Not a regular file\n"},
      {[&] { readMatrixList("/dev/null"); }, "Not possible to open file \"/dev/null\": Not a regular file\n"},
      {[&] { readIntegerArray(file, "m", 2); }, "Integer matrix required"},
      {[&] { readIntegerArray(file, "absent", 2); }, "Read of matrix failed"},
      {[&] { readStringArray(missing, "s", 1); }, "Read of matrix failed"},
  };
  for (const auto& [action, message] : cases) EXPECT_THAT(ErrorOf(action), HasSubstr(message));
  // The same failures must come back as false, whether appending or not.
  for (const char* name : {"/dev/full", "", missing.c_str()}) {
    for (const bool append : {false, true}) EXPECT_FALSE(writeRealMatrix(name, "m", matrix, append)) << name;
  }
}

}  // namespace
}  // namespace corvath
