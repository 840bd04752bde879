// Reading a matrix in the text form.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "corvath/support/matfile/elements.hpp"
#include "corvath/support/matfile/form_readers.hpp"
#include "corvath/support/text/characters.hpp"
#include "corvath/support/text/scan.hpp"

namespace corvath {
namespace {

// Leaves room for the longest type word and name that ParseDeclaration takes, together with both
// dimensions.
constexpr std::size_t longestDeclaration = 199;

// The words that the text writer puts, compared with regard to case.
constexpr std::pair<std::string_view, Mat4Type> typeWords[] = {{"int", Mat4Type::integerMatrix},
                                                               {"float", Mat4Type::realMatrix},
                                                               {"double", Mat4Type::doubleMatrix},
                                                               {"char", Mat4Type::charMatrix}};

// At the end of the file `ungetc` is given EOF, which it leaves alone and returns, so the caller
// sees EOF.
int Peek(std::FILE* stream) { return std::ungetc(std::getc(stream), stream); }

// Up to `limit` characters of the line, with its line end if that is among them.
std::string ReadLine(std::FILE* stream, std::size_t limit) {
  std::string line;
  while (line.size() < limit && !line.ends_with('\n')) {
    const int c = std::getc(stream);
    if (c == EOF) break;
    line += static_cast<char>(c);
  }
  return line;
}

void SkipLine(std::FILE* stream) {
  for (int c = 0; c != '\n' && c != EOF;) c = std::getc(stream);
}

// Leaves the stream on the next character that is neither white space nor part of a "#" comment.
int mat4SkipComments(const Mat4ReadFile& file) {
  std::FILE* stream = file.fp.get();
  for (int c = std::getc(stream); c != EOF; c = std::getc(stream)) {
    if (c == '#') {
      SkipLine(stream);
    } else if (!isspaceC(c)) {
      std::ungetc(c, stream);
      return mat4::ok;
    }
  }
  // The end of the file gets a code of its own, by which a caller reading matrix after matrix can
  // tell that there are no more from a read that failed.
  return std::feof(stream) ? mat4::FailHeader(mat4::noMatrix, file, "End-of-File reached")
                           : mat4::FailHeader(mat4::unreadable, file, std::strerror(errno));
}

// Takes "double data_2(3,4)" apart into doubleMatrix, "data_2", 3 and 4. What follows the second
// number is not looked at, so the blanks behind the declaration of a growing matrix do no harm.
std::optional<Mat4Header> ParseDeclaration(const std::string& line) {
  std::string typeWord;
  std::string name;
  std::int64_t nrow = 0;
  std::int64_t ncol = 0;
  // The name ends at a parenthesis, blank or tab, and the parenthesis must follow at once: "a
  // (3,4)" is refused.
  if (sscanfC4(line, "%10s %100[^( \t](%d,%d)", &typeWord, &name, &nrow, &ncol) != 4) return std::nullopt;
  // The numbers are scanned with 64 bits so that one too large for a dimension is refused here and
  // not cut down by the casts below.
  if (!std::in_range<std::int32_t>(nrow) || !std::in_range<std::int32_t>(ncol)) return std::nullopt;
  for (const auto& [word, type] : typeWords) {
    if (word == typeWord) {
      return Mat4Header{name, static_cast<std::int32_t>(nrow), static_cast<std::int32_t>(ncol), type};
    }
  }
  return std::nullopt;
}

// A decimal number, or the NAN and INF that the writer puts for values that are not finite.
template <std::floating_point Real>
std::optional<Real> ReadNumber(std::FILE* stream) {
  // Looked at before the scan. For "-INF" the scan fails behind the sign, the word read next is
  // just "INF", and this flag alone still tells which infinity is meant.
  const bool negative = Peek(stream) == '-';
  Real value = 0;
  if constexpr (std::same_as<Real, float>) {
    if (fscanfFloatC(stream, value) == 1) return value;
  } else {
    if (fscanfDoubleC(stream, value) == 1) return value;
  }

  // The failed scan has taken the sign.
  std::string word;
  // The fourth letter is there to spot longer words: "INFO" is refused, where three letters would
  // have passed for INF.
  ScanStream(stream, "%4[A-Za-z]", {&word});
  if (stricmpC(word, "NAN") == 0) return std::numeric_limits<Real>::quiet_NaN();
  if (stricmpC(word, "INF") != 0) return std::nullopt;
  return negative ? -std::numeric_limits<Real>::infinity() : std::numeric_limits<Real>::infinity();
}

// Reads the values row by row, with comments and line ends allowed between any two of them.
// Continued rows and the comments behind rows therefore need no care. Integers are read as
// doubles, which hold every 32-bit value exactly.
template <mat4::Numeric Storage>
int mat4GetTextNumericData(const Mat4ReadFile& file, mat4::Shape shape, Storage& storage) {
  using Real = std::conditional_t<std::same_as<Storage, std::vector<float>>, float, double>;
  std::vector<Real> values;
  while (values.size() < shape.count()) {
    // The end of the file means here that the matrix is incomplete, so the code for "no more
    // matrices" must not get through.
    if (mat4SkipComments(file) != mat4::ok) return mat4::unreadable;
    const std::optional<Real> value = ReadNumber<Real>(file.fp.get());
    if (!value) return mat4::FailNumericData(file);
    values.push_back(*value);
  }
  // The values were read row after row, which is the order of binTrans.
  storage = mat4::Arrange<Storage>(std::move(values), shape, Mat4Layout::binTrans);
  return mat4::ok;
}

// Undoes the writer's Escaped. Working from left to right matters: two backslashes and an n give a
// backslash and an n, because the first pair is taken whole. A backslash before any other
// character stays as it is.
std::string Unescaped(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view pair = text.substr(i, 2);
    plain += pair == "\\n" ? '\n' : text[i];
    if (pair == "\\n" || pair == "\\\\") ++i;
  }
  return plain;
}

// Reads one line for each row. The rows must be empty on entry, since their number decides how
// many lines are still read.
int mat4GetTextCharData(const Mat4ReadFile& file, Mat4Matrix& matrix) {
  std::FILE* stream = file.fp.get();
  const mat4::Shape shape = mat4::ShapeOf(matrix);
  const std::size_t kept = 2 * shape.ncol + 1;  // every character may be escaped
  auto& rows = std::get<mat4::TextRows>(matrix.data);
  while (rows.size() < shape.nrow) {
    // One more than is kept makes room for the line end. With 3 columns a fully escaped row has 6
    // characters, and "\r\n" makes it 8, which is the limit.
    std::string line = ReadLine(stream, kept + 1);
    // An empty row still brings its line end, so nothing at all means that the file has ended.
    if (line.empty() || std::ferror(stream)) return mat4::FailCharData(file);
    if (line.ends_with('\n')) {
      line.resize(line.size() - (line.ends_with("\r\n") ? 2 : 1));
    } else {
      // Drops the rest of an overlong line, which would else be taken for the next row.
      SkipLine(stream);
    }
    // Without a zero character `find` gives the largest size, and `kept` alone limits the row.
    rows.push_back(Unescaped(line.substr(0, std::min(kept, line.find('\0')))));
  }
  // The declared width has only limited the reading; from here on the rows that arrived decide.
  matrix.ncol = mat4::LongestRow(rows);
  return mat4::ok;
}

}  // namespace

// Leaves the stream behind the declaration line, where mat4GetTextData goes on.
int mat4GetTextHeader(Mat4ReadFile& file, const std::string& requiredName) {
  if (const int code = mat4SkipComments(file)) return code;
  const std::string line = ReadLine(file.fp.get(), longestDeclaration);
  // ReadLine stops at an error just as at the end of the file, so the two are told apart here.
  if (std::ferror(file.fp.get())) return mat4::FailHeader(mat4::unreadable, file, std::strerror(errno));

  const std::optional<Mat4Header> header = ParseDeclaration(line);
  if (!header) {
    return mat4::Fail(mat4::unreadable,
                      "Error scanning the following declaration on file \"%.400s\":\n%.400s"
                      "Expected is: <type> <name> (<row_dimension>, <column_dimension>)\n"
                      "<type> is \"int\", \"float\", \"double\" or \"char\".\n"
                      "<name> is the name of the matrix.\n",
                      file.fileName.c_str(), line.c_str());
  }
  // Stored before the name is compared, so that after a mismatch the caller can see which matrix
  // stands there.
  file.matrix = *header;
  if (requiredName.empty() || header->name == requiredName) return mat4::ok;
  return mat4::Fail(mat4::mismatch,
                    "Error scanning the following declaration on file \"%.400s\":\n%.400s"
                    "Name of matrix is wrong, should be \"%.400s\".\n",
                    file.fileName.c_str(), line.c_str(), requiredName.c_str());
}

// The alternative that `matrix.data` already holds chooses the way of reading, so it and the
// dimensions must be set beforehand. If it is not numeric it has to be text rows, as `std::get`
// throws for anything else.
int mat4GetTextData(const Mat4ReadFile& file, Mat4Matrix& matrix) {
  const auto get = [&]<class Storage>(Storage& storage) {
    if constexpr (mat4::Numeric<Storage>) {
      return mat4GetTextNumericData(file, mat4::ShapeOf(matrix), storage);
    } else {
      return mat4GetTextCharData(file, matrix);
    }
  };
  return std::visit(get, matrix.data);
}

}  // namespace corvath
