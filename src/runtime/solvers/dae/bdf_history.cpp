/*
 * Keeps the past solution as scaled divided differences, one column of phi for each order, and
 * evaluates, extends or restores it. After Start, each step goes through Advance, which rescales
 * the columns for the new step, then Predict, and then either Accept or Retract. Interpolate reads
 * the columns as Accept left them. The methods are const but write to the work and to phi, which
 * the history only refers to.
 */
#include "runtime/solvers/dae/bdf_history.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "runtime/linalg/blas.hpp"

namespace qel {
namespace {

// 1 + 1/2 + ... + 1/order: h cj, which does not depend on the sizes of the past steps.
double LeadingCoefficient(int order) {
  double sum = 0;
  for (int i = 1; i <= order; ++i) sum += 1.0 / i;
  return sum;
}

}  // namespace

void ddatrp(double tn, double t, std::span<double> y, std::span<double> yp, int order, std::span<const double> phi,
            std::span<const double> psi) {
  const std::size_t n = y.size();
  std::ranges::copy(phi.first(n), y.begin());
  std::ranges::fill(yp, 0.0);
  double basis = 1;  // Newton's polynomial of that column at t
  double slope = 0;
  for (int j = 1; j <= order; ++j) {
    const double factor = (t - tn + (j > 1 ? psi[j - 2] : 0)) / psi[j - 1];
    // The product rule, which needs the basis of the column before, so the slope is updated ahead
    // of the basis.
    slope = slope * factor + basis / psi[j - 1];
    basis *= factor;
    blas::Axpy(basis, phi.subspan(j * n, n), y);
    blas::Axpy(slope, phi.subspan(j * n, n), yp);
  }
}

void BdfHistory::Start(double t, double step, std::span<const double> y, std::span<const double> yp) const {
  std::ranges::copy(y, (*this)[0].begin());
  std::ranges::transform(yp, (*this)[1].begin(), [step](double slope) { return step * slope; });
  work_.time = t;
  work_.step = work_.psi[0] = step;
  work_.cj = work_.matrixCj = 1 / step;
  work_.matrixStatus = MatrixStatus::stale;
  work_.order = 1;
  work_.lastStep = 0;
  work_.lastOrder = work_.phase = work_.constantSteps = 0;
}

bool BdfHistory::IsBuilt() const {
  const auto columns = static_cast<int>(phi_.size() / unknowns_);
  const int maxOrder = work_.maxOrder;
  // Columns 0 to maxOrder are used, so there must be more columns than maxOrder. A lastOrder of 0
  // is valid: it marks a history that has been started but has taken no step.
  return maxOrder >= 1 && maxOrder <= maxBdfOrder && maxOrder < columns && work_.order >= 1 &&
         work_.order <= maxOrder && work_.lastOrder >= 0 && work_.lastOrder <= maxOrder;
}

void BdfHistory::Interpolate(double t, std::span<double> y, std::span<double> yp) const {
  ddatrp(work_.time, t, y, yp, std::max(work_.lastOrder, 1), phi_, work_.psi);
}

BdfHistory::Origin BdfHistory::Advance() const {
  const double h = work_.step;
  // The first step has only a slope behind it, and takes that for a step of its own size.
  if (work_.lastOrder == 0) blas::Scale(h / std::exchange(work_.psi[0], h), (*this)[1]);

  // Saved after the rescaling above, so that on a retry psi[0] still matches the size in column 1.
  Origin origin{.time = work_.time};
  std::ranges::copy(work_.psi, origin.psi.begin());
  if (h != work_.lastStep || work_.order != work_.lastOrder) work_.constantSteps = 0;
  work_.constantSteps = std::min(work_.constantSteps + 1, work_.lastOrder + 2);

  UpdateCoefficients();
  for (int i = 1; i <= work_.order; ++i) blas::Scale(work_.beta[i], (*this)[i]);
  work_.cj = LeadingCoefficient(work_.order) / h;
  work_.time += h;
  return origin;
}

void BdfHistory::UpdateCoefficients() const {
  const BdfWork& w = work_;
  const double h = w.step;
  w.alpha[0] = w.beta[0] = w.sigma[0] = 1;
  w.gamma[0] = 0;
  double oldPsi = std::exchange(w.psi[0], h);
  for (int i = 1; i <= w.order; ++i) {
    // Uses the new psi of the column before and its old value, which oldPsi carries along the
    // loop. If the step grows from 0.1 to 0.2, beta[1] is 0.2 / 0.1 = 2 and psi[1] becomes 0.1 +
    // 0.2 = 0.3.
    w.beta[i] = w.beta[i - 1] * w.psi[i - 1] / oldPsi;
    oldPsi = std::exchange(w.psi[i], oldPsi + h);
    w.alpha[i] = h / w.psi[i];
    w.sigma[i] = i * w.sigma[i - 1] * w.alpha[i];
    w.gamma[i] = w.gamma[i - 1] + w.alpha[i - 1] / h;
  }
}

void BdfHistory::Predict(std::span<double> y, std::span<double> yp) const {
  std::ranges::copy((*this)[0], y.begin());
  std::ranges::fill(yp, 0.0);
  for (int i = 1; i <= work_.order; ++i) {
    blas::Axpy(1, (*this)[i], y);
    blas::Axpy(work_.gamma[i], (*this)[i], yp);
  }
}

double BdfHistory::ErrorConstant() const {
  const int k = work_.order;
  const double alphaSum = std::accumulate(work_.alpha.begin(), work_.alpha.begin() + k, 0.0);
  // The second term bounds the error of interpolating within the step.
  return std::max(std::abs(work_.alpha[k] - LeadingCoefficient(k) + alphaSum), work_.alpha[k]);
}

void BdfHistory::Retract(const Origin& origin) const {
  work_.time = origin.time;
  std::ranges::copy(origin.psi, work_.psi.begin());
  // Undoes the scaling of Advance, so the order and beta must still be those of the failed step.
  // Choose a new order only after this.
  for (int i = 1; i <= work_.order; ++i) blas::Scale(1 / work_.beta[i], (*this)[i]);
}

void BdfHistory::Accept(std::span<const double> correction) const {
  const int k = work_.order;
  // Column k + 1 is kept for a later rise in order; at the maximum order there is no use for it.
  if (k < work_.maxOrder) std::ranges::copy(correction, (*this)[k + 1].begin());
  blas::Axpy(1, correction, (*this)[k]);
  // Runs downwards because each column adds the one above it, already updated. With columns 1 and
  // 0.2 and a correction of 0.05, column 1 becomes 0.25 and column 0 becomes 1.25, the corrected
  // y.
  for (int i = k - 1; i >= 0; --i) blas::Axpy(1, (*this)[i + 1], (*this)[i]);
  work_.lastOrder = k;
  work_.lastStep = work_.step;
  ++work_.steps;
}

}  // namespace qel
