// Whether the solvers keep their iteration matrices sparse. The first system that asks decides it for its context.
#pragma once

#include <optional>

#include "runtime/core/global_system.hpp"
#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

struct SparseMode {
  std::optional<MatrixKind> kind;
};

// 0 is dense and 1 sparse; other values are ignored.
inline void SetSparseMode(RuntimeContext& context, int value) {
  if (value == 0 || value == 1) context.Get<SparseMode>().kind = value == 1 ? MatrixKind::sparse : MatrixKind::dense;
}

inline MatrixKind UseSparseMatrices(GlobalSystem& system) {
  std::optional<MatrixKind>& kind = system.context.Get<SparseMode>().kind;
  if (!kind) kind = KindForOrder(system.unknownCount);
  return *kind;
}

}  // namespace qel
