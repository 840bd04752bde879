/*
 * Checks the conversions between UTF-8, code points and Latin-1 at the limits of the encoding, and
 * the escaping of message texts under a length limit. Invalid bytes and a sequence cut off at the
 * end are separate outcomes: the first reports an offset, the second keeps the text before it. The
 * conversion to Latin-1 gives no result for either.
 */
#include <gmock/gmock.h>

#include "fmu/common/logger_bridge.hpp"
#include "fmu/common/utf8.hpp"

namespace qel {
namespace {

TEST(Utf8, DecodesTheEdgesOfEachLength) {
  // Pairs the first and last code points of the encoded lengths, with U+D7FF and U+E000 on either
  // side of the surrogates.
  EXPECT_EQ(Utf8ToCodePoints("\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF")
                .codePoints,
            U"\x7F\x80\x7FF\x800\xD7FF\xE000\x10000\x10FFFF");
}

TEST(Utf8, NamesTheFirstInvalidByte) {
  // Offset 0 marks bytes that can never start a sequence. Offset 1 marks a second byte that does
  // not fit its lead, as in overlong forms, surrogates and values above U+10FFFF.
  const std::pair<const char*, std::size_t> cases[] = {
      {"\x80", 0},         {"\xC0\x80", 0},      {"\xC1\xBF", 0},     {"\xF5\x80\x80\x80", 0}, {"\xFF", 0},
      {"\xC3 ", 1},        {"\xE0\x9F\xBF", 1},  {"\xED\xA0\x80", 1}, {"\xF0\x8F\xBF\xBF", 1}, {"\xF4\x90\x80\x80", 1},
      {"\xE2\xC2\xAC", 1}, {"A\xF1\x80\x80!", 4}};
  for (const auto& [text, offset] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_THAT(Utf8ToCodePoints(text), testing::FieldsAre(testing::_, Utf8Status::invalidByte, offset));
    EXPECT_EQ(Utf8ToLatin1(text), std::nullopt);
  }
}

TEST(Utf8, KeepsWhatCameBeforeASequenceThatIsCutOff) {
  EXPECT_THAT(Utf8ToCodePoints("A\xE2\x82"), testing::FieldsAre(U"A", Utf8Status::cutOff, 0));
  EXPECT_EQ(Utf8ToLatin1("A\xC3"), std::nullopt);
}

// Only the first mark is dropped; the later one is an ordinary character without a Latin-1
// equivalent, and becomes a question mark.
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
  // Three percent signs would double to six characters. A cut at five would split the third pair,
  // so only two pairs remain.
  for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeHashes(text, 5), escaped);
}

}  // namespace
}  // namespace qel
