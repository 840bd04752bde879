/*
 * Tests the matrix reader on three kinds of files: those made by the writer, byte strings put
 * together by hand, and valid files cut short. Bytes and Header build binary contents, SetBytes or
 * Write puts them on disk, and ReadFirst or ReadAll fetches matrices back. Each outcome is judged
 * by the return code, the text of mat4ErrorMessage and the matrix itself. A matrix passed in also
 * serves as the request, since its name, type and dimensions limit what is accepted.
 */
#include <sys/resource.h>

#include <cmath>
#include <set>
#include <tuple>

#include "tests/corvath/support/matfile/matrices.hpp"

namespace corvath {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

// Copies the values as they lie in memory, hence in the byte order of the machine that runs the
// test.
template <class Value>
std::string Bytes(const std::vector<Value>& values) {
  return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(Value)};
}

// The final 2 is the length of the name with its terminating zero; the s suffix keeps that zero,
// which a plain literal would lose on conversion.
std::string Header(int type, int mrows, int ncols, int imagf = 0) {
  return Bytes(Integers{type, mrows, ncols, imagf, 2}) + "A\0"s;
}

class Reading : public MatrixFiles {
 protected:
  int ReadFirst(Mat4Matrix& matrix, Mat4Type preferred = voidMatrix, bool trimBlanks = true) {
    Mat4ReadFile file;
    // Files from Write open with their class; hand-made ones have none, so the second attempt
    // opens them without asking for it.
    if (mat4GetOpen(path, "Test", "1.0", file) != 0) mat4GetOpen(path, "NoClass", std::nullopt, file);
    return mat4GetMatrix(file, matrix, preferred, trimBlanks);
  }
};

TEST_F(Reading, AnyNumbersOnFileArriveInTheRequestedType) {
  for (const auto& [format, layout] : {std::pair(text, binTrans), {binary, binNormal}, {binary, binTrans}}) {
    for (const Mat4Matrix& stored : {integers, floats, doubles}) {
      Write(format, layout, {stored});
      for (const Mat4Matrix& requested : {integers, floats, doubles, floatRows, doubleRows}) {
        Mat4Data expected = requested.data;
        // Floats on file stay floats when doubles are requested through the matrix, whereas
        // integers on file are converted.
        if (stored == floats && requested == doubles) expected = floats.data;
        if (stored == floats && requested == doubleRows) expected = floatRows.data;
        Mat4Matrix matrix = mat4InitMatrix(requested.type());
        EXPECT_EQ(ReadFirst(matrix), 0);
        EXPECT_EQ(matrix, (Mat4Matrix{stored.name, 2, 3, expected}));
      }
      Mat4Matrix matrix;
      ReadFirst(matrix, doubleMatrix);
      // Given as the preferred type, doubleMatrix does widen floats, but it leaves integers as
      // they are.
      EXPECT_EQ(matrix.data, stored == integers ? integers.data : doubles.data);
    }

    // Fractions are cut toward zero. NaN and values outside 32 bits, such as 2147483648, which is
    // one too large, become INT32_MIN.
    Write(format, layout, {{"A", 1, 5, Doubles{2.75, -2.75, NAN, 2147483648.0, -1e300}}});
    Mat4Matrix matrix = mat4InitMatrix(integerMatrix);
    ReadFirst(matrix);
    EXPECT_THAT(std::get<Integers>(matrix.data), ElementsAre(2, -2, INT32_MIN, INT32_MIN, INT32_MIN));
  }
}

TEST_F(Reading, AMatrixThatMissesTheRequestIsRefused) {
  // The file holds 2 rows and 3 columns. A positive dimension must match it, and -2 columns mean
  // at most two. INT32_MIN rows must be accepted, although that number cannot be negated in 32
  // bits.
  const std::tuple<Mat4Matrix, int, const char*> cases[] = {
      {{"other"}, 2, "\"other\""},
      {mat4InitMatrix(charMatrix), 2, "should be of type \"char\" and not of type \"double\".\n"},
      {{"", 3, 0}, 2, "because row dimension = 3 required.\n"},
      {{"", -1, 2}, 2, "because column dimension = 2 required.\n"},
      {{"", 0, -2}, 2, "because column dimension <= 2 required.\n"},
      {{"double", INT32_MIN, 3}, 0, ""}};
  for (const Mat4Format format : {text, binary}) {
    Write(format, binNormal, {doubles});
    for (const auto& [request, code, message] : cases) {
      Mat4Matrix matrix = request;
      EXPECT_EQ(ReadFirst(matrix), code);
      EXPECT_THAT(mat4ErrorMessage(), HasSubstr(message));
      // A refused request comes back untouched, so the caller can use it again.
      EXPECT_EQ(matrix, code == 0 ? doubles : request);
    }
    Write(format, binNormal, {texts});
    Mat4Matrix numbers = mat4InitMatrix(realRowMatrix);
    EXPECT_EQ(ReadFirst(numbers), 2);
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr("and not of type \"char\""));
  }
}

TEST_F(Reading, TheClassMatrixDecidesHowOpeningEnds) {
  // The codes separate a wrong type (1), a wrong name (2), a wrong version (3), a file that ends
  // too early (4) and contents that are no such file (5). "Best" has a wrong version as well, but
  // the name is checked first. The five integers of a header take 20 bytes: a cut at 19 breaks the
  // header itself and gives 4, a cut at 20 loses the name and gives 5.
  const std::tuple<std::string, int, const char*> cases[] = {
      {"#1\nchar class(3,4)\nTest\n1.0\n\n", 0, ""},
      {"#1\nint Aclass(1,1)\n1\n", 1, "not of type \"integer\""},
      {"#1\nchar aclass(3,4)\nTest\n1.0\n\n", 2, "(=\"aclass\")"},
      {"#1\nchar Aclass(3,4)\nBest\n2.0\n\n", 2, "class name (= \"Best\")"},
      {"#1\nchar Aclass(3,4)\nTest\n2.0\n\n", 3, "number  (= \"2.0\")"},
      {"#", 4, "End-Of-File reached.\n"},
      {"#1\n", 4, "End-of-File reached\n"},
      {Header(51, 4, 9).substr(0, 19), 4, "End-Of-File reached.\n"},
      {Header(51, 4, 9).substr(0, 20), 5, "End-Of-File reached.\n"},
      {"", 5, "Error reading first character"},
      {"#2\n", 5, "but \"#2\" found"},
      {"#1\nchar Aclass(2,4)\nTest\n1.0\n", 5, "less than 3 rows"}};
  for (const auto& [bytes, code, message] : cases) {
    SetBytes(bytes);
    Mat4ReadFile file;
    EXPECT_EQ(mat4GetOpen(path, "Test", "1.0", file), code) << bytes;
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr(message));
    // A failed opening must not leave a file behind in the result.
    EXPECT_EQ(file.fp != nullptr, code == 0);
  }

  Write(binary, binTrans, {doubles});
  // Without the class matrix the reader does not learn that the file is transposed, so the 2 by 3
  // matrix arrives as 3 by 2.
  EXPECT_EQ(ReadAll("NoClass").back(), (Mat4Matrix{"double", 3, 2, Doubles{1, 2, 3, 4, 5, 6}}));
}

TEST_F(Reading, BinaryRowsLoseEitherBlanksOrZeros) {
  // Characters lie column by column: the first row is a, b and two zeros, the second c and three
  // blanks. Trimming blanks shortens both rows, trimming zeros just the first.
  SetBytes(Header(51, 2, 4) + "acb \0 \0 "s);
  Mat4Matrix blanksTrimmed, zerosTrimmed, fromDoubles;
  ReadFirst(blanksTrimmed, voidMatrix, true);
  ReadFirst(zerosTrimmed, voidMatrix, false);
  EXPECT_EQ(blanksTrimmed, (Mat4Matrix{"A", 2, 4, Texts{"ab", "c"}}));
  EXPECT_EQ(zerosTrimmed, (Mat4Matrix{"A", 2, 4, Texts{"ab", "c   "}}));

  // Each number becomes one character: 65.9 is cut to 65, an A, and 322 keeps its low byte 66, a
  // B. The blank 32 is trimmed.
  SetBytes(Bytes(Integers{1, 1, 3, 0, 2}) + "AB" + Bytes(Doubles{65.9, 256 + 66, 32}));  // the name lacks its zero
  ReadFirst(fromDoubles);
  EXPECT_EQ(fromDoubles, (Mat4Matrix{"AB", 1, 2, Texts{"AB"}}));
}

TEST_F(Reading, TextWrittenByHand) {
  SetBytes(
      "#1\r\n# about\r\n  double A( 2, 3 ignored\r\n1 2# comment 9\n+3. 4e0\t.5E1 6\n"
      "char B(6,2)\r\nab\r\n\0cd\n1234567\n\\x\\n\n123\\n6\nend"s);
  // Numbers may be spread over lines freely, and a comment hides the 9. Text rows end at a zero
  // byte and are cut to 5 characters before the two characters \n turn into a line end, so the
  // fifth row loses its 6. An unknown escape such as \x stays as written.
  EXPECT_THAT(ReadAll("NoClass"),
              ElementsAre(Mat4Matrix{"A", 2, 3, doubles.data},
                          Mat4Matrix{"B", 6, 5, Texts{"ab", "", "12345", "\\x\n", "123\n", "end"}}));
}

TEST_F(Reading, EveryCutOfABinaryFileIsAnErrorUnlessBetweenMatrices) {
  const Matrices matrices = {texts, doubles, integers};
  std::string bytes;
  for (std::size_t whole = 0; whole < matrices.size(); ++whole) {
    ASSERT_EQ(mat4WriteMatrixFile(path, binary, matrices[whole]), 0);
    const std::string next = test::ReadFile(path);
    // The first matrix starts at 1 because an empty file cannot be opened at all. Later a cut of 0
    // falls exactly between two matrices and is a regular end.
    for (std::size_t cut = whole == 0 ? 1 : 0; cut < next.size(); ++cut) {
      SetBytes(bytes + next.substr(0, cut));
      // Matrices ahead of the cut must still be delivered, and the damaged one must not be among
      // them.
      EXPECT_EQ(ReadAll("NoClass", cut == 0 ? 3 : 4).size(), whole) << cut;
    }
    bytes += next;
  }
}

TEST_F(Reading, EveryCutOfATextFileIsAnErrorUnlessBetweenMatrices) {
  // The last line of a matrix needs no line end, so a cut within its last row or number cannot be told.
  const std::string bytes = "#1\nchar A(2,1)\na\nb\n\ndouble B(1,2)\n -1.5E+000 -2\n";
  // 2 and 3 follow the "#1", 18 to 20 surround the line end of row b and the empty line, and 47
  // and 48 come after the final -2. A cut at 46 leaves a bare minus sign and is an error.
  const std::set<std::size_t> betweenMatrices = {2, 3, 18, 19, 20, 47, 48};
  for (std::size_t cut = 2; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(bytes.substr(0, cut));
    SetBytes(bytes.substr(0, cut));
    ReadAll("NoClass", betweenMatrices.contains(cut) ? 3 : 4);
  }
}

// The value is a high-water mark that does not fall, so memory held just for a moment counts as
// well. Linux gives it in kilobytes.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(Reading, HostileHeadersFailWithoutLargeAllocations) {
  constexpr int huge = INT32_MAX;
  // Sizes are promised that the file does not back with data, so the reader has to notice the end
  // before it reserves the full amount. A matrix of huge rows and no columns is refused for row
  // types, which need a vector for each row. 4294967297 is 2^32 + 1 and would pass for 1 if it
  // wrapped around in 32 bits.
  const std::tuple<std::string, Mat4Type, const char*> cases[] = {
      {Bytes(Integers{0, 1, 1, 0, huge}), voidMatrix, "End-Of-File reached."},
      {Bytes(Integers{0, 1, 1, 0, -7}), voidMatrix, "(length = -7)"},
      {Header(0, huge, 1), voidMatrix, "numeric data of matrix \"A(2147483647,1)\""},
      {Header(0, huge, 1), doubleRowMatrix, "numeric data"},
      {Header(0, huge, huge), voidMatrix, "allocate storage"},
      {Header(0, huge, 0), realRowMatrix, "allocate storage"},
      {Header(51, 1, huge), voidMatrix, "data of text matrix"},
      {Header(51, (1 << 20) + 1, 0), voidMatrix, "allocate storage"},
      {Header(0, 1, 1, 1) + Bytes(Doubles{1}), voidMatrix, "numeric data"},
      {Header(0, -1, 1), voidMatrix, "Wrong row dimension (= -1)"},
      {Header(0, 0, -1), voidMatrix, "Wrong column dimension (= -1)"},
      {Header(1000, 1, 1), voidMatrix, "'-v4'"},
      {Header(30, 1, 1), voidMatrix, "Wrong precision flag (= 3) of numeric"},
      {Header(11, 1, 1), voidMatrix, "Wrong precision flag (= 1) of character"},
      {Header(-5, 1, 1), voidMatrix, "Wrong type flag (= -5)"},
      {"#1\ndouble A(2147483647,1)\n1\n", voidMatrix, "End-of-File reached"},
      {"#1\nchar A(1,2147483647)\n", voidMatrix, "data of text matrix"},
      {"#1\nchar A(2147483647,1)\na\n", voidMatrix, "data of text matrix"},
      {"#1\nint A(4294967297,1)\n1\n", voidMatrix, "Expected is"},
      {"#1\nint A\0B(1,1)\n1\n"s, voidMatrix, "Expected is"},
      {"#1\nreal A(1,1)\n1\n", voidMatrix, "Expected is"},
      {"#1\ndouble A(1,2)\n1,2\n", voidMatrix, "numeric data"}};
  const long before = PeakKilobytes();
  for (const auto& [bytes, type, message] : cases) {
    SetBytes(bytes);
    Mat4Matrix matrix = mat4InitMatrix(type);
    EXPECT_EQ(ReadFirst(matrix), 4) << message;
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr(message));
  }

  // Empty matrices are sound, however long their other side.
  for (const std::string& bytes :
       {Header(0, huge, 0), Header(10, 0, huge), Header(51, 0, huge), "#1\nint A(2147483647,0)\n"s}) {
    SetBytes(bytes);
    Mat4Matrix matrix;
    EXPECT_EQ(ReadFirst(matrix), 0);
    // The notice is left as a message although the code reports success.
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr("number of matrix elements is zero"));
    // The writer must cope with such a long empty side too, within the same memory limit.
    Write(binary, binTrans, {matrix});
  }
  // Covers the failed and the empty matrices together: about 30 megabytes, far less than 2^31
  // elements would take.
  EXPECT_LT(PeakKilobytes() - before, 30000);
}

}  // namespace
}  // namespace corvath
