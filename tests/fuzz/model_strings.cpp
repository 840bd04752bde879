// What Corvath's model code does with texts: the String() format, the token scanners and the lines of a file.
#include <cfloat>
#include <cmath>

#include "corvath/support/functions/file_lines.hpp"
#include "corvath/support/functions/file_position_cache.hpp"
#include "corvath/support/functions/model_utilities.hpp"
#include "corvath/support/functions/string_scanning.hpp"
#include "corvath/support/functions/strings.hpp"
#include "platform/scope_exit.hpp"
#include "tests/fuzz/harness.hpp"

namespace {

using namespace corvath;

void Evaluate(auto equations) {
  // Clears what an exception in the previous call may have left on the function stack. A
  // RuntimeError is an accepted outcome; only crashes and broken claims count.
  resetFunctionStack();
  try {
    equations();
  } catch (const RuntimeError&) {
  }
}

void ScanFrom(std::string_view text, int start) {
  for (const int next : {scanIntegerRecord(text, start, start % 2).nextIndex, scanRealRecord(text, start, 0).nextIndex,
                         scanStringRecord(text, start).nextIndex, scanIdentifierRecord(text, start).nextIndex}) {
    // An unchanged index means that no token was found. Otherwise the next index may be one past
    // the end, as positions count from 1: after a token that fills a text of 3 characters it is 4.
    fuzz::Require(next == start || (next > start && next <= std::ssize(text) + 1), "a token lies within its text");
  }
}

void ReadLines(const std::string& path) {
  // Every input is written to the same path, so a cached position must not outlive this call, not
  // even when a reader throws.
  const platform::ScopeExit forget([&] { releaseCachedFile(path); });
  const StringArray lines = readAllLinesArray(path);
  for (const int number : {1, 2, NrElements(lines), 1}) {
    if (number < 1 || number > NrElements(lines)) continue;
    fuzz::Require(std::string_view(readLineAtRecord(path, number).line) == lines.data[number - 1], "readers agree");
  }
}

}  // namespace

void fuzz::FuzzOne(std::string_view input) {
  // Must precede TakeLine, which shortens the input, so that the file gets all of it.
  Evaluate([&] { ReadLines(AsFile(input)); });
  const std::string_view format = TakeLine(input);
  for (const double x : {-1.5, DBL_MAX, double{NAN}}) Evaluate([&] { RealToStringFormat(x, format); });
  shapeCode(input);
  // The extreme starts lie outside any text, and would overflow in careless index arithmetic.
  for (const int start : {INT32_MIN, 0, 1, 2, static_cast<int>(input.size()), INT32_MAX}) {
    Evaluate([&] { ScanFrom(input, start); });
  }
}
