/*
 * Tries to open one path of each kind, from a regular file to a link that loops, and compares the
 * reported failure with a table. The entries are made in a scratch directory first, then each goes
 * through both OpenForReading and BinaryFile, which must agree on whether it opens. The number of
 * open descriptors has to be the same before and after.
 */
#include "platform/file.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/binary_file.hpp"
#include "tests/support/scratch.hpp"

namespace platform {
namespace {

// A socket's name stays behind in the directory once the socket is closed.
std::string MakeSocket(const test::ScratchDirectory& scratch, const std::string& name) {
  // The path is zeroed and the copy stops one byte short of its end, so it stays terminated.
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  const std::string path = scratch.Path(name);
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM, 0));
  EXPECT_EQ(bind(socket.number(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return path;
}

// Only a regular file opens, and nothing else leaves a descriptor behind or waits, not even a FIFO without a writer.
TEST(RegularFile, OnlyARegularFileOpensAndAnythingElseSaysWhy) {
  const test::ScratchDirectory scratch;
  ASSERT_EQ(symlink("nowhere", scratch.Path("link").c_str()), 0);
  // The link names itself, so following it never ends and gives ELOOP.
  ASSERT_EQ(symlink("loop", scratch.Path("loop").c_str()), 0);
  // An error of 0 with notRegular set means that the path was reached but is of the wrong kind.
  // The dangling link has the same ENOENT as the missing file, and notRegular alone tells them
  // apart.
  const struct {
    std::string path;
    int error;
    bool notRegular;
    const char* text;
  } cases[] = {
      {scratch.Write("file", "text"), 0, false, "Success"},
      {scratch.path(), EISDIR, true, "Is a directory"},
      {scratch.MakeFifo("fifo"), 0, true, "Not a regular file"},
      {"/dev/null", 0, true, "Not a regular file"},
      {MakeSocket(scratch, "socket"), 0, true, "Not a regular file"},
      {scratch.Path("link"), ENOENT, true, "No such file or directory"},
      {scratch.Path("missing"), ENOENT, false, "No such file or directory"},
      {scratch.Path("file/below"), ENOTDIR, false, "Not a directory"},
      {scratch.Path("loop"), ELOOP, false, "Too many levels of symbolic links"},
      {scratch.Path(std::string(300, 'x')), ENAMETOOLONG, false, "File name too long"},
  };
  // Counted once the cases exist, so that making them does not enter into the comparison.
  const int descriptors = test::OpenDescriptors();
  for (const auto& [path, error, notRegular, text] : cases) {
    SCOPED_TRACE(path);
    const OpenedStream opened = OpenForReading(path, "r");
    EXPECT_EQ(opened.failure.error, error);
    EXPECT_EQ(opened.failure.notRegular, notRegular);
    EXPECT_STREQ(opened.failure.Text(), text);
    // A missing file counts as absent, and so does a path below a file; a dangling link does not,
    // since something stands at that name.
    EXPECT_EQ(opened.failure.IsAbsence(), !notRegular && (error == ENOENT || error == ENOTDIR));
    const bool opens = error == 0 && !notRegular;
    EXPECT_EQ(BinaryFile::OpenExisting(path).isOpen(), opens);
    ASSERT_EQ(opened.stream != nullptr, opens);
    if (!opened.stream) continue;

    // Zeroed and longer than the four bytes of the file, so what is read is a terminated string.
    char read[8] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof read, opened.stream.get()), 4U);
    EXPECT_STREQ(read, "text");
    const int number = fileno(opened.stream.get());
    EXPECT_NE(fcntl(number, F_GETFL) & O_NONBLOCK, 0) << "a file that calls itself regular may still wait";
    EXPECT_NE(fcntl(number, F_GETFD) & FD_CLOEXEC, 0);
  }
  EXPECT_EQ(test::OpenDescriptors(), descriptors);
}

}  // namespace
}  // namespace platform
