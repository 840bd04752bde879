// Small helpers of generated equations: memory vectors, rows of a recorded matrix, and codes for visualisation.
#pragma once

#include <span>
#include <string_view>

namespace corvath {

// The value kept in the first element of a memory vector, whose shape must not be 1 by 1. putMemory returns 0.
double getMemory(std::span<const double> memory, int rows, int columns);
double putMemory(bool write, std::span<double> memory, int rows, int columns, double value);

// Adds a row, cut or padded with zeros, to a matrix that is stored by columns and has `rowCount` rows so far.
void appendMatrixRow(std::span<double> matrix, int leadingDimension, int columns, int& rowCount,
                     std::span<const double> row);

// 101 to 112 for the built-in shapes; for any other name, 200 plus the number that it starts with.
double shapeCode(std::string_view name);

// Four fractions from 0 to 1 as the decimal digits of one number: two each for the first three, one for the last.
double packFractions(double x1, double x2, double x3, double x4);

}  // namespace corvath
