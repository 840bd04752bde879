/*
 * Sends log text to an optional hook and to C streams picked by level, with all settings read from
 * one process-wide record. Framed messages add a heading and blank lines, then pass through the
 * same writer as plain ones. The fixed operations clean up a padded text, append a number where
 * there is one, and hand information to the calling thread's sink instead of the hook and streams.
 */
#include "corvath/support/runtime/message_output.hpp"

#include <algorithm>
#include <string>

#include "platform/c_locale.hpp"

namespace corvath {

constinit RuntimeGlobals runtimeGlobals;

namespace {

constexpr std::size_t maxFramedLength = 998;
constexpr std::size_t maxTextAlone = 198;
constexpr std::size_t maxTextBeforeReal = 178;
constexpr std::size_t maxTextBeforeInteger = 183;

void Write(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// A line break that ends the text gets no prefix after it: with the source "S", "a\nb\n" becomes
// "S | a\nS | b\n".
std::string WithLinePrefixes(std::string_view text) {
  const std::string prefix = std::string(runtimeGlobals.sourceName) + " | ";
  std::string result = prefix;
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    if (text[i] == '\n' && i + 1 < text.size()) result += prefix;
  }
  return result;
}

// Cuts at the limit or the first null character, whichever comes first, then drops trailing
// blanks. One character is kept, so a text of blanks alone becomes a single blank.
std::string Unpadded(std::string_view text, std::size_t limit) {
  text = text.substr(0, std::min(limit, text.find('\0')));
  while (text.size() > 1 && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

void PutLine(MessageLevel level, std::string_view line) {
  if (level == MessageLevel::information) return runtimeMessage(line);
  writeMessageText(level, line);
  writeMessageText(level, "\n");
}

}  // namespace

void writeMessageText(MessageLevel level, std::string_view text) {
  // The hook is called ahead of the stream test, so it gets the text even when no stream is set.
  if (runtimeGlobals.messageHook) runtimeGlobals.messageHook(level, text);
  const bool information = level == MessageLevel::information;
  std::FILE* const stream = information ? runtimeGlobals.logStream : runtimeGlobals.diagnosticLogStream;
  if (!stream) return;
  if (runtimeGlobals.prefixLines) return Write(stream, WithLinePrefixes(text));
  Write(stream, text);
  // The echo is left out when the log stream is itself the standard one, which would otherwise
  // show the text twice.
  if (std::FILE* const standard = information ? stdout : stderr; standard != stream) Write(standard, text);
}

void writeFramedMessage(MessageLevel level, std::string_view text) {
  const bool framed = level != MessageLevel::information;
  if (framed) {
    const char* const heading =
        level == MessageLevel::warning ? "\n... Warning message from " : "\n... Error message from ";
    writeMessageText(level, heading + std::string(runtimeGlobals.sourceName) + '\n');
  }
  writeMessageText(level, std::string(text.substr(0, maxFramedLength)) + '\n');
  if (framed) writeMessageText(level, "\n");
}

void putText(std::string_view text) {
  if (runtimeGlobals.messageHook) return runtimeGlobals.messageHook(MessageLevel::information, text);
  writeInfoMessage(text);
}

void fixedTextMessage(MessageLevel level, std::string_view text) { PutLine(level, Unpadded(text, maxTextAlone)); }

void fixedRealMessage(MessageLevel level, std::string_view text, double value) {
  // The limit applies to the text alone, before the number is added: "Step   " with 0.25 gives
  // "Step 0.25".
  PutLine(level, Unpadded(text, maxTextBeforeReal) + platform::Format(" %G", value));
}

void fixedIntegerMessage(MessageLevel level, std::string_view text, int value) {
  PutLine(level, Unpadded(text, maxTextBeforeInteger) + platform::Format(" %d", value));
}

}  // namespace corvath
