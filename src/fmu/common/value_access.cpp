// The getters and setters of FmuComponent, with their messages.

#include <cmath>
#include <string_view>
#include <type_traits>

#include "fmu/common/component.hpp"
#include "fmu/common/utf8.hpp"
#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

using enum ValueReferenceClass;

// Chooses a wording by the type of value. Whatever is neither real nor integer counts as a string,
// so callers must pass the type without const.
template <class Value>
constexpr const char* ByType(const char* real, const char* integer, const char* string) {
  return std::is_same_v<Value, fmi2Real> ? real : std::is_same_v<Value, fmi2Integer> ? integer : string;
}

// What the messages call a value of each class.
template <class Value>
const char* Noun(ValueReference reference) {
  constexpr const char* numericGlobal = "real or integer global parameter";
  // The order must follow the enumerators of ValueReferenceClass, whose number is the index. The
  // null entry, a solver setting as text, is never printed: the string versions of Read and Write
  // refuse that class, and a noun is asked for only after success or notChanged.
  constexpr const char* nouns[] = {"internal variable",
                                   "input variable",
                                   "output variable",
                                   ByType<Value>("parameter", "parameter", "text parameter"),
                                   ByType<Value>("real solver setting", "integer solver setting", nullptr),
                                   ByType<Value>(numericGlobal, numericGlobal, "text global parameter"),
                                   "state variable",
                                   "state variable derivative"};
  return nouns[static_cast<int>(reference.valueClass())];
}

void LogValue(const Logger& logger, const char* function, ValueReference reference, fmi2Real value) {
  const char* noun = Noun<fmi2Real>(reference);
  // The C library decides how "%f" spells a NaN, so a fixed word is logged instead. In this and
  // the other formats here the first "%s" has no argument in the call, so the logger has to supply
  // it ahead of the function's name.
  if (std::isnan(value)) {
    logger.Debug("%s%s, #r%d# = NaN (%s %d)", function, reference.bits(), noun, reference.index());
  } else {
    logger.Debug("%s%s, #r%d# = %f (%s %d)", function, reference.bits(), value, noun, reference.index());
  }
}

void LogValue(const Logger& logger, const char* function, ValueReference reference, fmi2Integer value) {
  logger.Debug("%s%s, #i%d# = %d (%s %d)", function, reference.bits(), value, Noun<fmi2Integer>(reference),
               reference.index());
}

void LogValue(const Logger& logger, const char* function, ValueReference reference, fmi2String value) {
  // A master may pass a null string to the setter, which stores it as empty text, so it is logged
  // as empty too.
  logger.Debug("%s%s, #s%d# = \"%s\" (%s %d)", function, reference.bits(), value ? value : "",
               Noun<fmi2String>(reference), reference.index());
}

}  // namespace

// Words the error for a reference that was turned down. With wrongClass the message gives just the
// raw reference; with wrongIndex it also names the class and the index. The table's first class
// has no noun and therefore gets the short form in either case.
fmi2Status FmuComponent::Refuse(const char* function, ValueReference reference, Access why) const {
  constexpr const char* nouns[] = {nullptr,          "input",
                                   "output",         "parameter",
                                   "solver setting", "global parameter",
                                   "state variable", "state variable derivative"};
  const ValueReferenceClass valueClass = reference.valueClass();
  const char* noun = nouns[static_cast<int>(valueClass)];
  if (why == Access::wrongClass || noun == nullptr) {
    return logger_.Error("%s%s called with a wrong value reference (%d)", function, reference.bits());
  }
  // Two wordings stand apart, and stay so for whoever searches logs for them.
  if (function == std::string_view("fmi2SetInteger") && valueClass == setting) function = "fmi2Integer";
  if (function == std::string_view("fmi2SetString") && valueClass == globalParameter) noun = "text global parameter";
  // For the string setter this message also covers text that is not well-formed UTF-8, which Write
  // reports as wrongIndex even if the index exists.
  return logger_.Error("%s%s called with a wrong value reference (%d) for %s %d", function, reference.bits(), noun,
                       reference.index());
}

// The loop behind all getters and setters: access reads or writes one value and says how it went.
// The first failure ends the call, and nothing is undone. If the second of three references is
// wrong, the first value has already been stored or handed out and the third is not touched.
template <class Value, class Accessor>
fmi2Status FmuComponent::ForEachValue(const char* function, References references, Value* values, Accessor access) {
  using Plain = std::remove_const_t<Value>;
  for (std::size_t i = 0; i < references.size(); ++i) {
    const ValueReference reference(references[i]);
    const Access outcome = access(reference, values[i]);
    if (outcome == Access::notChanged) {
      return logger_.Error("%s%s: cannot set the value of #%s%d# (%s %d)", function, ByType<Plain>("r", "i", "s"),
                           reference.bits(), Noun<Plain>(reference), reference.index());
    }
    if (outcome != Access::done) return Refuse(function, reference, outcome);
    // Logging follows the access, so that a getter shows the value it has just read. Asking for
    // debugging first spares ordinary runs the work for each value.
    if (logger_.debugging()) LogValue(logger_, function, reference, values[i]);
  }
  logger_.Debug("%s%s called at t= %25.18e with %d value(s)", function, lastTime_, static_cast<int>(references.size()));
  return fmi2OK;
}

template <class Value>
fmi2Status FmuComponent::Get(References references, Value* values) {
  // Clearing ends the life of the strings that the previous call handed out. An empty request
  // skips this and leaves them valid.
  if (std::is_same_v<Value, fmi2String> && !references.empty()) {
    stringResults_.clear();
    stringResults_.reserve(references.size());  // so that no text moves once it has been handed out
  }
  return ForEachValue(ByType<Value>("fmi2GetReal", "fmi2GetInteger", "fmi2GetString"), references, values,
                      [this](ValueReference reference, Value& value) { return Read(reference, value); });
}

template <class Value>
fmi2Status FmuComponent::Set(References references, const Value* values) {
  return ForEachValue(ByType<Value>("fmi2SetReal", "fmi2SetInteger", "fmi2SetString"), references, values,
                      [this](ValueReference reference, Value value) { return Write(reference, value); });
}

FmuComponent::Access FmuComponent::Read(ValueReference reference, fmi2Real& value) {
  // Stays empty for a class that has no real values, which is how wrongClass is told from an index
  // beyond the array's end. The spans only view the component's arrays, so nothing is copied here
  // but the one value.
  std::optional<std::span<const double>> array;
  switch (reference.valueClass()) {
    case parameter:
      return GetParameter(reference.index(), value) ? Access::done : Access::wrongIndex;
    case input:
      array = inputs_;
      break;
    case output:
      array = outputs_;
      break;
    case setting:
      // This is the instance's own copy of the settings, so a master reads back what it has set
      // even before the solver uses it.
      array = settings_.reals;
      break;
    case globalParameter:
      array = RealGlobalParameters();
      break;
    default:
      array = Values(reference.valueClass());
  }
  // This test must come first, since the next line dereferences the optional.
  if (!array) return Access::wrongClass;
  if (!reference.IsWithin(*array)) return Access::wrongIndex;
  value = (*array)[reference.index()];
  return Access::done;
}

FmuComponent::Access FmuComponent::Read(ValueReference reference, fmi2Integer& value) {
  switch (reference.valueClass()) {
    case parameter:
      return GetParameter(reference.index(), value) ? Access::done : Access::wrongIndex;
    case setting:
      if (!reference.IsWithin(settings_.integers)) return Access::wrongIndex;
      value = settings_.integers[reference.index()];
      return Access::done;
    case globalParameter:
      if (!reference.IsWithin(RealGlobalParameters())) return Access::wrongIndex;
      // Global parameters that are numbers live in one array of reals, so reading one as an
      // integer converts it.
      value = TruncateToInt(RealGlobalParameters()[reference.index()]);
      return Access::done;
    default:
      return Access::wrongClass;
  }
}

FmuComponent::Access FmuComponent::Read(ValueReference reference, fmi2String& value) {
  const char* latin1 = nullptr;
  switch (reference.valueClass()) {
    case parameter:
      if (!GetParameter(reference.index(), latin1)) return Access::wrongIndex;
      break;
    case globalParameter:
      if (!reference.IsWithin(TextGlobalParameters())) return Access::wrongIndex;
      latin1 = TextGlobalParameters()[reference.index()].c_str();
      break;
    default:
      return Access::wrongClass;
  }
  // The converted text is kept in the component because the caller receives only a pointer. Get
  // has reserved one place for each reference, so this never reallocates, which would invalidate
  // pointers to short strings stored inside their objects.
  value = stringResults_.emplace_back(Latin1ToUtf8(latin1)).c_str();
  return Access::done;
}

template <class Number>
FmuComponent::Access FmuComponent::Write(ValueReference reference, Number value) {
  constexpr bool isReal = std::is_same_v<Number, fmi2Real>;
  // Both arms of the conditionals below are compiled for either type of number, so the lambda
  // takes any array and lets the value convert. At run time only the arm that matches the type is
  // taken.
  const auto store = [&](auto& array) {
    if (!reference.IsWithin(array)) return Access::wrongIndex;
    array[reference.index()] = value;
    return Access::done;
  };
  switch (reference.valueClass()) {
    case input:
      // Inputs are real only, so an integer is refused as a wrong class, not converted.
      return isReal ? store(inputs_) : Access::wrongClass;
    case setting:
      return isReal ? store(settings_.reals) : store(settings_.integers);
    case parameter:
      return SetParameter(reference.index(), value) ? Access::done : Access::wrongIndex;
    case globalParameter:
      // With the index checked beforehand, a failure on the next line can only concern the value
      // or the moment, and is reported as notChanged. ForEachValue then says that the value cannot
      // be set, instead of blaming the reference.
      if (!reference.IsWithin(RealGlobalParameters())) return Access::wrongIndex;
      return SetGlobalParameter(reference.index(), value) ? Access::done : Access::notChanged;
    default:
      return Access::wrongClass;
  }
}

FmuComponent::Access FmuComponent::Write(ValueReference reference, fmi2String value) {
  // A null pointer counts as empty text. The result is empty if the bytes are not well-formed
  // UTF-8, and both cases below test for that before they use it. Characters beyond Latin-1 do not
  // fail but arrive as "?".
  const std::optional<std::string> latin1 = Utf8ToLatin1(value ? value : "");
  switch (reference.valueClass()) {
    case parameter:
      return latin1 && SetParameter(reference.index(), *latin1) ? Access::done : Access::wrongIndex;
    case globalParameter:
      if (!latin1 || !reference.IsWithin(TextGlobalParameters())) return Access::wrongIndex;
      return SetGlobalParameter(reference.index(), *latin1) ? Access::done : Access::notChanged;
    default:
      return Access::wrongClass;
  }
}

// The template bodies are visible only in this file, so each type that callers elsewhere use has
// to be instantiated here. Leaving one out would show up as an unresolved symbol at link time.
template fmi2Status FmuComponent::Get(References, fmi2Real*);
template fmi2Status FmuComponent::Get(References, fmi2Integer*);
template fmi2Status FmuComponent::Get(References, fmi2String*);
template fmi2Status FmuComponent::Set(References, const fmi2Real*);
template fmi2Status FmuComponent::Set(References, const fmi2Integer*);
template fmi2Status FmuComponent::Set(References, const fmi2String*);

}  // namespace qel
