// The past of a BDF integration with variable steps: the polynomial through the last points, held as modified divided
// differences. Column i is phi[i] = psi[0] ... psi[i-1] times the divided difference of order i.
#pragma once

#include <array>
#include <span>

#include "runtime/solvers/dae/bdf_work.hpp"

namespace qel {

// The value and the derivative at the time t of the polynomial of that order whose last point is at tn.
void ddatrp(double tn, double t, std::span<double> y, std::span<double> yp, int order, std::span<const double> phi,
            std::span<const double> psi);

// A first call empties the history; only BdfHistory::Start fills it again.
inline void ForgetHistory(const BdfWork& work) { work.order = 0; }

// A view: the state is all in the work arrays and in phi, which has a column more than the maximum order.
class BdfHistory {
 public:
  BdfHistory(const BdfWork& work, std::span<double> phi, std::size_t unknowns)
      : work_(work), phi_(phi), unknowns_(unknowns) {}

  std::span<double> operator[](int column) const { return phi_.subspan(column * unknowns_, unknowns_); }

  // A history of one point and its slope, with all that the first step needs.
  void Start(double t, double step, std::span<const double> y, std::span<const double> yp) const;
  // Whether Start has been, and the orders in the work, whoever wrote them, stay within psi, sigma and phi.
  bool IsBuilt() const;

  // Between steps only.
  void Interpolate(double t, std::span<double> y, std::span<double> yp) const;

  // What Advance has overwritten.
  struct Origin {
    double time;
    std::array<double, BdfWork::coefficientCount> psi;
  };

  // Begins a step of the work's size and order: computes its coefficients and cj, and moves the time to its end.
  Origin Advance() const;
  void Predict(std::span<double> y, std::span<double> yp) const;
  // The local error of the step over the norm of its correction.
  double ErrorConstant() const;

  // One of these ends the step. The correction is the solution less the prediction.
  void Retract(const Origin& origin) const;
  void Accept(std::span<const double> correction) const;

 private:
  void UpdateCoefficients() const;

  const BdfWork& work_;
  std::span<double> phi_;
  std::size_t unknowns_;
};

}  // namespace qel
