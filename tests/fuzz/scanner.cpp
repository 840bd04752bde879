// Corvath's formatted input and number conversions. The first line is the format and the rest is the text.
#include "corvath/support/text/scanner.hpp"

#include "corvath/support/text/convert.hpp"
#include "platform/file.hpp"
#include "tests/fuzz/harness.hpp"

namespace {

struct Scanned {
  int count = 0;
  std::int32_t integer = 0;
  std::int64_t wide = 0;
  double real = 0;
  float single = 0;
  char character = 0;
  std::string word;

  bool operator==(const Scanned&) const = default;
};

// Scans into targets of every kind, starting with the one that the format's length picks.
template <class Source, class Scanner>
Scanned Scan(Scanner scanner, Source source, std::string_view format) {
  Scanned s;
  const corvath::ScanTarget targets[] = {&s.integer, &s.real, &s.word, &s.character, &s.single, &s.wide};
  const auto target = [&](std::size_t place) { return targets[(format.size() + place) % std::size(targets)]; };
  s.count = scanner(source, format, {target(0), target(1), target(2), target(3)});
  return s;
}

}  // namespace

void fuzz::FuzzOne(std::string_view input) {
  const std::string_view format = TakeLine(input);
  corvath::atofC(input);
  corvath::atoiC(input);
  Require(corvath::stricmpC(format, input) == -corvath::stricmpC(input, format), "comparison is antisymmetric");

  const Scanned fromText = Scan(corvath::ScanText, input, format);
  if (input.empty() || input.find('\0') != input.npos) return;
  std::string bytes(input);
  const platform::File stream(fmemopen(bytes.data(), bytes.size(), "r"));
  Require(Scan(corvath::ScanStream, stream.get(), format) == fromText, "a stream scans as its text does");
}
