// The model's String variables, whose texts lie in the instance's data block and travel with its snapshots.
// Variables count from 0. A bad index or a text that is cut is reported as information, and the evaluation goes on.
#pragma once

#include <string_view>

#include "corvath/support/arrays/array.hpp"
#include "corvath/support/runtime/instance_data.hpp"

namespace corvath {

void setStringVariable(InstanceDataBlock& block, std::string_view text, int index);

// Into consecutive variables: all of the elements or none.
void setStringArrayVariables(InstanceDataBlock& block, StringArray texts, int firstIndex);

// The variable's own buffer, or the empty text for a bad index.
const char* getStringVariable(const InstanceDataBlock& block, int index);

}  // namespace corvath
