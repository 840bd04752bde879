// A response surface ready for evaluation: the values of its responses and their first and second derivatives.
// Responses and factors are counted from 0 here; response_surface_registry.hpp has the checked, public entries.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "runtime/data/tables/response_surface_file.hpp"

namespace qel {

class ResponseSurface {
 public:
  // Every response has as many coefficients as the kind and the factor count ask for.
  explicit ResponseSurface(ResponseSurfaceData data);

  const ResponseSurfaceData& data() const { return data_; }

  // Works out the monomials at the point, as far as derivatives of that order (0, 1 or 2) need them. The three below
  // then share them among all responses.
  void RsmMonomialValues(std::span<const double> point, int derivativeOrder);

  double RsmResponseValue(int response) const;
  double RsmResponseSlope(int response, int factor) const;
  double RsmResponseCurvature(int response, int first, int second) const;

 private:
  // An earlier monomial times one more factor.
  struct Monomial {
    std::size_t parent;
    int factor;
  };

  void ListMonomials(int degree);
  void RsmBuildExponents();
  double Entry(int response, std::size_t row, std::size_t column) const;
  double Derivative(int response, auto multiplier) const;

  ResponseSurfaceData data_;
  std::vector<Monomial> monomials_;           // in the order of the coefficients; of degree 1 for a quadratic form
  std::vector<std::size_t> countUpToDegree_;  // those of lower degree come first
  std::vector<std::vector<int>> exponents_;   // of a polynomial, by factor and monomial
  std::vector<double> values_;                // of the monomials at the last point
};

}  // namespace qel
