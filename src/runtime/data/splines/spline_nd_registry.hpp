// n-dimensional splines addressed by integer index, which is valid until the spline is freed or the run ends.
//
// Creation gives -1 when the data are refused. Directions count from 1. An invalid index or direction, or a span that
// is too short, is reported and gives false; nothing here ends the run.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/data/splines/spline_nd.hpp"

namespace qel {

int csplinitnd(GlobalSystem& system, const GridView& grid, const SplineSettings& settings);
int lsplinitnd(GlobalSystem& system, const GridView& grid, const SplineSettings& settings);
int qelsplinitnd(GlobalSystem& system, const GridView& grid, const SplineSettings& settings,
                 CoefficientMethod method = CoefficientMethod::spline);

bool splfree(GlobalSystem& system, int index);
bool splreorder(GlobalSystem& system, int index, std::span<const int> order);
bool splsetpt(GlobalSystem& system, int index, std::span<const int> indices, double value);
bool splxtime(GlobalSystem& system, int index, int axis, bool isTime);

bool spleval(GlobalSystem& system, int index, std::span<const double> x, double& value);
// A constant spline gives false without a message.
bool splevald(GlobalSystem& system, int index, int direction, std::span<const double> x, double& value);
bool splevald2(GlobalSystem& system, int index, int first, int second, std::span<const double> x, double& value);
bool splevalalld(GlobalSystem& system, int index, std::span<const double> x, std::span<double> derivatives);
bool splevalalld2(GlobalSystem& system, int index, std::span<const double> x, std::span<double> derivatives);
bool splevali(GlobalSystem& system, int index, std::span<const double> x, double& value);
// Whether the point has just left the range of an axis.
bool splextrapol(GlobalSystem& system, int index, std::span<const double> x);

// The same for inputs and results that lie in separate variables: splevalvalld(system, index, {u, w}, {du, dw}).

using SeparateInputs = std::initializer_list<double>;
using SeparateResults = std::initializer_list<std::reference_wrapper<double>>;

bool splevalv(GlobalSystem& system, int index, SeparateInputs x, double& value);
bool splevalvd(GlobalSystem& system, int index, int direction, SeparateInputs x, double& value);
bool splevalvd2(GlobalSystem& system, int index, int first, int second, SeparateInputs x, double& value);
bool splevalvalld(GlobalSystem& system, int index, SeparateInputs x, SeparateResults derivatives);
bool splevalvalld2(GlobalSystem& system, int index, SeparateInputs x, SeparateResults derivatives);

// splevald and splevald2 for a caller that owns its spline, and has checked the length of x.
bool SplineDerivative(const char* routine, DiscontinuityState& state, SplineNd& spline, int direction,
                      std::span<const double> x, double& value);
bool SplineSecondDerivative(const char* routine, DiscontinuityState& state, SplineNd& spline, int first, int second,
                            std::span<const double> x, double& value);

}  // namespace qel
