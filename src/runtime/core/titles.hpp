// The titles of states and variables, which the run's files hold one to a line.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

namespace qel {

struct GlobalSystem;

// The state is counted from 1. A wrong number or a missing file is reported on stderr.
void PrintStateTitle(const GlobalSystem& system, std::FILE* stream, int state);

// The index of the variable's line in the ".ssf" file, which is read once in a run. A failure is reported on stderr.
std::optional<int> FindVariableRank(GlobalSystem& system, std::string_view code, int instance, std::string_view title);

}  // namespace qel
