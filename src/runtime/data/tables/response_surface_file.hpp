// Response-surface files: polynomials, fitted elsewhere, that give several responses in terms of the same factors.
//
//   Type of RSM: Second Order Response Surface
//   1 factor(s):
//   speed
//   1 response variable(s):
//   loss
//   START                one block for each response
//   1.0 ; 0.0 ;
//   2.0 ; 0.5 ;
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qel {

// The number of monomials of degree 1 to `degree` in that many factors; nothing if, with the constant, they are too
// many for an int.
std::optional<int> RsmMonomialCount(int factorCount, int degree);

struct UnusedInput {
  std::string name;
  std::string value;
};

struct ResponseSurfaceData {
  // From 3 on, the degree of a general polynomial. Below, a quadratic form: 0 of first order, 1 of first order with
  // mixed terms, 2 of second order, -1 if the file does not say.
  int kind = -1;
  int factorCount = 0;

  // For each response. A quadratic form z'Az over z = (1, x1, ..., xn) has its matrix row after row. A polynomial has
  // one for each monomial, by degree and then by factor numbers: 1, x1, x2, x1 x1, x1 x2, x2 x2, x1 x1 x1, ...
  std::vector<std::vector<double>> coefficients;

  std::vector<std::string> factorNames;
  std::vector<std::string> responseNames;
  std::vector<UnusedInput> unusedInputs;

  bool isQuadraticForm() const { return kind < 3; }
  int responseCount() const { return static_cast<int>(coefficients.size()); }
};

// The name is opened as it stands, without expansion. A faulty file gives a message and nothing.
std::optional<ResponseSurfaceData> rsmread(const std::string& name);

}  // namespace qel
