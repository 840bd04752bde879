// A host that has chosen a locale with a decimal comma.
#pragma once

namespace test {

// Sets the process's numeric locale for its own lifetime.
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
};

}  // namespace test
