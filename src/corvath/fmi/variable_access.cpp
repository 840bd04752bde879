/*
 * Carries values between the caller's arrays and those of a model instance. Each public function
 * hands its name and type letter to Get or Set, and the element type of its span picks the
 * conversion. Both decode a reference into category and index, let Find turn that into a pointer,
 * and copy with Load or Store. Set itself runs no evaluation: NoteChange marks the instance, and a
 * later Get calls the model block if what its variables need is outdated.
 */
#include "corvath/fmi/variable_access.hpp"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

#include "corvath/evaluation/value_reference.hpp"
#include "corvath/fmi/call_names.hpp"
#include "corvath/fmi/model_call.hpp"
#include "corvath/fmi/termination.hpp"

namespace corvath {
namespace {

// A getter or setter in its messages. "#r12#" lets the master show the name of the Real variable 12.
struct Accessor {
  const char* name;
  char typeLetter;
};

// Reals, Integers and Booleans all live in these arrays of double. A category without one, such as
// string, gets an empty span, which makes the bounds check in Find fail for every index.
std::span<double> NumbersOf(ModelValues& values, VariableCategory category) {
  switch (category) {
    case VariableCategory::parameter:
      return values.p;
    case VariableCategory::state:
      return values.x;
    case VariableCategory::derivative:
      return values.xdot;
    case VariableCategory::output:
      return values.y;
    case VariableCategory::input:
      return values.u;
    case VariableCategory::auxiliary:
      return values.w;
    default:
      return {};
  }
}

// Where the variable is stored; null if the reference names none that can be had as a Value.
template <class Value>
auto* Find(ModelValues& values, ValueReference variable) {
  // Checks the index against the array it points into: with three elements, index 2 is found and 3
  // gives null. The span goes by value, but the pointer is to the instance's own element, so Store
  // can write through it.
  const auto element = [&](auto array) { return variable.index < array.size() ? &array[variable.index] : nullptr; };
  if constexpr (std::same_as<Value, fmi2String>) {
    return variable.category == VariableCategory::string ? element(std::span(values.stringValues)) : nullptr;
  } else {
    return element(NumbersOf(values, variable.category));
  }
}

void Load(double stored, double& value) { value = stored; }
// The caller gets a pointer into the stored text, not a copy, so it holds only until that text is
// next set.
void Load(const StringValue& stored, fmi2String& value) { value = stored.c_str(); }
void Load(double stored, int& value) {
  using Limits = std::numeric_limits<int>;
  // NaN is sorted out first because std::clamp would hand it on, and casting a NaN or a value
  // beyond int is undefined. So 2.9 gives 2, -2.9 gives -2, and 1e10 gives 2147483647 with a
  // 32-bit int.
  value = std::isnan(stored) ? 0 : static_cast<int>(std::clamp<double>(stored, Limits::min(), Limits::max()));
}

// Whether that was a change. A NaN always is one, and so is a text.
bool Store(double value, double& stored) {
  if (value == stored) return false;
  stored = value;
  return true;
}
bool Store(fmi2String value, StringValue& stored) {
  stored = value ? value : "";
  return true;
}

void TraceValue(InstanceLogger& logger, Accessor accessor, fmi2ValueReference reference, double value) {
  logger.Trace("%s: #%c%u# = %g", accessor.name, accessor.typeLetter, reference, value);
}
void TraceValue(InstanceLogger& logger, Accessor accessor, fmi2ValueReference reference, fmi2String value) {
  logger.Trace("%s: #%c%u# = %s", accessor.name, accessor.typeLetter, reference, value ? value : "");
}

// One evaluation at the highest level serves the whole list, which relies on the enumerators of
// EvaluationLevel standing in rising order. An empty list stays at nothing.
EvaluationLevel highestEvaluationLevel(References references) {
  EvaluationLevel level = EvaluationLevel::nothing;
  for (const fmi2ValueReference reference : references) {
    level = std::max(level, ValueReference::Decode(reference).level);
  }
  return level;
}

// The evaluation comes before the first copy, so when it fails no value has been written.
template <class Value>
fmi2Status Get(ModelInstance& instance, Accessor getter, References references, std::span<Value> values) {
  if (instance.mode == modeInstantiated) {
    return instance.logger.Refuse("%s: Not allowed before call of %s", getter.name,
                                  fmiCallNames::enterInitializationMode);
  }

  // During initialisation any variable may depend on what has just been set.
  const EvaluationLevel level = highestEvaluationLevel(references);
  const bool outdated = instance.levelDone < level || (instance.mode == modeInitialization && instance.valuesChanged);
  if (outdated && callModelBlock(instance, DemandFor(level)).failed()) {
    // Of the getters, FMI lets only that of Reals answer fmi2Discard.
    const bool discard = std::same_as<Value, fmi2Real> && instance.qiErr == QiErr::failed;
    ReportFailedEvaluation(instance, discard ? fmi2Discard : fmi2Error, getter.name);
    return discard ? fmi2Discard : enterErrorState(instance);
  }

  for (std::size_t i = 0; i < references.size(); ++i) {
    const auto* const stored = Find<Value>(instance, ValueReference::Decode(references[i]));
    if (!stored) return instance.logger.Refuse("%s: cannot get #%c%u#", getter.name, getter.typeLetter, references[i]);
    Load(*stored, values[i]);
    TraceValue(instance.logger, getter, references[i], values[i]);
  }
  return fmi2OK;
}

// What the model computes can be given only as a first guess.
bool MayChange(VariableCategory category, InstanceMode mode) {
  if (category == VariableCategory::derivative || category == VariableCategory::output) return mode == modeInstantiated;
  // Here the order of InstanceMode counts: auxiliary variables may change up to and including
  // modeInitialization. Parameters, states, inputs and texts pass in every mode.
  return category != VariableCategory::auxiliary || mode <= modeInitialization;
}

// Must run after Store, because the input is read back from u. The CVODE callbacks rewrite u with
// extrapolated inputs, so a new input has to reach their base as well. The parameter count rises
// once per change: if two of three parameters set get new values, it rises by 2.
void NoteChange(ModelInstance& instance, ValueReference variable) {
  instance.MarkValuesChanged();
  if (variable.category == VariableCategory::parameter || variable.category == VariableCategory::string) {
    ++instance.solverIntBlock().parameterChangeCount;
  } else if (variable.category == VariableCategory::input && instance.cvodeDriver) {
    instance.cvodeDriver->state().inputs.keepInputBase(variable.index, instance.u[variable.index]);
  }
}

// A reference given twice is served twice, and the last value stands: 1 and then 2 over a stored 0
// leaves 2 and notes two changes.
template <class Value>
fmi2Status Set(ModelInstance& instance, Accessor setter, References references, std::span<const Value> values) {
  for (std::size_t i = 0; i < references.size(); ++i) {
    const ValueReference variable = ValueReference::Decode(references[i]);
    auto* const stored = Find<Value>(instance, variable);
    if (!stored) {
      return instance.logger.Refuse("%s: cannot set #%c%u#  ", setter.name, setter.typeLetter, references[i]);
    }
    if (!MayChange(variable.category, instance.mode)) {
      return instance.logger.Refuse("%s: may not change #%c%u# at this stage, setting of variable ignored", setter.name,
                                    setter.typeLetter, references[i]);
    }
    TraceValue(instance.logger, setter, references[i], values[i]);
    if (Store(values[i], *stored)) NoteChange(instance, variable);
  }
  return fmi2OK;
}

}  // namespace

fmi2Status fmiGetReal(ModelInstance& instance, References references, std::span<fmi2Real> values) {
  return Get(instance, {"fmiGetReal", 'r'}, references, values);
}
fmi2Status fmiGetInteger(ModelInstance& instance, References references, std::span<fmi2Integer> values) {
  return Get(instance, {"fmiGetInteger", 'i'}, references, values);
}
// fmi2Boolean is an int like fmi2Integer, so nothing is reduced to 0 or 1: a stored 5 is returned
// as 5.
fmi2Status fmiGetBoolean(ModelInstance& instance, References references, std::span<fmi2Boolean> values) {
  return Get(instance, {"fmiGetBoolean", 'b'}, references, values);
}
fmi2Status fmiGetString(ModelInstance& instance, References references, std::span<fmi2String> values) {
  return Get(instance, {"fmiGetString", 's'}, references, values);
}

fmi2Status fmiSetReal(ModelInstance& instance, References references, std::span<const fmi2Real> values) {
  return Set(instance, {"fmiSetReal", 'r'}, references, values);
}
fmi2Status fmiSetInteger(ModelInstance& instance, References references, std::span<const fmi2Integer> values) {
  return Set(instance, {"fmiSetInteger", 'i'}, references, values);
}
fmi2Status fmiSetBoolean(ModelInstance& instance, References references, std::span<const fmi2Boolean> values) {
  return Set(instance, {"fmiSetBoolean", 'b'}, references, values);
}
fmi2Status fmiSetString(ModelInstance& instance, References references, std::span<const fmi2String> values) {
  return Set(instance, {"fmiSetString", 's'}, references, values);
}

}  // namespace corvath
