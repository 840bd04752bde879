/*
 * Unpacks a zip archive with libarchive into a fresh temporary directory and removes that
 * directory with the object.
 */
#include "host/unpacked_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "host/error.hpp"

namespace host {

// mkdtemp overwrites the X's in name, which then holds the real path. The path is made canonical
// because extraction below refuses to pass through symbolic links, and the temporary directory may
// lie behind one.
UnpackedArchive::UnpackedArchive() {
  std::string name = std::filesystem::canonical(std::filesystem::temp_directory_path()) / "fmu-XXXXXX";
  if (!mkdtemp(name.data())) throw Error("cannot create " + name);
  directory_ = name;
}

// The object is whole once the other constructor has run, so a failure here removes the directory.
UnpackedArchive::UnpackedArchive(const std::filesystem::path& path) : UnpackedArchive() {
  constexpr std::size_t blockSize = 1 << 16;
  constexpr int stayInside = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS;

  const std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
  // Passes only success and the end of the archive; even a libarchive warning throws.
  const auto check = [&](int result) {
    if (result == ARCHIVE_OK || result == ARCHIVE_EOF) return result;
    const char* reason = archive_error_string(reader.get());
    throw Error("cannot unpack " + path.string() + ": " + (reason ? reason : "the archive is damaged"));
  };

  archive_read_support_format_zip(reader.get());
  check(archive_read_open_filename(reader.get(), path.c_str(), blockSize));
  for (archive_entry* entry; check(archive_read_next_header(reader.get(), &entry)) != ARCHIVE_EOF;) {
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) check(ARCHIVE_FAILED);
    // The prefix turns an absolute entry such as /a/b into a path below the directory, and the
    // flags refuse ".." and links.
    archive_entry_set_pathname(entry, (directory_.string() + "/" + name).c_str());
    check(archive_read_extract(reader.get(), entry, stayInside));
  }
}

UnpackedArchive::~UnpackedArchive() {
  // With an error code remove_all reports a failure there instead of throwing from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace host
