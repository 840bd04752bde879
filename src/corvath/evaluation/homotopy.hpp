// Homotopy continuation: when the equations cannot be solved at initialisation, they are solved in the simplified form
// lambda = 0, and then again and again on the way to the actual form lambda = 1.
#pragma once

#include "corvath/evaluation/evaluation_context.hpp"

namespace corvath {

// Looks at a pass that ended with a code. True when lambda has been moved and the code cleared for another pass; false
// when there is no homotopy to try, or it has ended, or it has been given up with a message.
bool ContinueHomotopy(EvaluationContext& context);

}  // namespace corvath
