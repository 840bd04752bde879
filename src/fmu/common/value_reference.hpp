// A value reference is a class in bits 27 to 29 and an index within that class in the others.
#pragma once

#include "fmi/fmi2.hpp"

namespace qel {

enum class ValueReferenceClass { variable, input, output, parameter, setting, globalParameter, state, derivative };

class ValueReference {
 public:
  constexpr explicit ValueReference(fmi2ValueReference bits) : bits_(bits) {}
  constexpr ValueReference(ValueReferenceClass valueClass, int index)
      : bits_(static_cast<fmi2ValueReference>(valueClass) << classShift | index) {}

  constexpr fmi2ValueReference bits() const { return bits_; }
  constexpr ValueReferenceClass valueClass() const { return ValueReferenceClass((bits_ & classMask) >> classShift); }
  // Bits 30 and 31 stay in it, and so put it out of every range.
  constexpr int index() const { return static_cast<int>(bits_ & ~classMask); }

  template <class Array>
  constexpr bool IsWithin(const Array& array) const {
    return index() >= 0 && static_cast<std::size_t>(index()) < array.size();
  }

 private:
  static constexpr int classShift = 27;
  static constexpr fmi2ValueReference classMask = 7U << classShift;

  fmi2ValueReference bits_;
};

}  // namespace qel
