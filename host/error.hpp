// How the master reports anything that goes wrong.
#pragma once

#include <stdexcept>
#include <string>

#include "fmi/fmi2.hpp"

namespace host {

// When a unit refused a call, the text holds what the unit logged during it, and the status is the unit's.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text, fmi2Status status = fmi2Error) : runtime_error(text), status_(status) {}

  fmi2Status status() const { return status_; }

 private:
  fmi2Status status_;
};

}  // namespace host
