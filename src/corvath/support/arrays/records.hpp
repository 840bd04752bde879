// Arrays of records, and the slices that take one field out of every record.
//
// Model code passes such an array as a RealArray over the records' memory, whose last size is that of one record in
// units of 8 bytes. A field is named by its offset in bytes.
#pragma once

#include <cstring>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// The sizes of the array of records itself.
inline Dims RecordDims(RealArray records) {
  runtimeAssert(records.ndims() > 0, "b.ndims>0 && b.dims[0]>0", "Error in record logic");
  return records.dims.first(records.ndims() - 1);
}

inline IntegerArray RecordArraySizes(RealArray records) { return VectorFromScalars<int>(RecordDims(records)); }

template <class Field>
Field RecordField(RealArray records, std::size_t record, std::size_t offset) {
  const std::size_t width = records.dims.back();
  const auto bytes = std::as_bytes(records.data.subspan(record * width, width));
  runtimeAssert(offset <= bytes.size() && sizeof(Field) <= bytes.size() - offset,
                "offset+sizeof(field)<=sizeof(record)", "Error in record logic");
  Field field;
  std::memcpy(&field, bytes.data() + offset, sizeof field);
  return field;
}

template <class T>
Array<T> RecordSlice(RealArray records, std::size_t offset) {
  const Array<T> slice = NewArray<T>(RecordDims(records));
  for (std::size_t i = 0; i < slice.data.size(); ++i) slice.data[i] = RecordField<T>(records, i, offset);
  return slice;
}

// For a field that is itself an Array<T>, whose sizes follow those of the records.
template <class T>
Array<T> RecordSliceArray(RealArray records, std::size_t offset) {
  runtimeAssert(!records.data.empty(), "RealNrElements(a)>0", "Can only make record slices of non-empty arrays");
  const Dims outer = RecordDims(records);
  const std::size_t count = ElementCount(outer);
  const auto first = RecordField<Array<T>>(records, 0, offset);
  const Array<T> slice = NewElements<T>(StoreDims(outer, first.dims));
  runtimeAssert(slice.data.size() == count * first.data.size(), "lenTemp==lenA*lenElem", "Consistency");

  auto out = slice.data.begin();
  for (std::size_t i = 0; i < count; ++i) {
    const auto field = RecordField<Array<T>>(records, i, offset);
    FamilyAssert<T>(MatchingSizes(field, first), "@MatchingSizes(elemi,elem)",
                    "Can only slice homogenous record arrays");
    out = std::ranges::copy(field.data, out).out;
  }
  return slice;
}

}  // namespace corvath
