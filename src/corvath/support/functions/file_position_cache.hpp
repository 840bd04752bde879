// Open text files, remembered by the exact bytes of their names together with how many lines have been read, so that a
// model that asks for one line per call reads its file once. All instances and threads share the cache. A stream is
// lent to one reader at a time; those still remembered are closed when the library is unloaded.
#pragma once

#include <string>

#include "platform/file.hpp"

namespace corvath {

// A stream behind the first `lineNumber` lines; at the end of the file if there are fewer or the number is negative.
// A file that cannot be opened is a runtime error.
platform::File openFileAtLine(const std::string& fileName, int lineNumber);

// Remembers a stream that stands behind `lineNumber` lines, in place of any other of that name.
void storeFilePosition(platform::File stream, const std::string& fileName, int lineNumber);

void releaseCachedFile(const std::string& fileName);

}  // namespace corvath
