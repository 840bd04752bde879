/*
 * Switches the process's number format to a decimal comma and back.
 */
#include "tests/support/comma_locale.hpp"

#include <clocale>
#include <stdexcept>

#include "tests/support/scratch.hpp"

namespace test {

CommaLocale::CommaLocale() {
  // LOCPATH is read during setlocale, so it need not outlast the constructor.
  const ScopedVariable searchPath("LOCPATH", TEST_LOCALES);
  if (std::setlocale(LC_NUMERIC, "comma") == nullptr) throw std::runtime_error("no comma locale in " TEST_LOCALES);
}

CommaLocale::~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace test
