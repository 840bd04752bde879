/*
 * Writes lists of parameter records to files in a scratch directory and reads them back, as XML in
 * one file or as text in two, plain records in one and extended records in the other. Tests
 * compare whole records or exact file contents, so they fix both the file formats and what a round
 * trip changes. Malformed files and failed writes are covered too: a read then gives nothing, and
 * a write leaves the earlier files as they were.
 */
#include "runtime/core/global_param_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Optional;
using Records = GlobalParamRecordList;

// The same fields go into all three types, and each keeps what suits it: the text record loses
// unit, minimum and enum strings.
TEST(GlobalParamRecords, HaveOnlyTheFieldsOfTheirType) {
  const GlobalParamRecord fields{.name = "n", .unit = "m", .minValue = "0", .enumStrings = {"off"}};
  EXPECT_EQ(GPCreateRealRecord({}), std::nullopt);
  GlobalParamRecord real = GPCreateRealRecord(fields).value();
  GlobalParamRecord integer = GPCreateIntegerRecord(fields).value();
  GlobalParamRecord text = GPCreateTextRecord(fields).value();
  EXPECT_EQ(text, (GlobalParamRecord{.type = GlobalParamType::text, .name = "n"}));
  EXPECT_EQ(GPGetUnit(real), "m");
  EXPECT_EQ(GPGetUnit(integer), std::nullopt);
  // The setters refuse in the same way, and one false for the whole expression means that none of
  // the three took its value.
  EXPECT_FALSE(GPSetMinValue(text, "1") || GPSetUnit(integer, "m") || GPSetEnumStrings(real, fields.enumStrings));
  EXPECT_TRUE(GPSetMaxValue(integer, "9"));
  EXPECT_EQ(GPGetMaxValue(integer), "9");
  EXPECT_THAT(GPGetEnumStrings(integer), Optional(ElementsAre("off")));

  Records list = {real, {.name = "other"}, text};
  // Both the real and the text record are called n, and one call removes the two.
  EXPECT_TRUE(GPListRemoveByName(list, "n"));
  EXPECT_FALSE(GPListRemoveByName(list, "n"));
  EXPECT_EQ(list.size(), 1U);
}

// A scope of "0" and a data path equal to the name add nothing, so such a record still counts as
// plain.
TEST(GlobalParamRecords, AreExtendedByAScopeAPathOrHiding) {
  EXPECT_FALSE(GPIsExtended({.name = "n", .scopeId = "0", .dataPath = "n"}));
  EXPECT_TRUE(GPIsExtended({.name = "n", .scopeId = "12"}));
  EXPECT_TRUE(GPIsExtended({.name = "n", .dataPath = "n@motor"}));
  EXPECT_TRUE(GPIsExtended({.name = "zz__HIDDEN_1"}));
}

// The euro sign, which Latin-1 lacks, and the stray byte 0x80 together leave a single question
// mark. In the other direction 0x80 is dropped.
TEST(GlobalParamRecords, ConvertBetweenEncodings) {
  EXPECT_EQ(GPStringFromUtf8("é°€\x80."), "\xE9\xB0?.");
  EXPECT_EQ(GPStringToUtf8("\xE9\xB0\x80."), "é°.");
}

// Of the three records only map is extended, by its scope 7 and its data path. Their texts hold
// blanks, accents, quotes and markup characters, which the two formats must each carry in their
// own way.
class GlobalParamFilesTest : public testing::Test {
 protected:
  std::string Contents(const char* name) { return test::ReadFile(scratch.Path(name)); }
  auto FileCount() { return std::distance(std::filesystem::directory_iterator(scratch.path()), {}); }

  test::ScratchDirectory scratch;
  GlobalParamFileSet set{"Rig", scratch.path(), ""};
  GlobalParamRecord mode{GlobalParamType::integer, "mode", "drive mode", "1", "", "0", "2", "0", "", "", 1};
  GlobalParamRecord gap{GlobalParamType::real, "gap", "écart", "a<b", "µm", "0", "9", "1", "", "", 2};
  GlobalParamRecord map{GlobalParamType::text, "map", "map", "'a'&\"b\"", "", "", "", "x", "7", "map@motor", 1};
};

TEST_F(GlobalParamFilesTest, XmlHasItsFixedForm) {
  // The value already looks like an escape, so its ampersand is escaped again and reads back as
  // typed. The empty enum string still gets an element, which keeps "on" in second place, while
  // empty fields are left out.
  ASSERT_TRUE(GPWriteXml(set, Records{{.type = mode.type, .name = "n", .value = "&lt;", .enumStrings = {"", "on"}}}));
  EXPECT_EQ(Contents("Rig_.qelgp"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE GP>\n<GLOBAL_PARAMS_LIST>\n"
            "\t<PARAMETER EVAL_ORDER=\"-1\">\n\t\t<TYPE>2</TYPE>\n\t\t<VARNAME>n</VARNAME>\n"
            "\t\t<VALUE>&amp;lt;</VALUE>\n\t\t<ENUM_LIST>\n\t\t\t<ENUM>\n\t\t\t</ENUM>\n"
            "\t\t\t<ENUM>\n\t\t\t\t<ENUM_STRING>on</ENUM_STRING>\n\t\t\t</ENUM>\n\t\t</ENUM_LIST>\n"
            "\t</PARAMETER>\n</GLOBAL_PARAMS_LIST>\n");
}

// Written as map, mode, gap, the records come back as mode, gap, map: plain ones first, each group
// in its own order. The text file beside the XML is ignored.
TEST_F(GlobalParamFilesTest, XmlRoundTripsWithThePlainRecordsFirst) {
  mode.enumStrings = {"off", "", "<on>"};
  gap.title = std::string(5000, 'x') + "é";
  scratch.Write("Rig_.gp", "not looked at");
  ASSERT_TRUE(GPWriteXml(set, Records{map, mode, gap}));
  EXPECT_EQ(GPReadAll(set), (Records{mode, gap, map}));
  EXPECT_EQ(GPReadFile(scratch.Path("Rig_.qelgp")), (Records{mode, gap, map}));
  EXPECT_EQ(GPReadPlain(set), (Records{mode, gap}));
  EXPECT_EQ(GPReadExtended(set), Records{map});
  EXPECT_THAT(GPReadAllNames(set), Optional(ElementsAre("mode", "gap", "map")));
  EXPECT_THAT(GPReadExtendedNames(set), Optional(ElementsAre("map")));
}

// Text fields are separated by blanks, so a title's blanks become underscores and turn back on
// reading, while those in a value are lost: "a < b" returns as "a<b". That is why the result is
// compared with gap and not with spaced.
TEST_F(GlobalParamFilesTest, TextRoundTripsThroughTwoLatin1Files) {
  GlobalParamRecord spaced = gap;
  spaced.value = "a < b";
  ASSERT_TRUE(GPWrite(set, Records{spaced, map, mode}));
  // The literal is split after \xE9 because the c and a that follow are hexadecimal digits and
  // would be taken into the escape.
  EXPECT_EQ(Contents("Rig_.gp"),
            "# integer parameters\nmode drive_mode 1 0 2 0  \n"
            "# real parameters\ngap \xE9"
            "cart a<b 0 9 1 \xB5m  \n# text parameters\n");
  EXPECT_THAT(Contents("Rig_.gp2"), HasSubstr("\nmap map 'a'&\"b\" x Param_Id=7 Data_Path=map@motor\n"));
  EXPECT_EQ(GPReadAll(set), (Records{mode, gap, map}));
  EXPECT_THAT(GPReadPlainNames(set), Optional(ElementsAre("mode", "gap")));

  const GlobalParamFileSet converted{"New", scratch.path(), ".1"};
  ASSERT_TRUE(GPConvertToXml(set, converted));
  EXPECT_EQ(GPReadAll(converted), (Records{mode, gap, map}));
  // GPWrite gave text files for the first set, but for this one it writes XML.
  ASSERT_TRUE(GPWrite({"New", scratch.path(), ".2"}, Records{gap}));
  EXPECT_THAT(Contents("New_.qelgp.2"), HasSubstr("<VALUE>a&lt;b</VALUE>"));

  // Under the name without the underscore, the plain file is found by GPReadPlain but not by
  // GPReadAll.
  std::filesystem::rename(scratch.Path("Rig_.gp"), scratch.Path("Rig.gp"));
  EXPECT_EQ(GPReadAll(set), Records{map});
  EXPECT_EQ(GPReadPlain(set), (Records{mode, gap}));
}

// The empty Data_Path= is still written. In the next test a line that ends with its Param_Id reads
// back without a scope, so leaving the field out could lose the 7.
TEST_F(GlobalParamFilesTest, AScopeWithoutADataPathReadsBackWhole) {
  GlobalParamRecord zone = map;
  zone.dataPath = "";
  ASSERT_TRUE(GPWrite(set, Records{zone, mode}));
  EXPECT_THAT(Contents("Rig_.gp2"), HasSubstr("\nmap map 'a'&\"b\" x Param_Id=7 Data_Path=\n"));
  EXPECT_EQ(GPReadAll(set), (Records{mode, zone}));
  EXPECT_EQ(GPReadExtended(set), Records{zone});
}

// The first line has no unit. It yields no record but uses up order 1, so a has order 2, and its
// name is still listed. The last line needs no line end.
TEST_F(GlobalParamFilesTest, AShortLineIsCountedButNotKept) {
  scratch.Write("Rig_.gp",
                "# integer parameters\r\n# real parameters\r\nshort t 1 0 9 1\r\n"
                "a t 1 0 9 1 m Param_Id=4\r\nb t 1 0 9 1 m Data_Path=p");
  const Records records = GPReadAll(set).value();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(std::tuple(records[0].evalOrder, records[0].scopeId, records[1].dataPath), std::tuple(2, "", "p"));
  EXPECT_THAT(GPReadAllNames(set), Optional(ElementsAre("short", "a", "b")));
}

TEST_F(GlobalParamFilesTest, ReportsMalformedFiles) {
  EXPECT_EQ(GPReadAll(set), std::nullopt);
  // Of two text files, the last one read decides.
  scratch.Write("Rig_.gp", "# real parameters\n");
  scratch.Write("Rig_.gp2", "# integer parameters\nn t 1 0 9 1\n");
  EXPECT_EQ(GPReadAll(set), (Records{{GlobalParamType::integer, "n", "t", "1", "", "0", "9", "1", "", "", 1}}));
  // The same two contents with their places changed: now the file with nothing but a heading is
  // read last, and the whole read fails.
  std::filesystem::rename(scratch.Path("Rig_.gp2"), scratch.Path("Rig_.gp"));
  scratch.Write("Rig_.gp2", "# real parameters\n");
  EXPECT_EQ(GPReadAll(set), std::nullopt);

  scratch.Write("Rig_.qelgp", "<GLOBAL_PARAMS_LIST>\n<PARAMETER>\n</TYPE>\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(GPReadAll(set), std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "mismatched tag at line 3\n");
}

// The parameter a stands outside the list and the first TYPE outside a parameter, so both are
// passed over. An order of x and a type of 4 leave the defaults, so b has nothing but its name.
TEST_F(GlobalParamFilesTest, IgnoresMisplacedElements) {
  scratch.Write("Rig_.qelgp",
                "<GP><PARAMETER><VARNAME>a</VARNAME></PARAMETER><GLOBAL_PARAMS_LIST><TYPE>1</TYPE>"
                "<PARAMETER EVAL_ORDER='x'><TYPE/><TYPE>4</TYPE><VARNAME>b</VARNAME></PARAMETER>"
                "</GLOBAL_PARAMS_LIST></GP>");
  EXPECT_EQ(GPReadAll(set), Records{{.name = "b"}});
}

// Each change would break the line when read again: an empty unit removes a word, a blank adds
// one, a line break splits it, and the type none has no section. The write has to fail before
// either old file is touched.
TEST_F(GlobalParamFilesTest, ARecordThatCouldNotBeReadAgainLeavesTheOldFiles) {
  ASSERT_TRUE(GPWrite(set, Records{gap}));
  const Records old = GPReadAll(set).value();
  using Spoiler = void (*)(GlobalParamRecord&);
  for (const Spoiler spoil : std::initializer_list<Spoiler>{
           [](auto& record) { record.unit = ""; },
           [](auto& record) { record.unit = "N m"; },
           [](auto& record) { record.title = "two\nlines"; },
           [](auto& record) { record.dataPath = "a b"; },
           [](auto& record) { record.type = GlobalParamType::none; },
           [](auto& record) { record.name = "text", record.title = "parameters"; },
       }) {
    GlobalParamRecord spoilt = gap;
    spoil(spoilt);
    EXPECT_FALSE(GPWrite(set, Records{mode, spoilt}));
    EXPECT_EQ(GPReadAll(set), old);
  }
  // A lone 0xE9 is not UTF-8, so the XML is refused too. The count of 2 shows that no third file,
  // finished or temporary, is left.
  EXPECT_FALSE(GPWriteXml(set, Records{{.name = "not UTF-8: \xE9"}}));
  EXPECT_EQ(FileCount(), 2);
}

// Writing to /dev/full fails for lack of space. Although only the second file is affected, the
// first must keep its old text, so neither may be replaced until both are written.
TEST_F(GlobalParamFilesTest, AFullDeviceFailsTheWrite) {
  scratch.Write("Rig_.gp", "old");
  std::filesystem::create_symlink("/dev/full", scratch.Path("Rig_.gp2"));
  EXPECT_FALSE(GPWrite(set, Records{gap}));
  EXPECT_EQ(Contents("Rig_.gp"), "old");
  EXPECT_EQ(FileCount(), 2);
  std::filesystem::create_symlink("/dev/full", scratch.Path("Rig_.qelgp"));
  EXPECT_FALSE(GPWriteXml(set, Records{gap}));
}

}  // namespace
}  // namespace qel
