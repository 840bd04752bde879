// From the linear model of an implicit system,
//
//   E x' = A x + B u
//   y    = C x + D u + F x'
//
// to an explicit one. Where E is singular, elimination leaves algebraic equations, and these are differentiated until
// it is regular. Each round brings in one more derivative of the controls:
//
//   x' = A x + B u + B1 u' + B2 u'' + B3 u'''
//   y  = C x + D u + D1 u' + D2 u'' + D3 u'''
#pragma once

#include <array>
#include <memory>

#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

// The matrices are all of one kind, either. One that would have no element is null, and so are those of the controls'
// derivatives until the reduction needs them.
struct ImplicitLinearSystem {
  static constexpr int controlOrders = 4;
  using Matrix = std::unique_ptr<SparseMatrix>;

  Matrix e;
  Matrix a;
  std::array<Matrix, controlOrders> b;  // B, B1, B2, B3
  Matrix c;
  std::array<Matrix, controlOrders> d;
  Matrix f;
  int index = 0;  // of nilpotency: the rounds of differentiation
};

// Makes the first equation explicit, and destroys E. False, with a message, if that cannot be done.
bool ReduceImplicitSystem(ImplicitLinearSystem& system);

// Then takes x' out of the second.
void SubstituteOutputs(ImplicitLinearSystem& system);

}  // namespace qel
