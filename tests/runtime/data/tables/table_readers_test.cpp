/*
 * Reads tables of several formats from scratch files and checks their values, labels, printed
 * reports and errors. The variable QEL points at the scratch directory, so a name such as $QEL/t
 * leads to a file that a test can rewrite or delete. In this way the tests tell apart the three
 * places a table can come from: the cache, the file and the embedded copy. Cache and embedded
 * copies belong to the system object, and QelcallAtEnd drops both. Tables are kept as written and
 * converted to the requested units on each reading.
 */
#include "runtime/data/tables/table_readers.hpp"

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "runtime/core/at_end.hpp"
#include "runtime/data/tables/table_files.hpp"
#include "runtime/data/units/embedded_units.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/comma_locale.hpp"
#include "tests/support/fifo_writer.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Units = std::vector<std::string_view>;

class TableFiles : public RuntimeTest {
 protected:
  // The scratch directory holds no units file, so conversions need the embedded one.
  TableFiles() { RegisterEmbeddedUnitsFile(system); }

  // The file gives `written` without units and `converted` with them, and so do its cached and its embedded copy.
  template <class Table>
  void ExpectRoundTrip(std::string_view text, auto read, const Units& units, const Table& written, Table converted,
                       const std::string& report) {
    // Even where the locale has a decimal comma, 1.5 in a file must be read as 1.5 and not stop at
    // the 1.
    const test::CommaLocale locale;
    // Labels keep the file's own units even after a conversion, so callers leave them out of
    // "converted".
    converted.labels = written.labels;
    const std::string name = "$QEL/table.data";
    const std::string path = scratch.Write("table.data", text);
    EXPECT_EQ(read(name, units), converted);
    EXPECT_THAT(printed.TakeOutput(), HasSubstr(report));

    // Without the file only the cache can answer. Had the first reading stored its converted
    // values, the next would convert them twice and the one without units could not give
    // "written".
    std::remove(path.c_str());
    EXPECT_EQ(read(name, units), converted);
    EXPECT_EQ(read(name, {}), written);

    TableRegistry<Table>::AddEmbedded(system, "embedded", written);
    EXPECT_EQ(read("embedded", units), converted);
    EXPECT_EQ(printed.errors, "");
  }

  // Supplies the system; readers with further arguments get a lambda in their own test instead.
  auto Bind(auto reader) {
    return [this, reader](const std::string& name, RequestedUnits units) { return reader(system, name, units); };
  }

  // The errors so far, with "F" for the path.
  std::string TakeErrorsAbout(const std::string& path) {
    // Only the first mention of the path is replaced.
    std::string errors = printed.TakeErrors();
    if (const auto at = errors.find(path); at != std::string::npos) errors.replace(at, path.size(), "F");
    return errors;
  }

  test::ScratchDirectory scratch;
  // Has to be declared after "scratch", whose path it needs, as members are initialised in the
  // order of declaration.
  test::ScopedVariable installation{"QEL", scratch.path()};
};

TEST_F(TableFiles, ListRoundTrips) {
  // One value is taken per line, so 7 is left out, and the word "end" stops the reading before 9.
  // 1.5 kW becomes 1500 W.
  ExpectRoundTrip<Table0d>("# Table format: 0D\n# table_unit=kW\n1.5 7\n\n2.5\nend\n9\n", Bind(rtable0du), {"W"},
                           {{1.5, 2.5}, {.units = {"kW"}}}, {{1500, 2500}}, "\nConverted values from 'kW' to 'W'\n");
}

TEST_F(TableFiles, PairsRoundTrip) {
  // Numbers pair up across line ends, giving (0, 1), (0.5, 2) and (2, 4), and what follows a # is
  // dropped. The first requested unit is for the values, the second for the axis.
  ExpectRoundTrip<TableNd>(
      "\r\n  # Table format: 1D\r\n# 2 columns\r\n# table_unit = Nm\r\n# axis1_unit = min\r\n0 1\r\n0.5 2 2\r\n4 # 5 6",
      Bind(rtable1du), {"Nm", "s"}, {{{0, 0.5, 2}}, {1, 2, 4}, {.units = {"Nm", "min"}}}, {{{0, 30, 120}}, {1, 2, 4}},
      "pairs read from file $QEL/table.data : 3\n\n\nConverted axis values from 'min' to 's'\n");
}

TEST_F(TableFiles, GridRoundTrips) {
  const auto read = [&](const std::string& name, RequestedUnits units) {
    return rtablendu(system, name, anyAxisCount, units);
  };
  // Unit slot 0 belongs to the table and slot n to axis n, while token slot 0 is already axis 1.
  // There is a token slot for each axis, though the header fills only the first.
  TableLabels labels = {.units = {"kW"}, .tokens = {"U"}};
  labels.units.Set(2, "km");
  labels.units.Set(3, "h");
  labels.tokens.GrowTo(3);
  // The sizes 2 3 1 come first, then the points of each axis, then 2 * 3 * 1 = 6 values. An axis
  // is converted only where both file and caller name a unit, so axes 1 and 3 stay as they are.
  ExpectRoundTrip<TableNd>(
      "# Table format: 3Dmap\n# table_unit = kW\n# axis2_unit = km\n# axis3_unit = h\n# axis1_token = U\n"
      "2 3 1\n1 2  3 4 5  6\n1 2 3 4 5 6\n",
      read, {"W", "V", "m"},  // the table has no unit for axis 1, and the caller none for axis 3
      {{{1, 2}, {3, 4, 5}, {6}}, {1, 2, 3, 4, 5, 6}, labels},
      {{{1, 2}, {3e3, 4e3, 5e3}, {6}}, {1e3, 2e3, 3e3, 4e3, 5e3, 6e3}},
      " : 2 x 3 x 1\n\nConverted axis 2 values from 'km' to 'm'\n\nConverted table values from 'kW' to 'W'\n");
}

TEST_F(TableFiles, T1dRoundTrips) {
  // A slice starts with its y and its number of points, 2.9 being cut to 2, and goes on with pairs
  // of x and value: y = 1 has (0, 1) and (1, 2), y = 2 has (3, 4).
  ExpectRoundTrip<TableT1d>(
      "# Table format: T1D\n# table_unit = kW\n# axis1_unit = min\n# axis2_unit = h\n1 2.9  0 1 1 2\n2 1  3 4\n",
      Bind(rtablemdu), {"W", "s", "s"}, {{2, 1}, {0, 1, 3}, {1, 2}, {1, 2, 4}, {.units = {"kW", "min", "h"}}},
      {{2, 1}, {0, 60, 180}, {3600, 7200}, {1e3, 2e3, 4e3}}, "Converted Y axis values from 'h' to 's'");
}

TEST_F(TableFiles, T3dRoundTrips) {
  // Each z is followed by its number of slices: z = 5 has two, with 2 and 1 points, and z = 6 has
  // one, with 1 point. Hence the lists 2, 1, 1 of points per slice and 2, 1 of slices per z.
  ExpectRoundTrip<TableT3d>(
      "# Table format: T3D\n# table_unit = kW\n# axis1_unit = min\n# axis2_unit = h\n# axis3_unit = km\n"
      "5 2\n1 2  0 1 1 2\n2 1  3 4\n6 1\n3 1  4 5\n",
      Bind(rtablem3du), {"W", "s", "s", "m"},
      {{2, 1, 1}, {2, 1}, {0, 1, 3, 4}, {1, 2, 3}, {5, 6}, {1, 2, 4, 5}, {.units = {"kW", "min", "h", "km"}}},
      {{2, 1, 1}, {2, 1}, {0, 60, 180, 240}, {3600, 7200, 10800}, {5e3, 6e3}, {1e3, 2e3, 4e3, 5e3}},
      "    4 x points\n    3 y points\n    2 z points\n");
}

TEST_F(TableFiles, XyRoundTrips) {
  const auto read = [&](const std::string& name, RequestedUnits units) { return rtablexyu(system, name, ";", units); };
  // Values are stored column by column, and a tab separates like the given semicolon. Units count
  // from column 1 with no slot for the table, so the W is dropped and km applies to column 2: 2.5
  // becomes 2500.
  ExpectRoundTrip<TableXy>(
      "# Table format: XY\n# table_unit = W\n# axis1_unit = s\n# axis2_unit = km\n1;2.5\t3\n# a remark\n4 ; 5;6 end\n",
      read, {"s", "m", "V"}, {2, 3, {1, 4, 2.5, 5, 3, 6}, {.units = {"s", "km"}}}, {2, 3, {1, 4, 2500, 5000, 3, 6}},
      "Read 2 rows and 3 columns from file $QEL/table.data.\n\nConverted column 2 values");
}

TEST_F(TableFiles, FaultyFilesAreRefusedWithTheirMessageAndNotCached) {
  using Reader = std::function<bool(const std::string&)>;
  const Reader pairs = [&](auto& name) { return rtable1du(system, name, Units{"W"}).has_value(); };
  const Reader grid2 = [&](auto& name) { return rtable2d(system, name).has_value(); };
  const Reader grid = [&](auto& name) { return rtablendu(system, name, anyAxisCount, {}).has_value(); };
  const Reader t1d = [&](auto& name) { return rtablemdu(system, name, {}).has_value(); };
  const Reader t3d = [&](auto& name) { return rtablem3du(system, name, {}).has_value(); };
  const Reader xy = [&](auto& name) { return rtablexyu(system, name, "", {}).has_value(); };
  const std::string unreadable = "Cannot read file 'F'.\n";
  const std::string tooLarge = "The total number of points (more than 2147483647) in 'F' will reach machine limits.\n";
  const std::string checkHeader = "\nCheck header of file 'F'.\n";
  const std::string checkData = "\nCheck data of file 'F'.\n";  // after each message that does not name it

  // Sizes are checked before they are used: 65536 * 32768 = 2147483648 is one above the limit, and
  // 4294967297 would wrap to 1 in 32 bits and let the three zeros pass for a 1 by 1 grid.
  // 2147483647 is within the limit, so that file fails only when its numbers run out. A count of
  // 0, or of 0.5 cut to 0, is reported as negative too.
  const std::tuple<Reader, std::string, std::string> cases[] = {
      {pairs, "", "\nFile 'F' is empty?\n"},
      {pairs, "# nothing\n1", "\nFile 'F' has no data.\n"},
      {pairs, "# 3 columns\n1 2 3", "\nFile 'F' contains more than 2 columns.\n"},
      {pairs, "# Table format: XY\n1 2", "\nThe file 'F' seems to be a 'XY' table whereas '1D' is expected.\n"},
      {pairs, "# no_unit here\n", "\nTrying to extract unit data with undefined table format.\n" + checkHeader},
      {pairs, "# Table format:\n# axis1_token = x\n",
       "\nTrying to extract token data with undefined table format.\n" + checkHeader},
      {grid, "# Table format: 3D\n# axis4_unit = m\n",
       "\nTrying to set axis 4 unit on table having only 3 axes.\n" + checkHeader},
      {grid, "# Table format: 2D\n# axis-1_unit = m\n",
       "\nTrying to set axis -1 unit on table having only 2 axes.\n" + checkHeader},
      {grid, "# Table format: 2D\n# axis0_token = x\n",
       "\nTrying to set axis 0 token on table having only 2 axes.\n" + checkHeader},
      {xy, "# Table format: XY\n# axis0_unit = m\n",
       "\nTrying to set axis 0 unit on table having only 2 axes.\n" + checkHeader},
      {grid, "1 1 0 0 0", "Unable to detect the dimension of the table in file 'F'.\n"},
      {grid2, "# Table format: 3D\n", "Table dimension does not correspond to input value (3 and 2).\n" + checkData},
      {grid2, "2", unreadable},
      {grid2, "1 1.5 0 0 0", unreadable},
      {grid2, "2 0", "The number of points for axis 2 is negative.\n" + checkData},
      {grid2, "65536 32768", tooLarge},
      {grid2, "4294967297 1 0 0 0", tooLarge},
      {grid2, "2147483647 1 0 1 2", "Cannot read x values from file 'F'.\n"},
      {grid2, "2 2 0 1 0 1 5 6 7", "Cannot read u values from file 'F'.\n"},
      {t1d, "0 1 0 0\n1 0", "The number of points for slice 2 is negative.\n" + checkData},
      {t1d, "0 2147483647 1 2 3", unreadable},
      {t1d, "0 1 0 0\n1", unreadable},
      {t1d, "0 nan", unreadable},
      {t1d, "0 1 0 0\n1 2147483647", tooLarge},
      {t3d, "0 -1e300", "The number of slices for T1D part 1 is negative.\n" + checkData},
      {t3d, "0 1 0 1 0 0\n1 1 0 0.5",
       "The number of points for slice 2 (slice 1 in T1D part 2) is negative.\n" + checkData},
      {t3d, "0 2000000000 0 1 0 0", unreadable},
      {t3d, "0 1e300", tooLarge},
      {xy, "1 2\n3\n", unreadable},
      {xy, "1 2\n3 4 5\n", unreadable},
  };
  for (const auto& [read, text, message] : cases) {
    // The cases share one path, so a refused table left in the cache could answer for a later
    // case.
    const std::string path = scratch.Write("faulty", text);
    EXPECT_FALSE(read(path)) << text;
    EXPECT_EQ(TakeErrorsAbout(path), message) << text;
  }

  // Units that do not convert, also in the cached copy.
  const std::string path = scratch.Write("faulty", "# Table format: 1D\n# table_unit = s\n1 2\n");
  // The first round reads the file, the second the cache, and both must fail alike.
  for (int reading = 0; reading < 2; ++reading) {
    EXPECT_FALSE(pairs(path));
    EXPECT_THAT(TakeErrorsAbout(path),
                testing::EndsWith("\nUnable to convert table values from 's' to 'W'\n" + checkData));
  }
  // Without requested units the same table is accepted, as only its conversion failed.
  EXPECT_TRUE(grid(path));
}

TEST_F(TableFiles, HeaderTakesAnySlotThatItsFormatHas) {
  const auto tokensOf = [&](std::string_view text) { return GetTableFileTokens(system, scratch.Write("t", text)); };
  // The size follows the highest slot set, not the number of slots filled, so a single far token
  // makes it 2000000000.
  const auto sparse = tokensOf("# Table format: XY\n# axis2000000000_unit = m\n# axis2000000000_token = far\n");
  EXPECT_EQ(sparse->size(), 2000000000);
  EXPECT_EQ((*sparse)[1999999999], "far");
  // The second format line allows axis 2 and keeps the token already set for axis 1.
  EXPECT_EQ(tokensOf("# Table format: 1D\n# axis1_token = a\n# Table format: 2D\n# axis2_token = b\n"),
            TextSlots({"a", "b"}));
  EXPECT_EQ(tokensOf("# Table format: 1D\n# axis1_token = arrows\n"), TextSlots());

  // An unknown format has one axis in the header, and as many as the caller says in the data.
  const std::string path = scratch.Write("t", "# Table format: ?\n# axis1_unit = km\n# axis1_token = x\n1 1 1 2 3 4 5");
  for (int reading = 0; reading < 2; ++reading) {
    // With three axes, 1 1 1 are the sizes, 2, 3 and 4 the axis points and 5 the value. Axis 1
    // turns from 2 km into 2000 m; the others have no unit in the file. The second round reads the
    // cache.
    EXPECT_THAT(rtable3du(system, path, Units{"W", "m", "m", "m"})->axes,
                ElementsAre(ElementsAre(2000), ElementsAre(3), ElementsAre(4)));
    EXPECT_EQ(GetTableFileTokens(system, path), TextSlots({"x"}));
  }
}

TEST_F(TableFiles, CacheComesBeforeFileAndFileBeforeEmbeddedCopy) {
  const auto value = [&] { return rtable1d(system, "$QEL/t").value().values.front(); };
  // For one name the first embedded table stays and the later one is ignored.
  rtable1d_add_embedded(system, "$QEL/t", {0}, {1});
  rtable1d_add_embedded(system, "$QEL/t", {0}, {-1});
  EXPECT_EQ(value(), 1);
  // A faulty file is an error and does not fall back on the embedded copy. That it is noticed at
  // all shows that the embedded table read above did not enter the cache.
  scratch.Write("t", "no table");
  EXPECT_FALSE(rtable1d(system, "$QEL/t"));

  rtable_cache_mode(system, false);
  scratch.Write("t", "0 2");
  EXPECT_EQ(value(), 2);
  // The reading with the cache off left nothing behind, so 3 comes from the file; it then stays
  // although 4 is written.
  rtable_cache_mode(system, true);
  scratch.Write("t", "0 3");
  EXPECT_EQ(value(), 3);
  scratch.Write("t", "0 4");
  EXPECT_EQ(value(), 3);

  // The first end drops the cached 3 and the embedded table, the second the 4 cached in the first
  // round, so each round reads the file anew.
  for (const double next : {4, 5}) {
    QelcallAtEnd(system, 0);
    EXPECT_FALSE(rtablend_is_embedded(system, "$QEL/t"));
    EXPECT_EQ(value(), next);
    scratch.Write("t", "0 5");
  }
}

// As root, which reads anything, the entries that cannot be opened are those that lead to no regular file, which are
// there but unreadable, and names whose lookup fails, for which the system's reason is given: the name below a loop of
// links stands for one below a directory that the user may not enter. None is waited for or read without end.
TEST_F(TableFiles, AnEntryOfTheNameThatCannotBeOpenedIsPassedOverWithAWarning) {
  scratch.Write("directory/inside", "");
  ASSERT_EQ(symlink("nowhere", scratch.Path("link").c_str()), 0);
  ASSERT_EQ(symlink("loop", scratch.Path("loop").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", scratch.Path("zero").c_str()), 0);
  const test::FifoWriter writer(scratch.MakeFifo("fifo"));
  const std::pair<std::string, std::string> cases[] = {
      {"directory", ""},
      {"link", ""},
      {"fifo", ""},
      {"zero", ""},
      {"loop/inside", "Too many levels of symbolic links"},
      {std::string(300, 'x') + "/inside", "File name too long"},
  };
  for (const auto& [entry, reason] : cases) {
    const std::string name = "$QEL/" + entry;
    const std::string path = "'" + scratch.Path(entry) + "'";
    const std::string warning =
        reason.empty() ? "\nWarning: file " + path + " exists but cannot be read; it is passed over.\n"
                       : "\nWarning: file " + path + " cannot be read (" + reason + "); it is passed over.\n";
    // The first reading has no embedded copy to turn to, so a failure to open follows the warning.
    // The second finds the copy added in between and prints the warning alone.
    EXPECT_FALSE(rtable1d(system, name));
    EXPECT_EQ(printed.TakeErrors(), warning + "\nImpossible to open file '" + name + "'.\n");

    rtable1d_add_embedded(system, name, {0}, {1});
    EXPECT_THAT(rtable1d(system, name)->values, ElementsAre(1));
    EXPECT_EQ(printed.TakeErrors(), warning);
  }

  // Neither asking for the format nor for the tokens warns, as the reading that follows does.
  EXPECT_EQ(GetTableFileFormat(system, "$QEL/link"), TableFormat::grid1d);
  EXPECT_EQ(GetTableFileTokens(system, "$QEL/link"), TextSlots());
  EXPECT_EQ(printed.errors, "");

  // No entry at all, not even below a file, which can hold none, is only missing.
  for (const std::string name : {"$QEL/absent", "$QEL/directory/inside/below"}) {
    EXPECT_FALSE(rtable1d(system, name));
    EXPECT_EQ(printed.TakeErrors(), "\nImpossible to open file '" + name + "'.\n");
  }
}

TEST_F(TableFiles, NamesAreExpandedOrTriedInTheWorkingDirectory) {
  scratch.Write("data/rig.txt", "0 1");
  SetWorkingDirectory(system.runFiles, scratch.path());
  EXPECT_TRUE(OpenTableFile(system, "data\\rig.txt"));
  EXPECT_TRUE(OpenTableFile(system, "%QEL%\\data\\rig.txt"));
  EXPECT_FALSE(OpenTableFile(system, "$QEL/data"));

  // 4 + 501 + 7 = 512 characters is the longest name accepted, and repeated slashes lead to the
  // same file. One more slash makes 513.
  const std::string longest = "data" + std::string(501, '/') + "rig.txt";
  EXPECT_TRUE(OpenTableFile(system, longest));
  EXPECT_EQ(printed.errors, "");
  EXPECT_FALSE(OpenTableFile(system, "data/" + longest.substr(4)));
  EXPECT_THAT(printed.TakeErrors(), HasSubstr("is too long\n(exceeds 512 characters).\n"));

  const test::ScopedVariable unset("QEL", std::nullopt);
  // The variable cannot be expanded, yet the embedded copy is found under the name as given, after
  // a message.
  rtable0d_add_embedded(system, "$QEL/list", Table0d{{7}});
  EXPECT_THAT(rtable0d(system, "$QEL/list")->values, ElementsAre(7));
  EXPECT_EQ(printed.TakeErrors(),
            "Cannot interpret path of file $QEL/list. QEL is not a known environment variable.\n");
}

TEST_F(TableFiles, FormatAndTokensComeFromTheFileOrElseTheEmbeddedCopy) {
  // One path gives three answers in turn, so a format is not remembered from one question to the
  // next.
  EXPECT_EQ(GetTableFileFormat(system, scratch.Write("a", "# Table format: T3D\n")), TableFormat::t3d);
  EXPECT_EQ(GetTableFileFormat(system, scratch.Write("a", "\n\nType of RSM: x\n")), TableFormat::responseSurface);
  EXPECT_EQ(GetTableFileFormat(system, scratch.Write("a", "1 2\n")), TableFormat::unknown);
  // Ten parts of a long line are as far as the search goes.
  const std::string longLine(10 * 2047, '0');
  EXPECT_EQ(GetTableFileFormat(system, scratch.Write("a", longLine + "\nType of RSM: x\n")), TableFormat::unknown);

  rtable2d_add_embedded(system, "grid", {0}, {0}, {1});
  rtable3d_add_embedded(system, "box", {1}, {2}, {3}, {4});
  EXPECT_EQ(rtable3d(system, "box"), (TableNd{{{1}, {2}, {3}}, {4}}));
  rtablemd_add_embedded(system, "curves", TableT1d{});
  rtable_set_tokens_embedded(system, "curves", TableFormat::t1d, {"W", "U"});
  EXPECT_EQ(GetTableFileFormat(system, "grid"), TableFormat::grid2d);
  EXPECT_EQ(GetTableFileFormat(system, "curves"), TableFormat::t1d);
  // A table without tokens gives empty slots, while a name with no table gives no value.
  EXPECT_EQ(GetTableFileTokens(system, "grid"), TextSlots());
  EXPECT_EQ(GetTableFileTokens(system, "curves"), TextSlots({"W", "U"}));
  EXPECT_EQ(printed.errors, "");

  EXPECT_FALSE(GetTableFileTokens(system, "none"));
  EXPECT_EQ(GetTableFileFormat(system, "none"), TableFormat::missing);
  // Two axes do not fit the three asked for, which prints the mismatch and then the failure to
  // open.
  EXPECT_FALSE(rtable3d(system, "grid"));
  EXPECT_EQ(GetTableFileFormat(system, "/dev/zero"), TableFormat::missing);
  EXPECT_EQ(printed.errors,
            "\nImpossible to open file 'none'.\nTable dimension does not correspond to requested value (3 and 2).\n"
            "\nImpossible to open file 'grid'.\n\nImpossible to open file '/dev/zero'.\n");
}

TEST_F(TableFiles, TextLinesKeepTheirCommentsInTheCache) {
  const std::string path = scratch.Write("lines", "# title\r\n\r\n  one\r\ntwo");
  // Comments are skipped in the result but kept in the cache; otherwise the later reading, with
  // the file gone, would lack the title.
  EXPECT_THAT(*rtablemlv(system, path, CommentLines::skip), ElementsAre("one", "two"));
  std::remove(path.c_str());
  EXPECT_THAT(*rtablemlv(system, path, CommentLines::keep), ElementsAre("# title", "one", "two"));

  const std::string blank = scratch.Write("blank", " \n\n");
  // A file with nothing but blank lines still gives a value, an empty one, along with a message. A
  // missing file gives none.
  EXPECT_EQ(rtablemlv(system, blank, CommentLines::keep), TextLines());
  EXPECT_FALSE(rtableml(system, "none", CommentLines::keep, IfMissing::staySilent));
  EXPECT_FALSE(rtablemlv(system, "none", CommentLines::keep));
  EXPECT_EQ(TakeErrorsAbout(blank), "The file 'F' is empty.Impossible to open file 'none'.");
}

TEST_F(TableFiles, EmbeddedTableIsMadeOnlyWhenReadAndOnlyOnce) {
  int made = 0;
  // Making the table again would give 2, so reading 1 twice shows that the first one is kept.
  rtable0d_add_embedded(system, "lazy", [&] { return Table0d{{static_cast<double>(++made)}}; });
  EXPECT_FALSE(rtable0d_is_embedded(system, "other"));
  EXPECT_EQ(made, 0);
  EXPECT_THAT(rtable0d(system, "lazy")->values, ElementsAre(1));
  EXPECT_THAT(rtable0d(system, "lazy")->values, ElementsAre(1));
}

}  // namespace
}  // namespace qel
