/*
 * Evaluates stored objects through one interface, whatever their source is. A call looks up the
 * object and checks the span lengths in Find; Apply then puts the inputs in the order of the
 * source's axes, and std::visit picks the overload of Value, Derivative or SecondDerivative for
 * the source's type. The entries for separate variables go through Scatter, which lets the span
 * entries write to a buffer shared by all objects and then copies the results out. ExpressInit
 * makes that buffer large enough as objects are added, so it has to be the way in for each object.
 */
#include "runtime/data/characteristics/str_objects.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/data/argument_count.hpp"
#include "runtime/data/characteristics/response_surface_registry.hpp"
#include "runtime/data/handle_table.hpp"

namespace qel {
namespace {

// Indices are not reused, so one that a component has kept cannot come to mean another object.
struct StrObjects : HandleTable<StrObject, HandleReuse::never> {
  std::vector<double> results;  // room for those of any object, on their way into separate variables
};

// One evaluation, with the inputs in the order in which the object's source takes them.
struct Call {
  GlobalSystem& system;
  // May point into the local array of Apply, so a Call must not be kept beyond the operation it is
  // made for.
  std::span<const double> x;
  // Holds at least as many elements as the object has results, as Find has checked; sources of a
  // single result write to the first.
  std::span<double> results;
  bool lockable;
};

// A source that is linear along its last axis: it offers values and first derivatives through one function.
template <class Source>
concept Blended = requires(Source source, DiscontinuityState state) {
  // Direction 0 asks for the value and directions from 1 for the derivative along that axis. The
  // arguments here are just for the type check and are never evaluated.
  source.Evaluate(state, 0, {}, true);
};

bool Value(const Call& call, Expression& source) { return source.Evaluate(call.system, call.x, call.results[0]); }

// A spline lookup reports no failure, so this is true for any point.
bool Value(const Call& call, SplineNd& source) {
  call.results[0] = source.Value(call.system.discontinuity, call.x);
  return true;
}

bool Value(const Call& call, Blended auto& source) {
  call.results[0] = source.Evaluate(call.system.discontinuity, 0, call.x, call.lockable);
  return true;
}

// The object has one result for each response, so all of them are asked for and the span is passed
// on whole.
bool Value(const Call& call, ResponseSurfaceIndex source) {
  return rsmeval(call.system, source.index, allResponses, call.x, call.results);
}

bool Derivative(const Call& call, Expression& source, int direction) {
  return source.Derivative(call.system, direction, call.x, call.results[0]);
}

bool Derivative(const Call& call, SplineNd& source, int direction) {
  return SplineDerivative("splevald", call.system.discontinuity, source, direction, call.x, call.results[0]);
}

template <Blended Source>
bool Derivative(const Call& call, Source& source, int direction) {
  // The mixed-sign comparison keeps its meaning whatever integer type dimension has. Direction 3
  // on a source of two axes does not exist: it gives 0 and false, without a message.
  const bool exists = direction >= 1 && std::cmp_less_equal(direction, Source::dimension);
  call.results[0] = exists ? source.Evaluate(call.system.discontinuity, direction, call.x, call.lockable) : 0;
  return exists;
}

bool Derivative(const Call& call, ResponseSurfaceIndex source, int direction) {
  return rsmevald(call.system, source.index, allResponses, direction, call.x, call.results);
}

bool SecondDerivative(const Call& call, Expression& source, int first, int second) {
  return source.SecondDerivative(call.system, first, second, call.x, call.results[0]);
}

bool SecondDerivative(const Call& call, SplineNd& source, int first, int second) {
  return SplineSecondDerivative("splevald2", call.system.discontinuity, source, first, second, call.x, call.results[0]);
}

template <Blended Source>
bool SecondDerivative(const Call& call, Source&, int, int) {
  // The result is set to 0 as well, so that a caller who ignores the return value does not go on
  // with an old number. Sources without three axes are all reported as T1D.
  MessageFprintf(stderr, "Second derivative not implemented for %s table.\n", Source::dimension == 3 ? "T3D" : "T1D");
  call.results[0] = 0;
  return false;
}

bool SecondDerivative(const Call& call, ResponseSurfaceIndex source, int first, int second) {
  return rsmevald2(call.system, source.index, allResponses, first, second, call.x, call.results);
}

// Null means that the reason has been printed already, so callers just pass the failure on.
StrObject* Find(const char* routine, GlobalSystem& system, int index, std::size_t inputs, std::size_t results) {
  StrObject* object = system.context.Get<StrObjects>().Find(index);
  if (!object) {
    MessageFprintf(stderr, "Call to %s with an invalid index %d\n", routine, index);
    MessageFprintf(stderr, "No expression structure or spline has been created with this index\n");
    return nullptr;
  }
  const bool fits = HasEnough(routine, "inputs", inputs, object->inputCount) &&
                    HasEnough(routine, "results", results, object->outputCount);
  return fits ? object : nullptr;
}

// Calls operation(call, source) with the object's source.
bool Apply(const char* routine, GlobalSystem& system, int index, std::span<const double> inputs,
           std::span<double> results, auto operation) {
  StrObject* object = Find(routine, system, index, inputs.size(), results.size());
  if (!object) return false;
  // A fixed array, so that reordering allocates nothing; a map may therefore have at most
  // maxGridAxes entries.
  std::array<double, maxGridAxes> gathered;
  if (const std::vector<std::size_t>& map = object->inputMap; !map.empty()) {
    // With the map {1, 0}, inputs {5, 7} reach the source as {7, 5}. AddTable sets inputCount to
    // the highest mapped input plus one, so the check in Find covers each position read here.
    std::ranges::transform(map, gathered.begin(), [=](std::size_t input) { return inputs[input]; });
    inputs = std::span(gathered).first(map.size());
  }
  const Call call{system, inputs, results, object->lockable};
  // The operation is compiled for each type in Source, so a new type needs its own overloads of
  // Value, Derivative and SecondDerivative or has to satisfy Blended.
  return std::visit([&](auto& source) { return operation(call, source); }, object->source);
}

// The general path of streval, kept out of line so that the short path there stays small. It looks
// the object up again and prints the reason for a refusal.
[[gnu::noinline]] bool AnyValue(GlobalSystem& system, int index, std::span<const double> inputs,
                                std::span<double> results) {
  return Apply("streval", system, index, inputs, results,
               [](const Call& call, auto& source) { return Value(call, source); });
}

// Runs evaluate(room) and hands what it leaves there to the separate variables.
bool Scatter(const char* routine, GlobalSystem& system, int index, SeparateInputs inputs, SeparateResults results,
             auto evaluate) {
  // The object is needed here for its number of results, although evaluate looks it up once more.
  const StrObject* object = Find(routine, system, index, inputs.size(), results.size());
  if (!object) return false;
  // The front of the shared buffer. Evaluate must not lead back into Scatter, as the inner call
  // would overwrite it.
  const auto room = std::span(system.context.Get<StrObjects>().results).first(object->outputCount);
  // Starts from the variables' present values, so that those evaluate does not write come back
  // unchanged, as when rsmeval refuses.
  std::copy_n(results.begin(), room.size(), room.begin());
  const bool ok = evaluate(room);
  for (std::size_t i = 0; i < room.size(); ++i) results.begin()[i].get() = room[i];
  return ok;
}

}  // namespace

int ExpressInit(GlobalSystem& system, StrObject object) {
  StrObjects& objects = system.context.Get<StrObjects>();
  // Grows to the largest count so far and never shrinks: objects of 1, 4 and 2 results leave room
  // for 1, 4 and 4. The count is read before the object is moved away.
  objects.results.resize(std::max(objects.results.size(), object.outputCount));
  return objects.Add(system, std::move(object));
}

bool streval(GlobalSystem& system, int index, std::span<const double> inputs, std::span<double> results) {
  // A grid table with its axes in the caller's order is what a model asks for at every step.
  const StrObjects* objects = system.context.Find<StrObjects>();
  StrObject* object = objects ? objects->Find(index) : nullptr;
  SplineNd* spline = object ? std::get_if<SplineNd>(&object->source) : nullptr;
  // Whatever does not fit the short path, bad arguments included, goes to AnyValue. One result is
  // enough here because a grid table keeps the default outputCount of 1.
  if (!spline || !object->inputMap.empty() || inputs.size() < object->inputCount || results.empty()) [[unlikely]] {
    return AnyValue(system, index, inputs, results);
  }
  results[0] = spline->Value(system.discontinuity, inputs);
  return true;
}

bool strevald(GlobalSystem& system, int index, int direction, std::span<const double> inputs,
              std::span<double> results) {
  // The direction is not mapped as the inputs are: with the map {1, 0}, direction 1 is the table's
  // first axis, which the caller's second input feeds.
  return Apply("strevald", system, index, inputs, results,
               [=](const Call& call, auto& source) { return Derivative(call, source, direction); });
}

bool strevald2(GlobalSystem& system, int index, int first, int second, std::span<const double> inputs,
               std::span<double> results) {
  return Apply("strevald2", system, index, inputs, results,
               [=](const Call& call, auto& source) { return SecondDerivative(call, source, first, second); });
}

bool strevalv(GlobalSystem& system, int index, SeparateInputs inputs, SeparateResults results) {
  return Scatter("strevalv", system, index, inputs, results,
                 [&](std::span<double> room) { return streval(system, index, inputs, room); });
}

bool strevalvd(GlobalSystem& system, int index, int direction, SeparateInputs inputs, SeparateResults results) {
  return Scatter("strevalvd", system, index, inputs, results,
                 [&](std::span<double> room) { return strevald(system, index, direction, inputs, room); });
}

double ComputeExpression(GlobalSystem& system, int index, double x, double y) {
  const std::array inputs{x, y};
  // Two inputs are always offered, which also satisfies an object of one input. An object with
  // more than one result does not fit and ends the run like an unknown index.
  StrObject* object = Find("ComputeExpression", system, index, inputs.size(), 1);
  if (!object) {
    MessageFprintf(stderr, "Terminating program\n");
    SystemExit(1);
  }
  if (auto* expression = std::get_if<Expression>(&object->source)) return expression->Value(system, inputs);
  // Stays 0 if streval writes nothing.
  double result = 0;
  streval(system, index, inputs, {&result, 1});
  return result;
}

}  // namespace qel
