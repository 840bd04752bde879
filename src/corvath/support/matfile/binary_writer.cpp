// Writing a matrix in the binary form.
#include <vector>

#include "corvath/support/matfile/elements.hpp"
#include "corvath/support/matfile/form_writers.hpp"

namespace corvath::mat4 {
namespace {

template <class Storage>
bool PutElements(std::FILE* stream, const Storage& storage, Shape shape, Mat4Layout layout, char fill) {
  if constexpr (NumericBlock<Storage>) {
    // Column-major storage already lies in the file's order and goes out in one piece.
    if (layout == Mat4Layout::binNormal) return Write(stream, storage);
  }
  // In blocks, because padding can make a few texts into gigabytes.
  constexpr std::size_t blockSize = 4096;
  std::vector<ElementOf<Storage>> block;
  bool written = true;
  ForEachElement(shape, layout, [&](std::size_t i, std::size_t j) {
    if constexpr (Numeric<Storage>) {
      block.push_back(Element(storage, shape, i, j));
    } else {
      // Rows may be shorter than the common width; the missing characters are filled in on the way
      // out.
      block.push_back(j < storage[i].size() ? storage[i][j] : fill);
    }
    if (block.size() < blockSize) return;
    // After a failure nothing more is written, but the block is still emptied, so it stays small
    // until the loop ends.
    written = written && Write(stream, block);
    block.clear();
  });
  // Writes the incomplete last block. An empty one counts as success.
  return written && Write(stream, block);
}

}  // namespace

bool PutBinaryHeader(std::FILE* stream, std::int32_t type, std::int32_t mrows, std::int32_t ncols,
                     const std::string& name) {
  const std::span terminatedName(name.c_str(), name.size() + 1);
  const BinaryHeader header = {type, mrows, ncols, 0, static_cast<std::int32_t>(terminatedName.size())};
  return Write(stream, std::span(&header, 1)) && Write(stream, terminatedName);
}

bool PutBinaryMatrix(std::FILE* stream, const Mat4Matrix& matrix, Mat4Layout layout, char fill) {
  const auto put = [&]<class Storage>(const Storage& storage) {
    if constexpr (std::same_as<Storage, std::monostate>) {
      // A matrix without a type fails before its header reaches the stream.
      return false;
    } else {
      Shape shape = ShapeOf(matrix);
      // The longest row sets the width of a text, whatever matrix.ncol says: "ab" and "abcd" give
      // 4.
      if constexpr (!Numeric<Storage>) shape.ncol = LongestRow(storage);
      // Only the header gets swapped dimensions. PutElements needs the original shape, since
      // ForEachElement does the reordering.
      const Shape stored = layout == Mat4Layout::binTrans ? Shape{shape.ncol, shape.nrow} : shape;
      return PutBinaryHeader(stream, typeCode<ElementOf<Storage>>, static_cast<std::int32_t>(stored.nrow),
                             static_cast<std::int32_t>(stored.ncol), matrix.name) &&
             PutElements(stream, storage, shape, layout, fill);
    }
  };
  return std::visit(put, matrix.data);
}

}  // namespace corvath::mat4
