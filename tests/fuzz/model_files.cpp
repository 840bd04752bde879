// A file read as a response surface, which is then evaluated, as a state-space model and as a linear analysis.
#include <vector>

#include "runtime/core/exit.hpp"
#include "runtime/data/characteristics/response_surface_registry.hpp"
#include "runtime/data/tables/linear_model_files.hpp"
#include "tests/fuzz/harness.hpp"
#include "tests/fuzz/runtime.hpp"

namespace qel {
namespace {

void Evaluate(GlobalSystem& system, const ResponseSurfaceData& data) {
  const std::vector<double> point(data.factorCount, 0.5);
  std::vector<double> results(data.responseCount() * (point.size() * point.size() + 1));
  const int index = rsminit(system, data);
  for (const auto routine : {rsmeval, rsmevalalld, rsmevalalld2}) {
    fuzz::Require(routine(system, index, allResponses, point, results), "a surface that was read can be evaluated");
  }
}

void Check(const std::optional<LinearModelData>& model) {
  if (!model) return;
  fuzz::Require(std::ssize(model->a) == model->states * model->states &&
                    std::ssize(model->d) == model->outputs * model->inputs &&
                    (model->stateVector.empty() || std::ssize(model->stateVector) == model->states),
                "a model has as many numbers as its dimensions say");
}

void Read(const std::string& path) try {
  fuzz::Runtime runtime;
  if (const auto data = rsmread(path)) Evaluate(runtime.system, *data);
  Check(qelreadssp(runtime.system, path));
  Check(qelreadjac(runtime.system, path));
} catch (const FatalExit&) {
  return;  // a linear analysis with an unreadable matrix ends the run
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(AsFile(input)); }
