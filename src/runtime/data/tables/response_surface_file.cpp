/*
 * Reads a response-surface file line by line into a ResponseSurfaceData. Read passes lines to
 * Interpret, which picks out type lines, coefficient blocks and counted sections, and skips the
 * rest; sections and blocks then take their further lines through the same NextLine. Since the
 * factor count and the kind may still change after a block has been read, the shape of each block
 * is noted and compared at the end. A step that fails prints its message and ends the reading
 * without a result.
 */
#include "runtime/data/tables/response_surface_file.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/c_locale.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/text.hpp"
#include "runtime/data/tables/table_header.hpp"

namespace qel {
namespace {

constexpr std::string_view factorLabel = "factor(s):";

std::optional<int> KindOfTypeLine(std::string_view line) {
  if (line.starts_with("Type of RSM: First Order Response Surface")) return 0;
  if (line.starts_with("Type of RSM: First Order Mix response Surface")) return 1;
  if (line.starts_with("Type of RSM: Second Order Response Surface")) return 2;

  constexpr std::string_view orderKey = "TypeofRSM:order:";
  // Without its spaces a line such as "Type of RSM: order: 4" starts with the key, and the integer
  // behind it, 4, becomes the kind.
  const std::string compact = RemoveSpaces(line);
  if (!compact.starts_with(orderKey)) return std::nullopt;
  const auto order = platform::ScanInt(compact.substr(orderKey.size()));
  return order ? std::optional(order->value) : std::nullopt;
}

// Appends that many numbers, each of which is followed by ';'.
bool ParseRow(std::string_view line, std::size_t count, std::vector<double>& numbers) {
  for (; count > 0; --count) {
    const std::size_t end = line.find(';');
    const auto number = platform::ScanDouble(line.substr(0, end));
    // The missing ';' has to be caught here, because end + 1 would wrap to zero below and the line
    // would not advance. Text after the last wanted ';' is ignored.
    if (end == std::string_view::npos || !number) return false;
    numbers.push_back(number->value);
    line.remove_prefix(end + 1);
  }
  return true;
}

// Each step gives false after a message.
class SurfaceReader {
 public:
  SurfaceReader(const std::string& name, std::FILE* stream) : name_(name), stream_(stream) {}

  // Callable on an rvalue alone, since it moves the data out and leaves the reader spent.
  std::optional<ResponseSurfaceData> Read() && {
    while (const auto line = NextLine()) {
      if (!Interpret(*line)) return std::nullopt;
    }
    if (!CheckComplete()) return std::nullopt;
    return std::move(data_);
  }

 private:
  // What gives the numbers of a block their meaning: the factor count, and the degree of a general polynomial.
  using Shape = std::pair<int, int>;
  // The kinds below 3 share one matrix layout and so count as the same shape. A type line that
  // changes one into another leaves earlier blocks valid.
  Shape shape() const { return {data_.factorCount, data_.isQuadraticForm() ? 0 : data_.kind}; }

  std::optional<std::string> NextLine() {
    // A line that was put back comes before the stream, and the exchange empties the slot so that
    // it is given once.
    return unread_ ? std::exchange(unread_, std::nullopt) : ReadWholeLine(stream_);
  }

  bool Interpret(const std::string& line) {
    if (line.find(responseSurfaceMark) != std::string::npos) {
      // A type line that is not understood keeps the kind found so far.
      data_.kind = KindOfTypeLine(line).value_or(data_.kind);
      return true;
    }
    if (line.starts_with("START")) return ReadBlock();
    const auto count = platform::ScanInt(line);
    if (!count) return true;
    const std::string_view label = TrimWhitespace(std::string_view(line).substr(count->length));
    return label.empty() || ReadSection(label, count->value);
  }

  bool ReadSection(std::string_view label, int count) {
    if (count >= 0) {
      if (label == factorLabel) return ReadFactors(count);
      if (label == "response variable(s):") return ReadResponses(count);
      if (label == "unused input(s):") return ReadUnusedInputs(count);
    }
    return Fail("\nread_error.\n");
  }

  bool ReadFactors(int count) {
    hasFactors_ = true;
    data_.factorCount = count;
    return ReadNames(count, data_.factorNames) || Fail("\nError occured while reading factor names.\n");
  }

  bool ReadResponses(int count) {
    // The exchange tests and sets the flag in one step. A second response section is refused,
    // whereas a second factor section replaces the first.
    if (std::exchange(hasResponses_, true)) return Fail("Multi definition of Responses.");
    return ReadNames(count, data_.responseNames) || Fail("\nError occured while reading response names.\n");
  }

  bool ReadNames(int count, std::vector<std::string>& names) {
    names.clear();
    while (std::cmp_less(names.size(), count)) {
      const auto line = NextLine();
      if (!line) return false;
      // Only the first word of a line is the name, and blank lines do not count.
      if (const auto words = SplitWords(*line); !words.empty()) names.emplace_back(words.front());
    }
    return true;
  }

  // The factor section may cut the list short.
  bool ReadUnusedInputs(int count) {
    data_.unusedInputs.clear();
    // The slot is empty on entry, because the line that led here came from NextLine. It fills when
    // the factor label turns up, which ends the list and leaves that line for Read.
    while (!unread_ && std::cmp_less(data_.unusedInputs.size(), count)) {
      const auto line = NextLine();
      if (!line) return Fail("\nError occured while reading unused input names.\n");
      if (line->find(factorLabel) != std::string::npos) {
        unread_ = line;
      } else if (const auto input = ParseAssignment(*line)) {
        data_.unusedInputs.push_back({std::string(input->key), std::string(input->value)});
      }
    }
    return true;
  }

  bool ReadBlock() {
    // An empty list of names fails too, so the response section has to come before the first
    // block.
    if (data_.coefficients.size() >= data_.responseNames.size()) {
      return Fail("\nResponses undefined or more matrices than responses.\n");
    }
    // Degree 1 gives one monomial for each factor, so with the constant a quadratic form in 2
    // factors has 3 rows of 3 numbers. A polynomial of degree 3 in 2 factors has 9 monomials and
    // thus 10 rows of one number.
    const auto terms = RsmMonomialCount(data_.factorCount, data_.isQuadraticForm() ? 1 : data_.kind);
    if (!terms) return FailInMatrix();
    const std::size_t rows = *terms + 1;
    const std::size_t columns = data_.isQuadraticForm() ? rows : 1;

    blockShapes_.push_back(shape());
    std::vector<double>& block = data_.coefficients.emplace_back();
    for (std::size_t row = 0; row < rows; ++row) {
      const auto line = NextLine();
      if (!line) return FailInMatrix();
      if (!ParseRow(*line, columns, block)) return Fail("Bad number format for quadratic matrix.\n");
    }
    return true;
  }

  // Sections and blocks come in any order, so only now can it be told whether they belong together.
  bool CheckComplete() const {
    const std::size_t responses = data_.responseNames.size();
    // There are never more blocks than responses, so this equality also means that no block was
    // read under another factor count or degree.
    const bool hasAllBlocks = std::cmp_equal(std::ranges::count(blockShapes_, shape()), responses);
    return (hasFactors_ && responses > 0 && hasAllBlocks) || FailInMatrix();
  }

  // The message goes through "%s" and is not itself taken as a format.
  static bool Fail(const char* message) {
    MessageFprintf(stderr, "%s", message);
    return false;
  }

  bool FailInMatrix() const {
    MessageFprintf(stderr, "\nAn error occurs while reading quadratic matrix in '%s'.\n", name_.c_str());
    return false;
  }

  const std::string& name_;
  std::FILE* stream_;
  std::optional<std::string> unread_;
  ResponseSurfaceData data_;
  std::vector<Shape> blockShapes_;
  bool hasFactors_ = false;
  bool hasResponses_ = false;
};

}  // namespace

// The binomial coefficient (n + N choose N), less the constant. It at least doubles at every step, so there are few.
std::optional<int> RsmMonomialCount(int factorCount, int degree) {
  const std::int64_t larger = std::max(factorCount, degree);
  std::int64_t count = 1;
  for (int step = 1; step <= std::min(factorCount, degree); ++step) {
    // The division is exact, as the count is a binomial coefficient after every step. For 2
    // factors and degree 3 it runs 1, 4, 10, which gives 9. The check below keeps the count within
    // int, so the next product fits in 64 bits.
    count = count * (larger + step) / step;
    if (count > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return static_cast<int>(count - 1);
}

std::optional<ResponseSurfaceData> rsmread(const std::string& name) {
  const File file(name, "r");
  if (!file) {
    MessageFprintf(stderr, "\nUnable to open '%s'.\n", name.c_str());
    return std::nullopt;
  }
  auto data = SurfaceReader(name, file.get()).Read();
  if (data) {
    MessageFprintf(stdout, "\nData read from file '%s' : %d factor(s) and %d response(s).\n", name.c_str(),
                   data->factorCount, data->responseCount());
  }
  return data;
}

}  // namespace qel
