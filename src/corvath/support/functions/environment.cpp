#include "corvath/support/functions/environment.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "corvath/support/functions/directory_stream.hpp"
#include "corvath/support/runtime/messages.hpp"
#include "corvath/support/runtime/storage.hpp"
#include "corvath/support/text/convert.hpp"
#include "platform/c_locale.hpp"

namespace corvath {
namespace {

[[noreturn]] void FailListing(const std::string& directoryName, const std::string& reason) {
  ModelicaFormatError("Not possible to get file names of \"%s\":\n%s", directoryName.c_str(), reason.c_str());
}

}  // namespace

void ModelIo_getFileNames(const std::string& directoryName, std::span<const char*> names) {
  std::optional<directory::DIR> stream = directory::opendir(directoryName);
  if (!stream) {
    ModelicaFormatError("1: Not possible to get file names of \"%s\":\n%s", directoryName.c_str(),
                        std::strerror(errno));
  }

  std::size_t count = 0;
  while (const auto entry = directory::readdir(*stream)) {
    if (entry->d_name == "." || entry->d_name == "..") continue;
    if (count == names.size()) {
      FailListing(directoryName, platform::Format("More files in this directory as reported by nFiles (= %zu)", count));
    }
    names[count] = NewSimpleStringIfRoom(entry->d_name);
    if (names[count++] == nullptr) FailListing(directoryName, "Not enough storage");
  }
  if (errno != 0) FailListing(directoryName, std::strerror(errno));
  if (count != names.size()) {
    FailListing(directoryName, platform::Format("Less files (= %zu) found as defined by argument nNames (= %zu)", count,
                                                names.size()));
  }
  if (directory::closedir(std::move(*stream)) != 0) FailListing(directoryName, std::strerror(errno));
}

void ModelIo_getenv(const std::string& name, int convertToSlash, const char*& value, int& exists) {
  const char* found = std::getenv(name.c_str());
  char* copy = NewSimpleStringIfRoom(stringOrEmpty(found));
  if (copy == nullptr) {
    ModelicaFormatError("Not enough memory to allocate string for copying environment variable \"%s\".\n",
                        name.c_str());
  }
  if (convertToSlash == 1) toForwardSlashes(copy);
  value = copy;
  exists = found != nullptr;
}

StringArray getFileNamesArray(const std::string& directoryName, int nFiles) {
  const StringArray names = VectorAlloc<const char*>(nFiles);
  ModelIo_getFileNames(directoryName, names.data);
  return names;
}

EnvironmentRecord getenvRecord(const std::string& name, int convertToSlash) {
  const NamedCall call("ModelIo_getenv");
  EnvironmentRecord record{};
  ModelIo_getenv(name, convertToSlash, record.value, record.exists);
  return record;
}

LocalTime getLocalTime() {
  constexpr int firstYear = 1900;
  constexpr long nanosecondsPerMillisecond = 1'000'000;
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  tzset();  // localtime_r need not notice a changed time zone
  std::tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return {};
  return {.milliseconds = static_cast<int>(now.tv_nsec / nanosecondsPerMillisecond),
          .seconds = local.tm_sec,
          .minutes = local.tm_min,
          .hours = local.tm_hour,
          .day = local.tm_mday,
          .month = local.tm_mon + 1,
          .year = local.tm_year + firstYear};
}

int getProcessId() { return getpid(); }

void toForwardSlashes(char* text) { std::replace(text, text + std::strlen(text), '\\', '/'); }

}  // namespace corvath
