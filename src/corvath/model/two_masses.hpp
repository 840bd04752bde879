// The unit's model: two masses, each tied to the ground by a spring and a damper, and to each other by the force fk.
//
//   |--/\/\/--[ m1 ]--- fk ---[ m2 ]--/\/\/--|
//     c1, d1    x1               x2    c2, d2
#pragma once

#include <array>
#include <string_view>

#include "corvath/evaluation/model.hpp"

namespace corvath::two_masses {

inline constexpr const char* guid = "{6f1c7a52-93d4-4e0b-b8a6-2c5e41d7f308}";

// Positions in the arrays. The outputs are the states and then fk.
enum State { x1, v1, x2, v2 };
enum Parameter { c1, d1, m1, c2, d2, k1, k2, m2 };
enum Output { fk = v2 + 1 };

struct Variable {
  std::string_view name;
  std::string_view description;
  double start;
};

inline constexpr std::array<Variable, 4> states{{
    {"msd1.x1", "position of mass 1", 1},
    {"msd1.v1", "velocity of mass 1", 0},
    {"msd2.x2", "position of mass 2", 0},
    {"msd2.v2", "velocity of mass 2", 0},
}};

inline constexpr std::array<Variable, 8> parameters{{
    {"msd1.c1", "spring constant of mass 1", 1},
    {"msd1.d1", "damping constant of mass 1", 1},
    {"msd1.m1", "mass 1", 1},
    {"msd2.c2", "spring constant of mass 2", 1},
    {"msd2.d2", "damping constant of mass 2", 2},
    {"k1", "first stiffness of the coupling", 1},
    {"k2", "second stiffness of the coupling", 100},
    {"msd2.m2", "mass 2", 1},
}};

const Model& TheModel();

}  // namespace corvath::two_masses
