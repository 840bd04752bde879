/*
 * Creates empty matrices for a type known only at run time, and keeps the failure message for each
 * thread. Fail returns the code it was given, so that a caller can report and return in one
 * statement.
 */
#include "corvath/support/matfile/matrix.hpp"

#include <array>
#include <cstdarg>
#include <utility>

#include "corvath/support/text/print.hpp"

namespace corvath {
namespace {

// Not a string: a thread-local destructor would keep the unit from unloading.
constinit thread_local std::array<char, 1500> message = {"No message."};

template <std::size_t... types>
Mat4Data EmptyData(Mat4Type type, std::index_sequence<types...>) {
  // Builds one empty value for each alternative and picks by the type's number, so Mat4Type and
  // Mat4Data must keep the same order.
  return std::array{Mat4Data(std::in_place_index<types>)...}.at(static_cast<std::size_t>(type));
}

}  // namespace

Mat4Matrix mat4InitMatrix(Mat4Type type) {
  return {.data = EmptyData(type, std::make_index_sequence<std::variant_size_v<Mat4Data>>())};
}

const char* mat4ErrorMessage() { return message.data(); }

int mat4::Fail(int code, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vsnprintfC(message, format, arguments);
  va_end(arguments);
  return code;
}

int mat4::FailNotOpen() { return Fail(notOpen, "Unexpected null-pointer"); }

}  // namespace corvath
