// Lends the expression parser to the global parameters, which lie in a lower layer.
#pragma once

#include "runtime/core/context.hpp"

namespace qel {

// Whoever makes a context calls this before any parameter is read; until then no value text parses.
void InstallGlobalParamEvaluator(RuntimeContext& context);

}  // namespace qel
