// An expression language just large enough for tests of the core: products of numbers and global parameters.
#pragma once

#include "platform/c_locale.hpp"
#include "runtime/core/global_params.hpp"
#include "runtime/core/text.hpp"

namespace qel {

inline ExpressionOutcome EvaluateProduct(GlobalSystem& system, std::string_view text, ExpressionParse) {
  double product = 1;
  for (const std::string_view factor : SplitString(text, "*")) {
    const auto number = platform::ScanDouble(factor);
    const auto index = FindStringInList(factor, GetRealGlobalParamNames(system));
    if (number && number->length == factor.size()) {
      product *= number->value;
    } else if (index && IsRealGlobalParamSet(system, *index)) {
      product *= GetRealGlobalParamValues(system)[*index];
    } else {
      return {};
    }
  }
  return {.parsed = true, .value = product};
}

}  // namespace qel
