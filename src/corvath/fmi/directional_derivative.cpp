#include "corvath/fmi/directional_derivative.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "corvath/fmi/call_names.hpp"
#include "corvath/fmi/termination.hpp"

namespace corvath {
namespace {

constexpr double largestIncrement = 1e6;
constexpr double relativeMove = 1e-5;

void Resize(Stencil& stencil, std::size_t size) {
  for (auto* point : {&stencil.base, &stencil.plus, &stencil.minus}) point->resize(size);
}

// Places the two outer points at h times the seed from the base, and returns h: one for all knowns, and so small that
// none moves by more than its share.
double SpreadAlong(std::span<const double> seed, Stencil& known) {
  double h = largestIncrement;
  for (std::size_t i = 0; i < seed.size(); ++i) {
    if (seed[i] != 0) h = std::min(h, (std::abs(known.base[i]) + 1) * relativeMove / std::abs(seed[i]));
  }
  for (std::size_t i = 0; i < seed.size(); ++i) {
    known.plus[i] = known.base[i] + h * seed[i];
    known.minus[i] = known.base[i] - h * seed[i];
  }
  return h;
}

// Leaves the knowns wherever it last put them.
fmi2Status Differentiate(ModelInstance& instance, References unknowns, References knowns, std::span<const double> seed,
                         std::span<double> result) {
  auto& [known, unknown] = instance.dirDerivCache;
  const double h = SpreadAlong(seed, known);

  if (const fmi2Status status = fmiSetReal(instance, knowns, known.plus); status != fmi2OK) return status;
  const fmi2Status forward = fmiGetReal(instance, unknowns, unknown.plus);
  if (forward == fmi2Error) return forward;
  if (const fmi2Status status = fmiSetReal(instance, knowns, known.minus); status != fmi2OK) return status;
  const fmi2Status backward = fmiGetReal(instance, unknowns, unknown.minus);
  if (backward == fmi2Error || (forward != fmi2OK && backward != fmi2OK)) return backward;

  const auto& upper = forward == fmi2OK ? unknown.plus : unknown.base;
  const auto& lower = backward == fmi2OK ? unknown.minus : unknown.base;
  const double width = forward == backward ? 2 * h : h;
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = (upper[i] - lower[i]) / width;
  return fmi2OK;
}

fmi2Status DifferentiateAndReturn(ModelInstance& instance, References unknowns, References knowns,
                                  std::span<const double> seed, std::span<double> result) {
  auto& [known, unknown] = instance.dirDerivCache;
  if (const fmi2Status status = fmiGetReal(instance, knowns, known.base); status != fmi2OK) return status;
  if (const fmi2Status status = fmiGetReal(instance, unknowns, unknown.base); status != fmi2OK) return status;
  const fmi2Status status = Differentiate(instance, unknowns, knowns, seed, result);
  // A setter that stopped half way stops at the same known now, having put back those before it.
  return std::max(status, fmiSetReal(instance, knowns, known.base));
}

}  // namespace

fmi2Status fmiGetDirectionalDerivative(ModelInstance& instance, References unknowns, References knowns,
                                       std::span<const double> seed, std::span<double> result) {
  const char* const name = fmiCallNames::getDirectionalDerivative;
  // Twice, as the logs that users compare theirs with have it.
  instance.logger.Trace("%s", name);
  instance.logger.Trace("%s", name);
  std::ranges::fill(result, 0.0);
  try {
    Resize(instance.dirDerivCache.known, knowns.size());
    Resize(instance.dirDerivCache.unknown, unknowns.size());
  } catch (const std::bad_alloc&) {
    instance.logger.logInstanceMessage(fmi2Error, "%s: memory allocation failed", name);
    return enterErrorState(instance);
  }

  instance.solverIntBlock().evaluatingJacobian = true;
  const fmi2Status status = DifferentiateAndReturn(instance, unknowns, knowns, seed, result);
  instance.solverIntBlock().evaluatingJacobian = false;
  return status;
}

}  // namespace corvath
