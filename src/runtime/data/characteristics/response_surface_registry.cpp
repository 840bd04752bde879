/*
 * Checks calls on response surfaces and passes them on to the surfaces in a handle table. Each
 * evaluation builds a Request, which looks up the surface and checks the response number, and then
 * checks any axis numbers. Answer compares the span lengths, has the surface work out its
 * monomials once and lets the routine's lambda write the results of one response after another.
 * The monomials stay in the surface itself, so an evaluation changes it, and a second one at
 * another point must not start before the first has read its results.
 */
#include "runtime/data/characteristics/response_surface_registry.hpp"

#include <utility>

#include "runtime/core/messages.hpp"
#include "runtime/data/argument_count.hpp"
#include "runtime/data/characteristics/response_surface.hpp"
#include "runtime/data/handle_table.hpp"

namespace qel {
namespace {

using ResponseSurfaceRegistry = HandleTable<ResponseSurface, HandleReuse::lowestFree>;

ResponseSurfaceRegistry& Registry(GlobalSystem& system) { return system.context.Get<ResponseSurfaceRegistry>(); }

// Hands the condition back, so that checks can be chained with && and the first one that fails is
// the one reported.
bool Require(bool isValid, const char* routine, const char* argument, int value) {
  if (!isValid) MessageFprintf(stderr, "\n\nCall to %s with invalid %s %d\n", routine, argument, value);
  return isValid;
}

// One call of an evaluation routine.
class Request {
 public:
  Request(GlobalSystem& system, const char* routine, int index, int response)
      : routine_(routine), surface_(Registry(system).Find(index)), response_(response) {
    // The && keeps surface_ from being read when the index found nothing. With three responses, 1
    // to 3 and allResponses pass, while 0 and 4 are refused.
    isValid_ = Require(surface_ != nullptr, routine, "index", index) &&
               Require(response == allResponses || (response >= 1 && response <= surface_->data().responseCount()),
                       routine, "response index", response);
  }

  explicit operator bool() const { return isValid_; }
  // Reads through surface_, so this and HasAxis may be called only on a request that has tested
  // true.
  int factorCount() const { return surface_->data().factorCount; }

  bool HasAxis(int axis, const char* argument) const {
    return Require(axis >= 1 && axis <= factorCount(), routine_, argument, axis);
  }

  // write(surface, response from 0, out) puts that many results through the iterator.
  bool Answer(int derivativeOrder, std::size_t resultsPerResponse, std::span<const double> inputs,
              std::span<double> output, auto write) const {
    // Turns the number from 1 into a half-open range from 0: response 2 gives 1 to 2, and
    // allResponses with three responses gives 0 to 3.
    const int first = response_ == allResponses ? 0 : response_ - 1;
    const int end = response_ == allResponses ? surface_->data().responseCount() : response_;
    // Both lengths are checked before anything is written, which is why a refused call leaves the
    // output as it was.
    if (!HasEnough(routine_, "inputs", inputs.size(), factorCount()) ||
        !HasEnough(routine_, "outputs", output.size(), resultsPerResponse * (end - first))) {
      return false;
    }
    // Must come before the loop, with an order at least as high as that of the derivatives write
    // asks for.
    surface_->RsmMonomialValues(inputs, derivativeOrder);
    auto out = output.begin();
    // The lambdas take the iterator by reference, so each response goes on where the one before it
    // stopped.
    for (int response = first; response < end; ++response) write(*surface_, response, out);
    return true;
  }

 private:
  const char* routine_;
  // Belongs to the registry and is null for an unknown index. The pointer is to a non-const
  // surface, so that Answer can be const and still have the monomials stored.
  ResponseSurface* surface_;
  int response_;
  bool isValid_;
};

}  // namespace

int rsminit(GlobalSystem& system, ResponseSurfaceData data) {
  return Registry(system).Add(system, ResponseSurface(std::move(data)));
}

// A freed index may be given out again by the next rsminit, so nothing that still holds it, such
// as a ResponseSurfaceIndex, may be evaluated afterwards.
void rsmfree(GlobalSystem& system, int index) {
  if (Require(Registry(system).InRange(index), "rsmfree", "index", index)) Registry(system).Free(index);
}

bool rsmeval(GlobalSystem& system, int index, int response, std::span<const double> inputs, std::span<double> output) {
  const Request request(system, "rsmeval", index, response);
  return request && request.Answer(0, 1, inputs, output, [](const ResponseSurface& surface, int each, auto& out) {
    *out++ = surface.RsmResponseValue(each);
  });
}

bool rsmevald(GlobalSystem& system, int index, int response, int axis, std::span<const double> inputs,
              std::span<double> output) {
  const Request request(system, "rsmevald", index, response);
  if (!request || !request.HasAxis(axis, "axis direction")) return false;
  return request.Answer(1, 1, inputs, output, [&](const ResponseSurface& surface, int each, auto& out) {
    *out++ = surface.RsmResponseSlope(each, axis - 1);
  });
}

bool rsmevald2(GlobalSystem& system, int index, int response, int firstAxis, int secondAxis,
               std::span<const double> inputs, std::span<double> output) {
  const Request request(system, "rsmevald2", index, response);
  if (!request || !request.HasAxis(firstAxis, "first axis direction") ||
      !request.HasAxis(secondAxis, "second axis direction")) {
    return false;
  }
  return request.Answer(2, 1, inputs, output, [&](const ResponseSurface& surface, int each, auto& out) {
    *out++ = surface.RsmResponseCurvature(each, firstAxis - 1, secondAxis - 1);
  });
}

bool rsmevalalld(GlobalSystem& system, int index, int response, std::span<const double> inputs,
                 std::span<double> output) {
  const Request request(system, "rsmevalalld", index, response);
  if (!request) return false;
  const int n = request.factorCount();
  return request.Answer(1, n, inputs, output, [n](const ResponseSurface& surface, int each, auto& out) {
    for (int k = 0; k < n; ++k) *out++ = surface.RsmResponseSlope(each, k);
  });
}

bool rsmevalalld2(GlobalSystem& system, int index, int response, std::span<const double> inputs,
                  std::span<double> output) {
  const Request request(system, "rsmevalalld2", index, response);
  if (!request) return false;
  const int n = request.factorCount();
  // The diagonal and what lies above it: three factors give 3 * 4 / 2 = 6 results for each
  // response.
  const std::size_t triangle = static_cast<std::size_t>(n) * (n + 1) / 2;
  return request.Answer(2, triangle, inputs, output, [n](const ResponseSurface& surface, int each, auto& out) {
    // Starting l at k skips the mirrored half. Three factors come out as 00, 01, 02, 11, 12, 22.
    for (int k = 0; k < n; ++k) {
      for (int l = k; l < n; ++l) *out++ = surface.RsmResponseCurvature(each, k, l);
    }
  });
}

}  // namespace qel
