// What the explicit and the implicit linearisation share: how an unknown and a control variable are perturbed and put
// back, also when the model takes the fatal exit, and how columns are read and stored.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/linalg/sparse_matrix.hpp"

namespace qel {

// Evaluates the model with that flag, and stores the values to be differentiated.
using Response = std::function<void(CallFlag flag, std::span<double> values)>;

// The derivatives of the response, evaluated with the given flag, with respect to one element of the model's arguments.
std::vector<double> ColumnForElement(GlobalSystem& system, double& element, CallFlag flag, std::size_t length,
                                     const Response& response);

// The same with respect to a model variable. A fixed variable is simply moved, and evaluated with the given flag.
// Any other is computed by the model, which is asked through the request to move it as soon as it has assigned it.
std::vector<double> ColumnForControl(GlobalSystem& system, int variable, CallFlag flagWhenFixed, Perturbation& request,
                                     std::size_t length, const Response& response);

// selected[i] = all[indices[i]]
void Gather(std::span<const double> all, std::span<const int> indices, std::span<double> selected);

// Stores column(index) as the matrix's next column for each of the indices.
void FillColumns(SparseMatrix& matrix, std::span<const int> indices,
                 const std::function<std::vector<double>(int index)>& column);

}  // namespace qel
