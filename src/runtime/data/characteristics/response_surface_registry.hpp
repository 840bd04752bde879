// Response surfaces addressed by integer indices, which are valid until they are freed or the run ends.
//
// Responses and axes are numbered from 1. The output gets the results of one response, or with allResponses those of
// each in turn. An evaluation allocates nothing. One that is refused prints why, leaves the output alone and is false.
#pragma once

#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/data/tables/response_surface_file.hpp"

namespace qel {

inline constexpr int allResponses = -1;

// Gives the lowest free index. The data is what rsmread gives, or as consistent.
int rsminit(GlobalSystem& system, ResponseSurfaceData data);
void rsmfree(GlobalSystem& system, int index);

bool rsmeval(GlobalSystem& system, int index, int response, std::span<const double> inputs, std::span<double> output);
bool rsmevald(GlobalSystem& system, int index, int response, int axis, std::span<const double> inputs,
              std::span<double> output);
bool rsmevald2(GlobalSystem& system, int index, int response, int firstAxis, int secondAxis,
               std::span<const double> inputs, std::span<double> output);

// For each response the gradient.
bool rsmevalalld(GlobalSystem& system, int index, int response, std::span<const double> inputs,
                 std::span<double> output);
// For each response the upper triangle of the Hessian, row after row.
bool rsmevalalld2(GlobalSystem& system, int index, int response, std::span<const double> inputs,
                  std::span<double> output);

}  // namespace qel
