#include "runtime/data/characteristics/response_surface.hpp"

#include <numeric>
#include <utility>

namespace qel {

ResponseSurface::ResponseSurface(ResponseSurfaceData data) : data_(std::move(data)) {
  ListMonomials(data_.isQuadraticForm() ? 1 : data_.kind);
  if (!data_.isQuadraticForm()) RsmBuildExponents();
  values_.assign(monomials_.size(), 1.0);
}

// Each monomial of one degree, times its last factor and each later one in turn, gives those of the next in order.
void ResponseSurface::ListMonomials(int degree) {
  monomials_ = {Monomial{}};  // the constant
  countUpToDegree_ = {1};
  std::size_t parent = 0;
  for (; degree > 0 && data_.factorCount > 0; --degree) {
    for (; parent < countUpToDegree_.back(); ++parent) {
      for (int factor = monomials_[parent].factor; factor < data_.factorCount; ++factor) {
        monomials_.push_back({parent, factor});
      }
    }
    countUpToDegree_.push_back(monomials_.size());
  }
}

void ResponseSurface::RsmBuildExponents() {
  for (int factor = 0; factor < data_.factorCount; ++factor) {
    std::vector<int>& exponents = exponents_.emplace_back(monomials_.size());
    for (std::size_t j = 1; j < monomials_.size(); ++j) {
      exponents[j] = exponents[monomials_[j].parent] + (monomials_[j].factor == factor ? 1 : 0);
    }
  }
}

void ResponseSurface::RsmMonomialValues(std::span<const double> point, int derivativeOrder) {
  const bool needsAll = data_.isQuadraticForm() || data_.factorCount == 0;
  const std::size_t count = needsAll ? monomials_.size() : countUpToDegree_[data_.kind - derivativeOrder];
  for (std::size_t j = 1; j < count; ++j) values_[j] = values_[monomials_[j].parent] * point[monomials_[j].factor];
}

double ResponseSurface::Entry(int response, std::size_t row, std::size_t column) const {
  return data_.coefficients[response][row * values_.size() + column];
}

// The monomials that survive a differentiation become, in their order, exactly those of the lower degree in theirs.
// multiplier(j) is what the differentiation brings down from the exponents of monomial j.
double ResponseSurface::Derivative(int response, auto multiplier) const {
  const std::vector<double>& coefficients = data_.coefficients[response];
  double sum = 0;
  std::size_t lowered = 0;
  for (std::size_t j = 0; j < monomials_.size(); ++j) {
    if (const double times = multiplier(j); times != 0) sum += values_[lowered++] * coefficients[j] * times;
  }
  return sum;
}

double ResponseSurface::RsmResponseValue(int response) const {
  const auto timesValues = [&](std::size_t row) {
    const auto coefficients = std::span(data_.coefficients[response]).subspan(row * values_.size(), values_.size());
    return std::inner_product(coefficients.begin(), coefficients.end(), values_.begin(), 0.0);
  };
  if (!data_.isQuadraticForm()) return timesValues(0);

  double sum = 0;
  for (std::size_t row = 0; row < values_.size(); ++row) sum += values_[row] * timesValues(row);
  return sum;
}

double ResponseSurface::RsmResponseSlope(int response, int factor) const {
  if (!data_.isQuadraticForm()) return Derivative(response, [&](std::size_t j) { return exponents_[factor][j]; });

  const std::size_t k = factor + 1;
  double sum = 0;
  for (std::size_t i = 0; i < values_.size(); ++i) sum += (Entry(response, k, i) + Entry(response, i, k)) * values_[i];
  return sum;
}

double ResponseSurface::RsmResponseCurvature(int response, int first, int second) const {
  if (data_.isQuadraticForm()) return Entry(response, first + 1, second + 1) + Entry(response, second + 1, first + 1);
  return Derivative(response, [&](std::size_t j) {
    return static_cast<double>(exponents_[first][j]) * (exponents_[second][j] - (first == second ? 1 : 0));
  });
}

}  // namespace qel
