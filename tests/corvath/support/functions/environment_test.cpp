/*
 * Runs the file, directory, environment, clock and resource-path functions against the real
 * system. Most tests write files below a scratch directory, call a function on their paths and
 * compare what comes back; a failure is caught as text by ErrorOf and matched by a part of its
 * message. The readers keep a file open between calls, so the order of calls on one path matters.
 * The fixture counts open descriptors before and after each of its tests, which turns a stream
 * left behind into a failure.
 */
#include "corvath/support/functions/environment.hpp"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <tuple>

#include "corvath/support/functions/directory_stream.hpp"
#include "corvath/support/functions/file_lines.hpp"
#include "corvath/support/functions/file_position_cache.hpp"
#include "corvath/support/functions/resources_directory.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"
#include "tests/support/fifo_writer.hpp"
#include "tests/support/scratch.hpp"

namespace corvath {
namespace {

using testing::HasSubstr;
using Texts = std::vector<std::string>;

// Copies the characters into strings, so that comparisons look at contents and not at pointers.
Texts TextsOf(StringArray array) { return {array.data.begin(), array.data.end()}; }

// The prefix lets one comparison check both results: "<end>" matches only if the end was reported
// and the line is empty.
std::string LineAt(const std::string& path, int lineNumber) {
  const auto [line, atEndOfFile] = readLineAtRecord(path, lineNumber);
  return atEndOfFile ? std::string("<end>") + line : line;
}

class Surroundings : public InEvaluation {
 protected:
  // This body runs before scratch is destroyed, and the count it compares with was taken before
  // scratch existed.
  ~Surroundings() override { EXPECT_EQ(test::OpenDescriptors(), descriptors); }

  // Must stay declared ahead of scratch, since members are initialised in the order of their
  // declaration.
  const int descriptors = test::OpenDescriptors();
  test::ScratchDirectory scratch;
};

TEST_F(Surroundings, AllReadersAgreeOnTheLinesOfAFile) {
  const std::string longLine(300, 'x');
  // A last line counts without its line end, and a lone line end makes one empty line. A carriage
  // return is dropped at the end of a line, even at the end of the file, but kept inside one.
  const std::pair<std::string, Texts> cases[] = {{"", {}},
                                                 {"\n", {""}},
                                                 {"a\nb", {"a", "b"}},
                                                 {"a\n\nb\n", {"a", "", "b"}},
                                                 {longLine + "\r\na\rb\r", {longLine, "a\rb"}}};
  for (const auto& [bytes, expected] : cases) {
    const std::string path = scratch.Write("lines.txt", bytes);
    EXPECT_EQ(TextsOf(readAllLinesArray(path)), expected);
    int lineNumber = 0;
    for (const std::string& line : expected) EXPECT_EQ(LineAt(path, ++lineNumber), line);
    // For "a\nb" the numbers asked for are 3, 7, 0 and INT32_MIN. Reading past the end also lets
    // go of the open file, which the next case needs because it writes to the same path.
    for (const int missing : {lineNumber + 1, lineNumber + 5, 0, INT32_MIN}) EXPECT_EQ(LineAt(path, missing), "<end>");
  }
}

TEST_F(Surroundings, AFileStaysOpenUntilItsEndIsReached) {
  const std::string path = scratch.Write("lines.txt", "1\n2\n3\n4\n5\n");
  EXPECT_EQ(LineAt(path, 2), "2");
  // The removed file lives on through the open stream, so the numbers below, backward steps
  // included, must still come from the old contents.
  std::filesystem::remove(path);
  scratch.Write("lines.txt", "new\n");
  for (const int lineNumber : {3, 5, 2, 2, 1}) EXPECT_EQ(LineAt(path, lineNumber), std::to_string(lineNumber));
  // Reaching the end gives up the old stream; the next call opens the path afresh and finds the
  // new file.
  EXPECT_EQ(LineAt(path, 6), "<end>");
  EXPECT_EQ(LineAt(path, 1), "new");

  // Two overlapping readers hand back a stream each; the fixture sees to it that neither stays open.
  platform::File first = openFileAtLine(path, 1);
  storeFilePosition(openFileAtLine(path, 0), path, 0);
  storeFilePosition(std::move(first), path, 1);
  releaseCachedFile(path);
}

TEST_F(Surroundings, UnreadableFilesAreRuntimeErrors) {
  const std::string tooLong = scratch.Write("long.txt", "short\n" + std::string(10000, 'x'));
  const char* line = nullptr;
  EXPECT_THAT(ErrorOf([&] { LineAt(scratch.Path("none"), 1); }), HasSubstr("for reading:\nNo such file"));
  EXPECT_THAT(ErrorOf([&] { LineAt(scratch.path(), 2); }), HasSubstr("Is a directory"));
  EXPECT_THAT(ErrorOf([&] { ModelIo_countFileLines(scratch.path()); }), HasSubstr("Is a directory"));
  EXPECT_THAT(ErrorOf([&] { ModelIo_readAllLines(scratch.path(), {&line, 1}); }), HasSubstr("Is a directory"));
  EXPECT_THAT(ErrorOf([&] { LineAt(tooLong, 2); }), HasSubstr("Error when reading line 2"));
  EXPECT_THAT(ErrorOf([&] { readAllLinesArray(tooLong); }), HasSubstr("allocate string for reading line 2"));

  // Nothing but a regular file is read, and none is waited for.
  const test::FifoWriter writer(scratch.MakeFifo("fifo"));
  for (const std::string& special : {scratch.Path("fifo"), std::string("/dev/null")}) {
    const std::string refusal = "Not possible to open file \"" + special + "\" for reading:\nNot a regular file\n";
    EXPECT_THAT(ErrorOf([&] { LineAt(special, 1); }), HasSubstr(refusal));
    EXPECT_THAT(ErrorOf([&] { ModelIo_countFileLines(special); }), HasSubstr(refusal));
  }
}

TEST_F(Surroundings, AListingNeedsTheRightCount) {
  EXPECT_THAT(TextsOf(getFileNamesArray(scratch.path(), 0)), testing::IsEmpty());
  for (const char* name : {"a", "..b", "sub/c"}) scratch.Write(name, "");
  // The entry c lies one level down and is not listed. "..b" is an ordinary name, although it
  // begins like the parent entry, which is left out.
  EXPECT_THAT(TextsOf(getFileNamesArray(scratch.path(), 3)), testing::UnorderedElementsAre("a", "..b", "sub"));

  // The directory holds three entries, and the count must match exactly: 2 and 4 fail with
  // different messages.
  const std::tuple<std::string, int, const char*> failures[] = {
      {scratch.path(), 2, "More files in this directory as reported by nFiles (= 2)"},
      {scratch.path(), 4, "Less files (= 3) found as defined by argument nNames (= 4)"},
      {scratch.path(), -1, "negative"},
      {scratch.Path("a"), 0, "Not a directory"},
      {scratch.Path("a/b"), 0, "No such file"},
      {"", 0, "1: Not possible to get file names of \"\":\nNot a directory"}};
  for (const auto& failure : failures) {
    const auto& [path, count, message] = failure;
    EXPECT_THAT(ErrorOf([&] { getFileNamesArray(path, count); }), HasSubstr(message));
  }
  while (ModelicaAllocateStringWithErrorReturn(0) != nullptr) continue;
  // The loop above has used up the string memory until not even an empty string fits, so the right
  // count now fails for want of storage.
  EXPECT_THAT(ErrorOf([&] { getFileNamesArray(scratch.path(), 3); }), HasSubstr("Not enough storage"));
}

TEST_F(Surroundings, DirectoryPositionsCountEntries) {
  scratch.Write("a", "");
  directory::DIR stream = directory::opendir(scratch.path()).value();
  Texts names;
  while (const auto entry = readdir(stream)) names.emplace_back(entry->d_name);
  // The loop ends on an empty result, and a zero errno tells the end of the directory from a
  // failed read.
  EXPECT_EQ(errno, 0);
  ASSERT_THAT(names, testing::UnorderedElementsAre(".", "..", "a"));

  seekdir(stream, 2);
  // A refused position leaves the stream where it was, at 2, so the next read returns the third
  // name.
  seekdir(stream, -2);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(telldir(stream), 2);
  EXPECT_EQ(readdir(stream).value().d_name, names[2]);
  // With three entries, 4 lies past the end; -1 is what telldir reports there and, unlike -2, is
  // accepted as a position.
  for (const int end : {4, -1}) {
    seekdir(stream, end);
    EXPECT_EQ(telldir(stream), -1);
    EXPECT_FALSE(readdir(stream));
  }
}

TEST_F(Surroundings, EnvironmentVariables) {
  // An unset variable and an empty one both give an empty value and differ in exists alone.
  // Backslashes become slashes for convert 1 but not for 2, so a nonzero value is not enough.
  const std::tuple<std::optional<std::string>, int, const char*> cases[] = {
      {std::nullopt, 0, ""}, {"", 0, ""}, {"a\\\\b/c", 1, "a//b/c"}, {"a\\b", 2, "a\\b"}};
  for (const auto& [value, convert, expected] : cases) {
    const test::ScopedVariable variable("CORVATH_TEST", value);
    const EnvironmentRecord found = getenvRecord("CORVATH_TEST", convert);
    EXPECT_STREQ(found.value, expected);
    EXPECT_EQ(found.exists, value.has_value());
  }
  const test::ScopedVariable variable("CORVATH_TEST", std::string(10000, 'x'));
  EXPECT_THAT(ErrorOf([] { getenvRecord("CORVATH_TEST", 0); }),
              testing::AllOf(HasSubstr("variable \"CORVATH_TEST\""), HasSubstr("ModelIo_getenv")));
}

TEST(LocalTime, IsTheSystemClockInTheLocalZone) {
  using namespace std::chrono;
  // POSIX zones count westward, so -13 means 13 hours ahead of universal time.
  const test::ScopedVariable zone("TZ", "EAST-13");
  // LocalTime carries whole milliseconds; without rounding down here, before could be later than
  // the converted time by a fraction of one.
  const auto before = floor<milliseconds>(system_clock::now());
  const LocalTime local = getLocalTime();
  // The hours may turn negative, which the sum carries into the previous day: 05:00 gives -8
  // hours, that is 21:00 the day before.
  const auto universal = sys_days(year(local.year) / local.month / local.day) + hours(local.hours - 13) +
                         minutes(local.minutes) + seconds(local.seconds) + milliseconds(local.milliseconds);
  EXPECT_TRUE(before <= universal && universal <= system_clock::now());
}

TEST(ResourcesDirectory, LiesBesideTheBinaries) {
  // The file name and the two directories above it are dropped, and a backslash is an ordinary
  // character of a name.
  EXPECT_EQ(ResourcesDirectoryOf("/units/a\\b/binaries/linux64/Corvath.so"), "/units/a\\b/resources/");
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
  const char* chosen = "elsewhere/";
  setResourcesDirectory(chosen);
  EXPECT_EQ(getResourcesDirectory(), chosen);
  // Null withdraws the chosen directory, after which the answer is derived from the running
  // program again.
  setResourcesDirectory(nullptr);
  EXPECT_EQ(getResourcesDirectory(), program.parent_path().parent_path().parent_path() / "resources/");
}

}  // namespace
}  // namespace corvath
