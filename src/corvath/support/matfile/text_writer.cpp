// The text form of a matrix: an optional comment, the declaration "type name(nrow,ncol)", the rows, an empty line.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "corvath/support/matfile/elements.hpp"
#include "corvath/support/matfile/form_writers.hpp"
#include "corvath/support/text/print.hpp"

namespace corvath::mat4 {
namespace {

// A row goes on in a new line once the line holds this many values, or more than this many characters.
struct LineRule {
  // Counted since the last break, not over the whole row.
  std::size_t values;
  std::size_t characters;
  const char* continuation;
};

struct RealField {
  int width;
  int precision;
};

// Switches one half of a rule off, as no line reaches this size.
constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
constexpr LineRule integerLines = {7, unlimited, "\n    "};
constexpr LineRule floatLines = {5, unlimited, "\n    "};
// The length is tested before a value is added, so a line may pass 70. Fields of 24 characters
// make 48 after two values and 72 after three, so the break comes after the third.
constexpr LineRule doubleLines = {unlimited, 70, "\n"};
constexpr RealField floatField = {14, 7};
// One digit before the point and 16 behind it make 17, enough to read the same double back.
constexpr RealField doubleField = {23, 16};

// Integral reals are written as integers up to this magnitude, and columns of nothing else below the second.
constexpr double largestPlainReal = 1e5;
// Also keeps the casts to integer within range.
constexpr double integerColumnLimit = 1e7;
// Holds "-100000", the longest number that largestPlainReal lets through.
constexpr int plainRealWidth = 7;

// False for NaN, which equals nothing, but true for the infinities. Callers have to test the
// magnitude too before they cast.
bool IsIntegral(double value) { return std::trunc(value) == value; }

// The sign is not counted: -120 gives 3. INT32_MIN must not come here, as its magnitude does not
// fit the type.
int DigitCount(std::int32_t value) { return static_cast<int>(std::to_string(std::abs(value)).size()); }

// Keeps a text on one line, whatever it contains; the text reader turns it back with Unescaped.
std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\n' || c == '\\') escaped += '\\';
    escaped += c == '\n' ? 'n' : c;
  }
  return escaped;
}

// The blank in front is outside the field width, so neighbours stay apart even if a number fills
// its field.
std::string ExponentField(double value, RealField field) {
  // The printer's "1.#QNAN" would read back as 1 and a comment.
  if (std::isnan(value)) return sprintfC(" %*s", field.width, "NAN");
  if (std::isinf(value)) return sprintfC(" %*s", field.width, value > 0 ? "INF" : "-INF");
  return sprintfC(" %*.*E", field.width, field.precision, value);
}

std::string PlainOrExponentField(double value, RealField field) {
  if (!IsIntegral(value) || std::abs(value) > largestPlainReal) return ExponentField(value, field);
  // The blanks behind the number fill the field up, so that columns stay aligned: for a float 7
  // places and 7 blanks, as wide as the exponent form with its 14.
  return sprintfC(" %*d%*s", plainRealWidth, static_cast<int>(value), field.width - plainRealWidth, "");
}

// Replaces an infinity by the largest finite value of the same sign.
template <std::floating_point Real>
Real Clamped(Real value) {
  return std::clamp(value, std::numeric_limits<Real>::lowest(), std::numeric_limits<Real>::max());
}

// Breaks a line only when another value follows, so no row ends in an empty line: 10 floats make
// two lines of 5 and no third.
std::string RowText(std::size_t ncol, const LineRule& rule, std::invocable<std::size_t> auto field) {
  std::string text;
  std::size_t lineStart = 0;
  std::size_t values = 0;
  for (std::size_t j = 0; j < ncol; ++j, ++values) {
    if (values == rule.values || text.size() - lineStart > rule.characters) {
      text += rule.continuation;
      lineStart = text.size();
      values = 0;
    }
    text += field(j);
  }
  return text;
}

std::string RowComment(const Mat4Comments& comments, std::size_t row) {
  if (row >= comments.rowComments.size()) return {};
  // Without an indent the comment is added unchanged, so it has to bring its own "#".
  if (comments.commentIndent <= 0) return comments.rowComments[row];
  // An indent of 4 gives three blanks, "# " and the text. Escaping keeps a line break in the text
  // from ending the comment early, which would leave the rest to be read as values.
  return std::string(comments.commentIndent - 1, ' ') + "# " + Escaped(comments.rowComments[row]);
}

// One width for the whole matrix, with room for a sign if any value is negative: -5 and 120 give 3
// digits and the sign, so 4.
int CommonWidth(std::span<const std::int32_t> values) {
  int digits = 1;
  bool anyNegative = false;
  for (const std::int32_t value : values) {
    // INT32_MIN is left out because DigitCount cannot take it. It is still printed in full, as a
    // width does not shorten a number.
    if (value != INT32_MIN) digits = std::max(digits, DigitCount(value));
    anyNegative |= value < 0;
  }
  return digits + (anyNegative ? 1 : 0);
}

// The digits that each column of integers needs, and 0 for the other columns.
std::vector<int> IntegerColumnWidths(const Numeric auto& storage, Shape shape) {
  // A matrix without elements gets no widths, however many columns it claims.
  std::vector<int> widths(std::min(shape.ncol, shape.count()), 1);
  ForEachElement(shape, Mat4Layout::binNormal, [&](std::size_t i, std::size_t j) {
    const double value = Element(storage, shape, i, j);
    // A column once set to 0 stays there. The values 1 and 250 bring it to 3; a following 0.5 sets
    // it to 0, whatever comes after.
    const bool stillIntegers = widths[j] > 0 && IsIntegral(value) && std::abs(value) < integerColumnLimit;
    widths[j] = stillIntegers ? std::max(widths[j], DigitCount(static_cast<std::int32_t>(value))) : 0;
  });
  return widths;
}

// Writes one matrix; called with its storage.
struct BlockWriter {
  std::FILE* stream;
  const Mat4Matrix& matrix;
  const Mat4Comments& comments;
  // Computed from `matrix`, so it has to be declared behind it.
  Shape shape = ShapeOf(matrix);

  // A matrix without a type has no text form, and this reports it as a failure.
  bool operator()(std::monostate) const { return false; }

  bool operator()(const TextRows& rows) const {
    // A width that is set is declared as it stands, and else that of the longest row. The text
    // reader limits the length of a row by this number, so one set too small costs characters.
    const std::int32_t width = matrix.ncol != 0 && !rows.empty() ? matrix.ncol : LongestRow(rows);
    return PutBlock("char", width, [&](std::size_t i) { return Escaped(rows[i]); });
  }

  bool operator()(const std::vector<std::int32_t>& values) const {
    const int width = CommonWidth(values);
    return PutNumbers("int", values, integerLines,
                      [&](int value, std::size_t) { return sprintfC(" %*d", width, value); });
  }

  template <NumbersOf<float> Storage>
  bool operator()(const Storage& storage) const {
    return PutNumbers("float", storage, floatLines,
                      [](float value, std::size_t) { return PlainOrExponentField(Clamped(value), floatField); });
  }

  template <NumbersOf<double> Storage>
  bool operator()(const Storage& storage) const {
    // Needed before the first row is printed, since a column's form depends on all of its values.
    const std::vector<int> widths = IntegerColumnWidths(storage, shape);
    return PutNumbers("double", storage, doubleLines, [&](double value, std::size_t j) {
      // The place added to the digits is for a minus sign.
      if (widths[j] > 0) return sprintfC(" %*d", widths[j] + 1, static_cast<int>(value));
      // Infinities held in rows are written as INF; in the other storage they become the largest
      // finite value.
      return PlainOrExponentField(NumericRows<Storage> ? value : Clamped(value), doubleField);
    });
  }

  bool PutNumbers(const char* typeWord, const Numeric auto& storage, const LineRule& rule, auto field) const {
    return PutBlock(typeWord, matrix.ncol, [&](std::size_t i) {
      return RowText(shape.ncol, rule, [&](std::size_t j) { return field(Element(storage, shape, i, j), j); }) +
             RowComment(comments, i);
    });
  }

  // The text of a row is made just before it is written, and the first failure ends the block,
  // leaving what was written so far in the file.
  bool PutBlock(const char* typeWord, std::int32_t ncol, std::invocable<std::size_t> auto rowText) const {
    // Goes out unchanged, so each of its lines has to bring its own "#".
    if (!comments.comment.empty() && !PutLine(std::string(comments.comment))) return false;
    if (fprintfC(stream, "%s %s(%d,%d)\n", typeWord, matrix.name.c_str(), matrix.nrow, ncol) < 0) return false;
    for (std::size_t i = 0; i < shape.nrow; ++i) {
      if (!PutLine(rowText(i))) return false;
    }
    return PutLine("");
  }

  bool PutLine(std::string line) const { return Write(stream, line += '\n'); }
};

}  // namespace

bool PutTextMatrix(std::FILE* stream, const Mat4Matrix& matrix, const Mat4Comments& comments) {
  return std::visit(BlockWriter{stream, matrix, comments}, matrix.data);
}

// Uses the exponent form for every value, integral ones included, and does not clamp infinities,
// unlike a whole matrix of floats.
bool PutTextRow(std::FILE* stream, std::span<const float> row) {
  return Write(
      stream, RowText(row.size(), floatLines, [&](std::size_t j) { return ExponentField(row[j], floatField); }) + '\n');
}

}  // namespace corvath::mat4
