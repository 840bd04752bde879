/*
 * Copies texts into the fixed-size buffers of the data block, each with a closing zero, and reads
 * them back by pointer, once AreVariables has accepted the range of indices.
 */
#include "corvath/support/functions/string_variables.hpp"

namespace corvath {
namespace {

bool AreVariables(int firstIndex, std::size_t count) {
  // The sign is tested first because the sum is unsigned: index -1 with count 1 would wrap round
  // to 0 and pass.
  return firstIndex >= 0 && firstIndex + count <= maxStringVariables;
}

}  // namespace

void setStringVariable(InstanceDataBlock& block, std::string_view text, int index) {
  if (!AreVariables(index, 1)) return runtimeMessage("Internal error in String handling.");
  char* const buffer = block.stringBuffers[index].data();
  // One byte stays free for the terminator.
  const std::size_t length = std::min(text.size(), stringVariableBytes - 1);
  for (std::size_t i = 0; i < length; ++i) buffer[i] = text[i];  // the text may be the variable's own
  buffer[length] = '\0';
  if (length < text.size()) {
    runtimeMessage("Truncated string variable to");
    runtimeMessage(buffer);
  }
}

void setStringArrayVariables(InstanceDataBlock& block, StringArray texts, int firstIndex) {
  if (!AreVariables(firstIndex, texts.data.size())) return runtimeMessage("Internal error in String array handling.");
  for (const char* const text : texts.data) setStringVariable(block, text, firstIndex++);
}

const char* getStringVariable(const InstanceDataBlock& block, int index) {
  return AreVariables(index, 1) ? block.stringBuffers[index].data() : "";
}

}  // namespace corvath
