// A table file as a characteristic, under any settings and at hostile arguments. A free evaluation does not depend on
// those before it, and a locked one at the same point agrees with it and reports nothing.
//
// The first line holds the settings, the second the arguments with one character each, and the rest is the file.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "runtime/data/characteristics/strinit.hpp"
#include "tests/fuzz/harness.hpp"
#include "tests/fuzz/runtime.hpp"

namespace qel {
namespace {

using Point = std::array<double, maxGridAxes>;

// A number from 0 to count - 1; the line's digits stand for themselves.
int Choose(std::string_view& line, int count) {
  if (line.empty()) return 1;
  const auto choice = static_cast<unsigned char>(line.front() - '0');
  line.remove_prefix(1);
  return choice % count;
}

double ChooseNumber(std::string_view& line) {
  using Limits = std::numeric_limits<double>;
  constexpr double hostile[] = {Limits::quiet_NaN(), Limits::infinity(), Limits::max(), 1e17, 3e9,
                                Limits::denorm_min()};
  constexpr int quarters = 20;
  constexpr int magnitudes = quarters + std::size(hostile);
  const int choice = Choose(line, 2 * magnitudes);
  const int k = choice % magnitudes;
  return (choice < magnitudes ? 1 : -1) * (k < quarters ? k / 4.0 : hostile[k - quarters]);
}

SplineSettings ChooseSettings(std::string_view& line) {
  SplineSettings settings{.discontinuityFlag = Choose(line, 3)};
  for (std::size_t end = 0; end < 2 * maxGridAxes; ++end) {
    settings.boundaryIndicators.push_back(Choose(line, 6));
    settings.extrapolationModes.push_back(Choose(line, 4));
    settings.boundaryValues.push_back(ChooseNumber(line));
  }
  return settings;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The value and all derivatives, also by directions that do not exist.
std::vector<double> Evaluate(GlobalSystem& system, int index, int axisCount, const Point& x, CallFlag mode) {
  system.discontinuity.SetDisconModeAndStatus(mode);
  std::array<double, 4> results{};
  streval(system, index, x, results);
  std::vector<double> all = {results[0]};
  for (int direction = 0; direction <= axisCount + 1; ++direction) {
    strevald(system, index, direction, x, results);
    all.push_back(results[0]);
    for (const int second : {1, direction}) {
      strevald2(system, index, direction, second, x, results);
      all.push_back(results[0]);
    }
  }
  return all;
}

void Visit(GlobalSystem& system, int index, int axisCount, std::span<const Point> points) {
  const auto at = [&](const Point& x, CallFlag mode) { return Evaluate(system, index, axisCount, x, mode); };
  const std::vector<double> first = at(points.front(), CallFlag::free);
  for (const Point& x : points) {
    at(x, CallFlag::recording);
    const std::vector<double> free = at(x, CallFlag::free);
    fuzz::Require(std::ranges::equal(at(x, CallFlag::recording), free, Same), "locking alone changes nothing");
    fuzz::Require(!system.discontinuity.HasReport(), "a point that has not moved reports nothing");
    at(points.front(), CallFlag::recording);
    system.discontinuity.TakePanicStepRequest();
  }
  fuzz::Require(std::ranges::equal(at(points.front(), CallFlag::free), first, Same), "a free evaluation has no past");
}

void Run(std::string_view choices, std::string_view arguments, const std::string& path) {
  fuzz::Runtime runtime(Choose(choices, 2) == 0 ? Revision::older : Revision::newer);
  GlobalSystem& system = runtime.system;
  const Interpolation interpolation{Choose(choices, 5)};
  int dimension = Choose(choices, 11) - 1;
  const SplineSettings settings = ChooseSettings(choices);
  std::array<Point, 4> points;
  for (std::size_t axis = 0; axis < maxGridAxes; ++axis) {
    for (Point& x : points) x[axis] = ChooseNumber(arguments);
  }

  const int index = strinit(system, path, dimension, {"x", "y", "z"}, interpolation, settings);
  if (index >= 0) Visit(system, index, std::max(dimension, 1), points);

  const std::vector<int>& ends = settings.boundaryIndicators;
  for (const VariableNames& names : {VariableNames{"x"}, VariableNames{"x", "y"}}) {
    const int simple = InterpretExpression(system, path, names, {ends[0], ends[1], ends[2], ends[3]});
    if (simple >= 0) Visit(system, simple, 2, points);
  }
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) {
  const std::string_view choices = TakeLine(input);
  const std::string_view arguments = TakeLine(input);
  qel::Run(choices, arguments, AsFile(input));
}
