#include <gmock/gmock.h>

#include "fmu/common/logger_bridge.hpp"
#include "fmu/common/utf8.hpp"

namespace qel {
namespace {

TEST(Utf8, DecodesTheEdgesOfEachLength) {
  EXPECT_EQ(
      Utf8ToCodePoints("\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"),
      U"\x7F\x80\x7FF\x800\xD7FF\xE000\x10000\x10FFFF");
}

TEST(Utf8, RefusesWhatIsNotWellFormed) {
  for (const char* text : {"\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
                           "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF",
                           "A\xC3", "\xE2\x82", "\xC3 ", "\xE2\xC2\xAC"}) {
    EXPECT_EQ(Utf8ToLatin1(text), std::nullopt) << testing::PrintToString(text);
  }
}

TEST(Utf8, DropsOnlyALeadingByteOrderMark) { EXPECT_EQ(Utf8ToLatin1("\xEF\xBB\xBFx\xEF\xBB\xBF"), "x?"); }

TEST(Utf8, CarriesEveryLatin1CharacterThereAndBack) {
  std::string all;
  for (int code = 1; code <= 255; ++code) all += static_cast<char>(code);
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(all)), all);
  EXPECT_EQ(Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
}

TEST(EscapeHashes, NeverLeavesHalfAConversionAtTheLimit) {
  const std::pair<const char*, const char*> cases[] = {
      {"a#b", "a##b"}, {"##", "####"}, {"50%", "50%%"}, {"a#bcd", "a##bc"}, {"abcd#", "abcd#"}, {"%%%", "%%%%"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeHashes(text, 5), escaped);
}

}  // namespace
}  // namespace qel
