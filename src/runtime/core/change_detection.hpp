// Two things that pass between a solver and the model beside the derivatives: whether an evaluation moved a state, and
// which variable the linearisation wants moved.
#pragma once

#include <optional>
#include <span>

namespace qel {

// Whether a fifth of the change survives being added to the old value.
inline bool ChangesBeyondRounding(double old, double value) { return old + (value - old) / 5 != old; }

class ChangeDetector {
 public:
  // Stores the value and raises the changed flag, unless the change is mere rounding and updates are not forced.
  void UpdateIfChanged(double& target, double value) {
    if (forced_ || (target != value && ChangesBeyondRounding(target, value))) [[unlikely]] {
      target = value;
      changed_ = true;
    }
  }

  void ForceUpdates() { forced_ = true; }
  void ReleaseForcedUpdates() { forced_ = false; }

  void ClearChangedFlag() { changed_ = false; }
  bool GetChangedFlag() const { return changed_; }

 private:
  bool forced_ = false;
  bool changed_ = false;
};

// A variable holds this while the linearisation waits for the model to assign it.
inline constexpr double unsetVariable = -1e30;

struct Perturbation {
  std::optional<int> variable;
  double amount = 0;
  double sign = 1;

  // Moves the variable by the amount, up and down in turn. False if none is chosen, or it is still unset.
  bool PerturbVariableAlternately(std::span<double> variables) {
    if (!variable || variables[*variable] == unsetVariable) return false;
    variables[*variable] += sign * amount;
    sign = -sign;
    return true;
  }
};

}  // namespace qel
