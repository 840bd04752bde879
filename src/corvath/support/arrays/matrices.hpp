// Special matrices, and the products and powers of matrices and vectors.
//
// Every sum runs from 0 in the order of its index, so that results are reproducible to the last bit. The result given
// to an "Into" form must not share elements with an operand.
#pragma once

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// The matrix of element(i, j), both counted from 0.
template <class T, class Element>
Array<T> MatrixOf(int rows, int columns, Element element) {
  const Array<T> matrix = MatrixAlloc<T>(rows, columns);
  // Elements are stored row by row: in a 2 x 3 matrix, k = 4 is row 1, column 1. With no columns
  // there are no elements, so the division by zero is not reached.
  for (int k = 0; k < NrElements(matrix); ++k) matrix.data[k] = static_cast<T>(element(k / columns, k % columns));
  return matrix;
}

// The comparison yields a bool, which MatrixOf casts to 1 or 0 of type T.
template <class T>
Array<T> Identity(int n) {
  return MatrixOf<T>(n, n, [](int i, int j) { return i == j; });
}

// The vector (2, 5) becomes the rows (2, 0) and (0, 5).
template <class T>
Array<T> Diagonal(Array<T> a) {
  runtimeAssert(a.ndims() == 1, "a.ndims==1", "diagonal requires vector input");
  return MatrixOf<T>(a.dims[0], a.dims[0], [a](int i, int j) { return i == j ? a.data[i] : 0; });
}

// The upper triangle, mirrored.
template <class T>
Array<T> Symmetric(Array<T> a) {
  runtimeAssert(a.ndims() == 2, "a.ndims==2", "symmetric requires ndims==2");
  runtimeAssert(a.dims[0] == a.dims[1], "a.dims[0]==a.dims[1]", "symmetric requires square matrix");
  const int n = a.dims[0];
  // The smaller index serves as the row, so what lies below the diagonal is ignored. For n = 3,
  // element (2, 0) reads index 0 * 3 + 2, which is element (0, 2).
  return MatrixOf<T>(n, n, [a, n](int i, int j) { return a.data[std::min(i, j) * n + std::max(i, j)]; });
}

// The sizes may differ: (1, 2) and (3, 4, 5) give a 2 x 3 matrix whose element (1, 2) is 2 * 5 =
// 10. Each product is formed in Arithmetic<T> and cast to T when MatrixOf stores it.
template <class T>
Array<T> OuterProduct(Array<T> a, Array<T> b) {
  runtimeAssert(a.ndims() == 1, "a.ndims==1", "Outerproduct require a vector as first argument");
  runtimeAssert(b.ndims() == 1, "b.ndims==1", "Outerproduct require a vector as second argument");
  return MatrixOf<T>(a.dims[0], b.dims[0], [a, b](int i, int j) { return Arithmetic<T>(a.data[i]) * b.data[j]; });
}

template <class T>
Array<T> Cross(Array<T> x, Array<T> y) {
  runtimeAssert(x.ndims() == 1 && y.ndims() == 1, "(x.ndims==1)&&(y.ndims==1)", "cross requires vector input");
  runtimeAssert(x.dims[0] == 3, "x.dims[0]==3", "cross requires 3-vector input for first argument");
  runtimeAssert(y.dims[0] == 3, "y.dims[0]==3", "cross requires 3-vector input for second argument");
  const auto minor = [x, y](int i, int j) {
    return static_cast<T>(Arithmetic<T>(x.data[i]) * y.data[j] - Arithmetic<T>(x.data[j]) * y.data[i]);
  };
  // The cyclic order of the index pairs sets the signs; minor(0, 2) in the middle would negate
  // that component. For (1, 0, 0) and (0, 1, 0) only minor(0, 1) is nonzero, which gives (0, 0,
  // 1).
  return VectorFromScalars<T>({minor(1, 2), minor(2, 0), minor(0, 1)});
}

// The matrix whose product with y is Cross(x, y).
template <class T>
Array<T> Skew(Array<T> x) {
  runtimeAssert(x.ndims() == 1, "x.ndims==1", "skew requires vector input");
  runtimeAssert(x.dims[0] == 3, "x.dims[0]==3", "skew requires 3-vector input");
  const Arithmetic<T> x1 = x.data[0], x2 = x.data[1], x3 = x.data[2];
  // Each row times y is one minor of Cross: the second gives x3 y1 - x1 y3, the same as minor(2,
  // 0) there. A change of sign has to be made in both.
  const Arithmetic<T> skew[3][3] = {{0, -x3, x2}, {x3, 0, -x1}, {-x2, x1, 0}};
  return MatrixOf<T>(3, 3, [&skew](int i, int j) { return skew[i][j]; });
}

// The one product: result is (rows x columns), a is (rows x inner) and b is (inner x columns).
template <class T>
void MultiplyElements(std::span<T> result, std::span<const T> a, std::span<const T> b, std::size_t inner,
                      std::size_t columns) {
  // The number of rows is not passed but follows from the size of the result. For a 2 x 3 matrix
  // times a 3 x 2 one, k = 3 is row 1, column 1, and sums a[3] b[1] + a[4] b[3] + a[5] b[5]. With
  // inner 0, every element becomes 0. Each element is written before the next sum reads the
  // operands, so a result overlapping them would spoil later sums.
  for (std::size_t k = 0; k < result.size(); ++k) {
    const std::size_t row = k / columns;
    const std::size_t column = k % columns;
    Arithmetic<T> sum = 0;
    for (std::size_t j = 0; j < inner; ++j) sum += Arithmetic<T>(a[row * inner + j]) * b[j * columns + column];
    result[k] = static_cast<T>(sum);
  }
}

// A size that an operand may lack; the check of its shape comes later.
inline int SizeOrZero(Dims dims, std::size_t index) { return index < dims.size() ? dims[index] : 0; }

// The numbers of dimensions are checked first, because the checks after them read dims[0] and
// dims[1]. MultiplyElements itself checks nothing, so these assertions are what keeps its indices
// in range.
template <class T>
Array<T> MatrixMultiplyInto(Array<T> res, Array<T> a, Array<T> b) {
  runtimeAssert(res.ndims() == 2, "res.ndims==2", "Matrix multiply gives a matrix as result");
  runtimeAssert(a.ndims() == 2, "a.ndims==2", "Matrix multiply requires that first operand is a matrix");
  runtimeAssert(b.ndims() == 2, "b.ndims==2", "Matrix multiply requires that second operand is a matrix");
  runtimeAssert(res.dims[0] == a.dims[0], "res.dims[0]==a.dims[0]",
                "Matrix multiply requires that first dimension of result and first argument match");
  runtimeAssert(res.dims[1] == b.dims[1], "res.dims[1]==b.dims[1]",
                "Matrix multiply requires that second dimension of result and second argument match");
  runtimeAssert(a.dims[1] == b.dims[0], "a.dims[1]==b.dims[0]",
                "Matrix multiply requires that inner dimensions of operands match");
  MultiplyElements<T>(res.data, a.data, b.data, b.dims[0], b.dims[1]);
  return res;
}

// The result is allocated before the operands are checked, hence SizeOrZero: a vector passed as b
// gives 0 columns here, and MatrixMultiplyInto then fails with its own message instead of a read
// past the sizes.
template <class T>
Array<T> MatrixMultiply(Array<T> a, Array<T> b) {
  return MatrixMultiplyInto(MatrixAlloc<T>(SizeOrZero(a.dims, 0), SizeOrZero(b.dims, 1)), a, b);
}

template <class T>
Array<T> MatrixTimesVectorInto(Array<T> res, Array<T> a, Array<T> b) {
  runtimeAssert(a.ndims() == 2, "a.ndims==2", "Matrix times vector requires a matrix as first operand");
  runtimeAssert(b.ndims() == 1, "b.ndims==1", "Matrix times vector requires a vector as second operand");
  runtimeAssert(res.ndims() == 1, "res.ndims==1", "Matrix times vector gives a vector result");
  runtimeAssert(res.dims[0] == a.dims[0], "res.dims[0]==a.dims[0]",
                "Matrix times vector: requires size(M*v,1)=size(M,1)");
  runtimeAssert(a.dims[1] == b.dims[0], "a.dims[1]==b.dims[0]", "Matrix times vector: requires size(M,2)==size(v,1)");
  // The vector counts as a matrix of one column, so k / 1 is the row and b[j * 1 + 0] is simply
  // b[j].
  MultiplyElements<T>(res.data, a.data, b.data, b.dims[0], 1);
  return res;
}

template <class T>
Array<T> MatrixTimesVector(Array<T> a, Array<T> b) {
  return MatrixTimesVectorInto(VectorAlloc<T>(SizeOrZero(a.dims, 0)), a, b);
}

template <class T>
Array<T> VectorTimesMatrixInto(Array<T> res, Array<T> a, Array<T> b) {
  runtimeAssert(a.ndims() == 1, "a.ndims==1", "Vector times matrix requires a vector as first operand");
  runtimeAssert(b.ndims() == 2, "b.ndims==2", "Vector times matrix requires a matrix as second operand");
  runtimeAssert(res.ndims() == 1, "res.ndims==1", "Vector times matrix gives a vector result");
  runtimeAssert(res.dims[0] == b.dims[1], "res.dims[0]==b.dims[1]",
                "Vector times matrix: requires size(v*M,1)=size(M,2)");
  runtimeAssert(a.dims[0] == b.dims[0], "a.dims[0]==b.dims[0]", "Vector times matrix: requires size(v,1)=size(M,1)");
  // The vector counts as a matrix of one row: the result has as many elements as b has columns, so
  // k / columns stays 0 and a is read as a[j].
  MultiplyElements<T>(res.data, a.data, b.data, b.dims[0], b.dims[1]);
  return res;
}

// The length comes from the second size of b; if b is a vector it is 0, and the check in
// VectorTimesMatrixInto reports the mistake.
template <class T>
Array<T> VectorTimesMatrix(Array<T> a, Array<T> b) {
  return VectorTimesMatrixInto(VectorAlloc<T>(SizeOrZero(b.dims, 1)), a, b);
}

template <class T>
T ScalarProduct(Array<T> a, Array<T> b) {
  runtimeAssert(a.ndims() == 1, "a.ndims==1", "Scalar product requires vector as first operand");
  runtimeAssert(b.ndims() == 1, "b.ndims==1", "Scalar product requires vector as second operand");
  runtimeAssert(a.dims[0] == b.dims[0], "a.dims[0]==b.dims[0]", "Scalar product requires vectors of matching size");
  T product;
  // The product of one row and one column, written into product as a span of length 1. Two empty
  // vectors give 0, because the sum starts there.
  MultiplyElements<T>({&product, 1}, a.data, b.data, a.dims[0], 1);
  return product;
}

// By squaring and multiplying. The first power is the argument itself, not a copy.
template <class T>
Array<T> MatrixPower(Array<T> a, int n) {
  runtimeAssert(n >= 0, "n>=0", "Matrices can only be raised to positive integer");
  runtimeAssert(a.ndims() == 2, "a.ndims==2", "Matrix raised to a positive integer requires a matrix as first operand");
  runtimeAssert(a.dims[0] == a.dims[1], "a.dims[0]==a.dims[1]",
                "Matrix raised to a positive integer requires a square matrix as first operand");
  // The shape is checked before this line, so even power 0 of a matrix that is not square is an
  // error.
  if (n == 0) return Identity<T>(a.dims[0]);
  if (n == 1) return a;
  // Taking one factor off an odd power leaves an even one, so that n / 2 below is exact. Power 13
  // goes through 12, 6, 3, 2 and 1, which takes 5 products instead of 12.
  if (n % 2 == 1) return MatrixMultiply(MatrixPower(a, n - 1), a);
  // Kept in a variable so that the recursion runs once; calling it for each operand would lose the
  // gain of squaring.
  const Array<T> half = MatrixPower(a, n / 2);
  return MatrixMultiply(half, half);
}

}  // namespace corvath
