// What model code may ask about its surroundings: directories, environment variables, the clock and the process.
// Texts lie in the simple-string area.
#pragma once

#include <span>
#include <string>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// The entries other than "." and "..", unsorted. It is a runtime error unless there are exactly as many as `names`.
void ModelIo_getFileNames(const std::string& directoryName, std::span<const char*> names);

// An undefined variable has the empty value. With `convertToSlash` 1, and no other, backslashes become slashes.
void ModelIo_getenv(const std::string& name, int convertToSlash, const char*& value, int& exists);

// The forms for generated code.

struct EnvironmentRecord {
  const char* value;
  int exists;
};

StringArray getFileNamesArray(const std::string& directoryName, int nFiles);
EnvironmentRecord getenvRecord(const std::string& name, int convertToSlash);

struct LocalTime {
  int milliseconds;
  int seconds;
  int minutes;
  int hours;
  int day;    // from 1
  int month;  // from 1
  int year;
};

// All zero if the clock is beyond the calendar's range.
LocalTime getLocalTime();

int getProcessId();

void toForwardSlashes(char* text);

}  // namespace corvath
