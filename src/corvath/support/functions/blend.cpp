/*
 * Computes a smooth step from tanh and tan, its rate by the chain rule, and from both the rate of
 * a blend of two values.
 */
#include "corvath/support/functions/blend.hpp"

#include <cmath>
#include <numbers>

namespace corvath {
namespace {

constexpr double quarterTurn = std::numbers::pi / 2;

}  // namespace

double blendWeight(double x, double w) {
  if (w < 0) return blendWeight(-x, -w);
  // For w = 0 this test or the next catches every number, so the division is not reached.
  if (x <= -w) return 0;
  if (x >= w) return 1;
  return (1 + std::tanh(std::tan(x / w * quarterTurn))) / 2;
}

double blendWeightDerivative(double x, double w, double dx, double dw) {
  if (w < 0) return blendWeightDerivative(-x, -w, -dx, -dw);
  if (x <= -w || x >= w) return 0;
  const double ratio = x / w;
  const double angle = ratio * quarterTurn;
  const double damping = std::cosh(std::tan(angle)) * std::cos(angle);
  // Close to an edge cosh overflows to infinity, and the quotient becomes 0, its limit there.
  return (dx - ratio * dw) * quarterTurn / (2 * w) / (damping * damping);
}

double blendDerivative(double pos, double neg, double x, double w, double dpos, double dneg, double dx, double dw) {
  const double y = blendWeight(x, w);
  const double fromPos = y > 0 ? y * dpos : 0;
  const double fromNeg = y < 1 ? (1 - y) * dneg : 0;
  const double fromWeight = y > 0 && y < 1 ? blendWeightDerivative(x, w, dx, dw) * (pos - neg) : 0;
  return fromPos + fromNeg + fromWeight;
}

}  // namespace corvath
