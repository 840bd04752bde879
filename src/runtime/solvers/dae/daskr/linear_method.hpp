// The two ways in which DASKR solves the linear systems of a Newton iteration, for its steps and its initial values
// alike. Their matrix is dF/dy + cj dF/dy'.
#pragma once

#include <span>

#include "runtime/solvers/dae/bdf_corrector.hpp"
#include "runtime/solvers/dae/daskr/work.hpp"

namespace qel {

// What the parts of one call share.
struct DaskrProblem {
  BdfState& state;
  const DaskrOptions& options;
  const DaskrWork& work;
  const DaskrVectors& vectors;
  const DaskrFunctions& functions;
  IluParameters& ilu;
};

// The root mean square of v times the reciprocal weights.
double DDWNRM(std::span<const double> v, std::span<const double> weights);

// The residual. Gives what the model reports.
CallFlag EvalRes(GlobalSystem& system, double t, std::span<double> y, std::span<double> yp, std::span<double> residuals,
                 CallFlag flag = CallFlag::locked);

// Works at the work's time, step and cj.
class LinearMethod {
 public:
  // Makes and factors the matrix, or the preconditioner, at the state's point, whose residual is in delta.
  virtual CorrectorResult SetUp() = 0;
  // Turns the residual at that point into an estimate of the Newton change.
  virtual CorrectorResult Estimate(std::span<double> y, std::span<double> yp, std::span<double> residuals) = 0;
  // Turns the last estimate, which was for the state's point and is now in delta, into the change itself, for a
  // Newton iteration with that tolerance.
  virtual CorrectorResult Refine(double tolerance) = 0;

 protected:
  ~LinearMethod() = default;
};

// LU factors of the full or banded matrix, whose estimate needs no refining.
class DirectMethod final : public LinearMethod {
 public:
  explicit DirectMethod(const DaskrProblem& problem) : problem_(problem) {}

  CorrectorResult SetUp() override;
  CorrectorResult Estimate(std::span<double> y, std::span<double> yp, std::span<double> residuals) override;
  CorrectorResult Refine(double /*tolerance*/) override { return std::nullopt; }

 private:
  void DMATD() const;
  void DSLVD(std::span<double> v) const;
  std::span<double> matrix() const { return problem_.vectors.matrix.first(problem_.work.matrixLength); }
  BandMatrix band() const { return problem_.work.BandOver(matrix(), problem_.state.y.size()); }

  const DaskrProblem& problem_;
};

// GMRES on the preconditioned system, scaled so that its Euclidean norm is the weighted one. The matrix is never
// formed: its product with a vector is a difference of residuals.
class KrylovMethod final : public LinearMethod, LinearOperator {
 public:
  explicit KrylovMethod(const DaskrProblem& problem) : problem_(problem) {}

  CorrectorResult SetUp() override;
  CorrectorResult Estimate(std::span<double> y, std::span<double> yp, std::span<double> residuals) override;
  CorrectorResult Refine(double tolerance) override { return DSLVK(problem_.work.linearTolerance * tolerance); }

 private:
  CorrectorResult DSLVK(double tolerance);
  void DATV(std::span<const double> v, std::span<double> product, std::span<double> work) override;
  void Precondition(std::span<double> y, std::span<double> yp, std::span<double> b);
  CorrectorResult Verdict(bool converged) const;
  std::span<double> preconditionerReals() const {
    return problem_.vectors.matrix.subspan(problem_.work.preconditionerRealsAt - 1, problem_.work.preconditionerReals);
  }

  const DaskrProblem& problem_;
  bool preconditionerFailed_ = false;
};

}  // namespace qel
