// The support library's own log: a hook, and a stream each for information and for diagnostics.
//
// The unit sets none of them, so of all that is written here only the information lines of the "fixed" operations
// appear: those go to the master's logger instead.
#pragma once

#include <cstdio>
#include <string_view>

#include "corvath/support/runtime/messages.hpp"

namespace corvath {

struct RuntimeGlobals {
  std::FILE* logStream = nullptr;
  std::FILE* diagnosticLogStream = nullptr;  // warnings and errors
  std::string_view sourceName = "?????";
  bool prefixLines = false;  // start every line with the source's name, and echo nothing to the standard streams
  void (*messageHook)(MessageLevel level, std::string_view text) = nullptr;
};

// Shared by the process without a lock: a program that wants the log sets it up before it evaluates anything.
extern constinit RuntimeGlobals runtimeGlobals;

// To the hook and then to the level's stream, as it stands.
void writeMessageText(MessageLevel level, std::string_view text);

// At most 998 characters as a line. Warnings and errors get a heading and a blank line after them.
void writeFramedMessage(MessageLevel level, std::string_view text);
inline void writeInfoMessage(std::string_view text) { writeFramedMessage(MessageLevel::information, text); }

// To the hook alone if there is one, else as an information line.
void putText(std::string_view text);

// One line from a text that is padded with blanks, and a number.
void fixedTextMessage(MessageLevel level, std::string_view text);
void fixedRealMessage(MessageLevel level, std::string_view text, double value);
void fixedIntegerMessage(MessageLevel level, std::string_view text, int value);
inline void fixedIntegerInfo(std::string_view text, int value) {
  fixedIntegerMessage(MessageLevel::information, text, value);
}

}  // namespace corvath
