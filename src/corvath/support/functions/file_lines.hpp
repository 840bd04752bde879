// Text files for model code, line by line. Lines count from 1 and come without their line feed and a carriage return
// before it. They lie in the simple-string area. A file that cannot be opened or read is a runtime error.
#pragma once

#include <span>
#include <string>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

int ModelIo_countFileLines(const std::string& fileName);

// Lines beyond the end of the file are empty.
void ModelIo_readAllLines(const std::string& fileName, std::span<const char*> lines);

// A line that does not exist is empty and sets `endOfFile` to 1. Until then the file stays open for the next call.
const char* ModelIo_readLineAt(const std::string& fileName, int lineNumber, int& endOfFile);

// The forms for generated code.

struct ReadLineRecord {
  const char* line;
  int atEndOfFile;
};

ReadLineRecord readLineAtRecord(const std::string& fileName, int lineNumber);
StringArray readAllLinesArray(const std::string& fileName);

}  // namespace corvath
