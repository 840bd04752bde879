/*
 * Checks the text helpers, the handling of paths, the names of a run's files and the reading and
 * writing of lines. The plain text and path functions are tested with values alone. The rest work
 * on the run file names kept in the fixture's system: a test sets a base name, directories or a
 * suffix there, and later calls derive names from them or open files in a scratch directory.
 * Refusals are checked through empty results and the messages recorded by the fixture.
 */
#include <array>
#include <cerrno>
#include <climits>

#include "runtime/core/line_io.hpp"
#include "runtime/core/paths.hpp"
#include "runtime/core/text.hpp"
#include "runtime/core/titles.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/comma_locale.hpp"
#include "tests/support/fifo_writer.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

TEST(Text, TrimsAndSplits) {
  EXPECT_EQ(StripLineEnd(" a \r\n"), " a ");
  // Blanks are spaces alone here: the tab stays, and it also ends the count of leading spaces
  // below. TrimWhitespace removes tabs and line ends too.
  EXPECT_EQ(TrimTrailingBlanks(" a\t  "), " a\t");
  EXPECT_EQ(CountLeadingSpaces("  \ta"), 2U);
  EXPECT_EQ(TrimWhitespace("\t a b\r\n"), "a b");
  EXPECT_EQ(TrimWhitespace(" \n"), "");
  EXPECT_EQ(DropFirstToken("  one   two three"), "two three");
  EXPECT_EQ(DropFirstToken(" one"), "");
  // An empty piece between two separators is kept, but a separator at the very end adds none.
  EXPECT_THAT(SplitString("a,,b;", ",;"), ElementsAre("a", "", "b"));
  EXPECT_THAT(SplitWords(" a\t b\n"), ElementsAre("a", "b"));
}

TEST(Text, Edits) {
  std::string text = "Ab-aB-ab";
  // Each call replaces one match: "ab" fits the last part exactly, giving "Ab-aB-x", and then "AB"
  // without regard to case takes the first, giving "yy-aB-x".
  EXPECT_TRUE(ReplaceSubstring(text, "ab", "x"));
  EXPECT_TRUE(ReplaceSubstringNoCase(text, "AB", "yy"));
  EXPECT_FALSE(ReplaceSubstringNoCase(text, "xz", ""));
  EXPECT_EQ(ReplaceChar(text, '-', '+'), 2U);
  EXPECT_EQ(text, "yy+aB+x");
  EXPECT_EQ(CollapseBlanks("  a   b "), " a b ");
  // The end position is exclusive, so 1 and 3 enclose "bc". A range that runs backwards is
  // refused.
  EXPECT_EQ(BracketSubstring("abcdef", 1, 3), "a(bc)def");
  EXPECT_EQ(BracketSubstring("abcdef", 3, 1), std::nullopt);
  EXPECT_EQ(QuoteNewlines("a\nb"), "['a' char(10) 'b']");
  // Newlines of the input are written as char(10), so the two real ones in the result are breaks
  // that the function adds to long output.
  EXPECT_EQ(std::ranges::count(QuoteNewlines(std::string(52, '\n')), '\n'), 2);
}

TEST(Text, ComparesValuesAsNumbers) {
  using Texts = std::vector<std::optional<std::string_view>>;
  // A missing value is passed over after the first position, but in the first it stands for 0: it
  // equals "0.0" and differs from "1". An empty list or a text that is no number is never equal,
  // so "x" does not pass for 0.
  EXPECT_TRUE(AllValuesEqual(Texts{"1.5", std::nullopt, "15e-1"}));
  EXPECT_TRUE(AllValuesEqual(Texts{std::nullopt, "0.0"}));
  for (const Texts& texts : {Texts{}, Texts{"x"}, Texts{std::nullopt, "1"}, Texts{"1", "2"}, Texts{"0", "x"}}) {
    EXPECT_FALSE(AllValuesEqual(texts));
  }
}

TEST(Paths, NormalizesWholeComponents) {
  // A ".." cancels the component before it, but is kept where there is none, even after the root.
  // Names such as ".b" and "..b" are ordinary components, a leading "./" survives, and a relative
  // path that cancels out becomes ".".
  const std::pair<const char*, const char*> cases[] = {
      {"a/b/../d", "a/d"}, {"a//b/./d/", "a/b/d"}, {"/../x", "/../x"}, {"../../x", "../../x"},
      {"a/.b", "a/.b"},    {"a/..b/.", "a/..b"},   {"a/..", "."},      {"/a/..", "/"},
      {"./a", "./a"},      {"a/../../b", "../b"},  {"/", "/"},         {"", ""},
  };
  for (const auto& [path, normal] : cases) EXPECT_EQ(NormalizePath(path), normal) << path;
}

TEST(Paths, StripsOnlyTheExtensionOfTheLastComponent) {
  std::string name = "a.b/c.d.data";
  // The result is the length of the extension without its dot, 4 for "data". A dot in a directory
  // name or at the start of the file name begins no extension.
  EXPECT_EQ(StripExtension(name), 4U);
  EXPECT_EQ(name, "a.b/c.d");
  for (std::string kept : {"a.b/c", ".profile", ""}) EXPECT_EQ(StripExtension(kept), std::nullopt) << kept;
}

class RunFilesTest : public RuntimeTest {
 protected:
  // A reference into the system, so the names a test sets are those that calls taking the whole
  // system see.
  RunFileNames& files = system.runFiles;
  test::ScratchDirectory scratch;
};

TEST_F(RunFilesTest, ExpandsCircuitNamesAndVariables) {
  const test::ScopedVariable root("QEL_TEST_ROOT", "/opt/q");
  SetRunFileNames(files, "$QEL_TEST_ROOT/Plant_.exe");
  // Variables are replaced at the start of a path and nowhere else, and of two ${circuit_name}
  // just the first. The circuit name is the base name without its directory and "_.exe"; the full
  // one keeps the directory.
  const std::pair<const char*, const char*> cases[] = {
      {"$QEL_TEST_ROOT/a.data", "/opt/q/a.data"},
      {"%QEL_TEST_ROOT%\\a/b", "/opt/q/a/b"},
      {"$QEL_TEST_ROOT", "/opt/q"},
      {"${full_circuit_name}.data", "/opt/q/Plant.data"},
      {"x/${circuit_name}/${circuit_name}", "x/Plant/${circuit_name}"},
      {"x/$QEL_TEST_ROOT", "x/$QEL_TEST_ROOT"},
  };
  for (const auto& [path, expanded] : cases) EXPECT_EQ(ExpandPath(files, path), expanded);
  std::string inPlace = "$QEL_TEST_ROOT/a";
  EXPECT_TRUE(ExpandEnvVarInPlace(inPlace));
  EXPECT_EQ(inPlace, "/opt/q/a");
  EXPECT_EQ(printed.errors, "");
}

TEST_F(RunFilesTest, RefusesAnUnknownVariableAndAPathThatWouldBeCut) {
  const test::ScopedVariable root("QEL_TEST_ROOT", std::string(509, 'r'));
  const test::ScopedVariable unset("QEL_TEST_UNSET", std::nullopt);
  EXPECT_EQ(ExpandEnvVarInPath("$QEL_TEST_UNSET/a"), std::nullopt);
  EXPECT_EQ(printed.TakeErrors(),
            "Cannot interpret path of file $QEL_TEST_UNSET/a. QEL_TEST_UNSET is not a known environment variable.\n");
  // 509 letters plus "/a" make 511, the longest result accepted; one more character is refused
  // rather than cut off.
  EXPECT_EQ(ExpandEnvVarInPath("$QEL_TEST_ROOT/a").value().size(), 511U);
  EXPECT_EQ(ExpandEnvVarInPath("$QEL_TEST_ROOT/ab"), std::nullopt);
  EXPECT_THAT(printed.TakeErrors(), HasSubstr("too long (exceeds 512 characters)"));
}

TEST_F(RunFilesTest, NamesFilesInTwoDirectories) {
  SetRunBaseName(files, "C:\\models\\Plant_.exe", "3");
  SetWorkingDirectory(files, "/runs\\");
  SetResultsDirectory(files, "out/");
  // The setters store the parts and this call joins them, so it is repeated after the results path
  // changes below. The base name's own directory gives way to the working directory, and the state
  // and Jacobian files get no run suffix.
  BuildRunFileNames(files);
  EXPECT_EQ(GetStateFileName(files), "/runs/Plant_.state");
  EXPECT_EQ(GetParamFileName(files), "/runs/Plant_.data.3");
  EXPECT_EQ(GetJacFileName(files), "out/Plant_.jac");
  EXPECT_EQ(GetErrFileName(files), "out/Plant_.err.3");
  EXPECT_EQ(GetResultsFileName(files), "out/Plant_.results.3");
  EXPECT_EQ(MakeDataPath(files, "map.data"), "/runs/map.data");
  EXPECT_EQ(MakeDataPath(files, "/map.data"), "/map.data");

  SetResultsFilePath(files, "a\\b");
  BuildRunFileNames(files);
  EXPECT_EQ(GetResultsFileName(files), "a/b");
}

TEST_F(RunFilesTest, RemovesOnlyTheTemporaryCopies) {
  SetRunFileNames(files, scratch.Path("Plant_"), "3");
  const std::string original = scratch.Write("Plant_.data.3", "");
  const std::array copies = {scratch.Write("Plant_.data.3.rld", ""), scratch.Write("Plant_.qelgp.3.rld", "")};
  RemoveTempParamFiles(files);
  // Nothing is removed until the flag says that temporary copies are in use. The flag also makes
  // the parameter file name refer to the copy, while the original stays on disk.
  EXPECT_TRUE(IsFile(copies[0]));
  SetTempDataFlag(files);
  EXPECT_EQ(GetParamFileName(files), copies[0]);
  RemoveTempParamFiles(files);
  EXPECT_FALSE(IsFile(copies[0]) || IsFile(copies[1]));
  EXPECT_TRUE(IsFile(original));
  EXPECT_EQ(GetRunFileExtension(files), ".3");
}

TEST_F(RunFilesTest, NamesOnlyATemporaryDirectoryThatItHasMade) {
  // TEMP names a directory that does not exist, so the search has to move on to TMP.
  const test::ScopedVariable temp("TEMP", scratch.Path("missing"));
  const test::ScopedVariable tmp("TMP", scratch.path());
  const std::string made = CreateTempDirectory("run").value();
  EXPECT_THAT(made, StartsWith(scratch.Path("run")));
  EXPECT_TRUE(IsDirectory(made));
  // The name is longer than common file systems allow, so creation fails and no name is returned.
  EXPECT_EQ(CreateTempDirectory(std::string(300, 'x')), std::nullopt);
}

TEST_F(RunFilesTest, NamesTheDataPathFileOfACoupledRun) {
  RunModeRecord& mode = context.runMode;
  SetRunBaseName(files, "Plant_", "3");
  EXPECT_EQ(mode.GetRunModeDataPath(files), std::nullopt);
  mode.SetRunMode(1);
  EXPECT_EQ(mode.GetRunModeDataPath(files), "Plant_.cfd1d.dp.3");
  // 502 letters and the nine of ".cfd1d.dp" come to 511, the same limit as for expanded paths.
  EXPECT_TRUE(mode.SetRunModeDataPath(std::string(502, 'x'), std::nullopt));
  EXPECT_FALSE(mode.SetRunModeDataPath(std::string(503, 'x'), std::nullopt));
}

TEST_F(RunFilesTest, ReadsLines) {
  const std::string longLine(5000, 'x');
  const File file(scratch.Write("lines", "\r\n   \n  " + longLine + "\r\n\n \nabcdef\n\nlast"), "r");
  // The empty line is returned, but the next one, made of spaces, is skipped, and the long line
  // loses its leading blanks. Its 5000 letters must arrive whole.
  EXPECT_EQ(ReadNextLine(file.get(), EmptyLines::keep), "");
  EXPECT_EQ(ReadNextLine(file.get(), EmptyLines::keep), longLine);
  int count = 0;
  // A size of 5 leaves room for four characters, so "ef" remains for the next read. The count
  // covers the two blank lines skipped and this one.
  EXPECT_EQ(ReadLineCounting(file.get(), 5, count), "abcd");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GetNonBlankLine(file.get(), 5), "ef");
  EXPECT_EQ(ReadLineOrBlank(file.get(), 5), " ");
  EXPECT_EQ(ReadWholeLine(file.get()), "last");
  EXPECT_EQ(ReadWholeLine(file.get()), std::nullopt);
  EXPECT_FALSE(File(scratch.path(), "r"));
}

// What every reader of an outside file is handed: a regular file or nothing, never a FIFO to wait for, and why not.
TEST_F(RunFilesTest, OpensOnlyARegularFileForReadingAndKeepsWhyNot) {
  const test::FifoWriter writer(scratch.MakeFifo("fifo"));
  for (const char* mode : {"r", "rb"}) {
    const File fifo(scratch.Path("fifo"), mode);
    EXPECT_FALSE(fifo) << mode;
    EXPECT_TRUE(fifo.failure().notRegular) << mode;
    EXPECT_TRUE(File(scratch.Path("missing"), mode).failure().IsAbsence()) << mode;
  }
  const File directory(scratch.path(), "w");
  EXPECT_FALSE(directory);
  // Opening a directory for writing fails in the system call itself, and the failure still says
  // that it is no regular file.
  EXPECT_EQ(directory.failure().error, EISDIR);
  EXPECT_TRUE(directory.failure().notRegular);
}

TEST_F(RunFilesTest, ReadsNumbersWhateverTheHostsLocale) {
  const test::CommaLocale comma;
  const File file(scratch.Write("numbers", "1.5\n-2e1 7 4294967296 x"), "r");
  std::array<double, 2> reals{};
  std::array<int, 2> ints{};
  EXPECT_TRUE(ReadRealsAndInts(file.get(), reals, ints));
  EXPECT_THAT(reals, ElementsAre(1.5, -20));
  // 4294967296 is 2 to the power 32 and does not fit an int; it is held at the largest value
  // instead of wrapping to 0.
  EXPECT_THAT(ints, ElementsAre(7, INT_MAX));
  EXPECT_FALSE(ReadRealsAndInts(file.get(), {}, ints));
  // Passing a message turns the failure at "x" from a false result into a fatal exit.
  EXPECT_EQ(FatalMessageOf([&] { ReadRealsAndInts(file.get(), reals, {}, "bad file"); }), "bad file\n");
}

TEST_F(RunFilesTest, WrapsLongLines) {
  File file(scratch.Path("wrapped"), "w");
  std::string line = "x =";
  // The limit is tested against the line as it stands: "x = 1" has exactly 5 characters and still
  // takes " 2", reaching 7, and then " 3" goes to a new line after the "+".
  for (const char* piece : {" 1", " 2", " 3"}) AppendAndWrap(line, piece, file.get(), "+", 5);
  WriteLineAndReset(line, file.get(), std::nullopt);
  // Closing first makes sure that buffered text is in the file before it is read back.
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(test::ReadFile(scratch.Path("wrapped")), "x = 1 2\n+ 3\n");
}

TEST_F(RunFilesTest, FindsTitles) {
  SetRunFileNames(files, scratch.Path("Plant_"));
  PrintStateTitle(system, stdout, 1);
  PrintStateTitle(system, stdout, 4);
  EXPECT_EQ(printed.TakeErrors(), "Can't open file " + files.stateFile +
                                      "\nCall to PrintStateTitle ignored.\n"
                                      "State number 4 should be in the range 1 to 3\n");
  // Two titles for three states: the third is within range but has no title, so an empty line is
  // printed.
  scratch.Write("Plant_.state", "angle\nspeed\n");
  PrintStateTitle(system, stdout, 2);
  PrintStateTitle(system, stdout, 3);
  EXPECT_EQ(printed.TakeOutput(), " speed\n\n");

  scratch.Write("Plant_.ssf", "1 MASS instance 1 force [N]\n1 MASS instance 11 force [N]\n");
  EXPECT_EQ(FindVariableRank(system, "MASS", 11, "force"), 1);
  // The name must match as a whole: "for" is not found although "force" begins with it.
  EXPECT_EQ(FindVariableRank(system, "MASS", 1, "for"), std::nullopt);
  EXPECT_EQ(printed.errors, "\nUnable to find rank of variable ' MASS instance 1 for '\n");
}

}  // namespace
}  // namespace qel
