// The branches of the friction models and the end stops. Whole motions are tested through the packed units.

#include "components/friction.hpp"

#include <cmath>

#include "components/end_stops.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"

namespace qel {
namespace {

constexpr CallFlag unlocked = CallFlag::free, recording = CallFlag::recording;

struct Branches : RuntimeTest {
  // The cases are about a motion under way; a row that wants the start of a run sets the flag
  // itself.
  Branches() { system.firstEvaluation = false; }

  void Begin(CallFlag flag) { state.SetDisconModeAndStatus(flag); }

  DiscontinuityState& state = system.discontinuity;
};

TEST_F(Branches, ClassicalFriction) {
  using enum Sliding;
  // Rows are written for the positive side, with the friction {8, 10, 1, 0.5}. Sliding at a speed
  // of 2 thus costs 8 + 1·2 + 0.5·2² = 12. At a reversal the old direction is given up and the
  // force decides anew: 9 is within the stiction of 10 and holds, while -12 overcomes it and
  // leaves (-12 + 8) / 2 = -2.
  const struct {
    const char* name;
    CallFlag flag;
    Sliding before;
    double mass, velocity, force;
    Sliding after;
    double velocityAfter, acceleration;
    bool reported = false;
    bool first = false;
  } cases[] = {
      {"holds exactly the stiction", unlocked, none, 2, 0, 10, none, 0, 0},
      {"breaks away against the Coulomb force", unlocked, none, 2, 0, 12, forward, 0, 2},
      {"stuck, ignores the velocity", unlocked, none, 2, 1, 5, none, 1, 0},
      {"but not at the start", unlocked, none, 2, 2, 0, forward, 2, -(8 + 2 + 2) / 2., false, true},
      {"stops at a reversal", unlocked, forward, 2, -0.001, -9, none, 0, 0},
      {"or turns round", unlocked, forward, 2, -0.001, -12, backward, 0, -2},
      {"locked, slides on past a reversal", recording, forward, 2, -2, 0, forward, -2, (-8 + 2 - 2) / 2., true},
      {"locked, stays stuck", recording, none, 2, 0, 12, none, 0, 0, true},
      {"without mass, gives the net force", unlocked, forward, 0, 2, 20, forward, 2, 20 - 8 - 2 - 2},
      {"without mass, does not restart where it stopped", unlocked, forward, 0, -0.001, 20, none, 0, 0},
  };
  for (const auto& row : cases) {
    for (const double side : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << row.name << ", side " << side);
      // The models should not prefer a direction, so every row runs again with all signs turned;
      // forward and backward then change places, and none stays as it is.
      const auto mirrored = [&](Sliding s) { return side > 0 || s == none ? s : s == forward ? backward : forward; };
      Begin(row.flag);
      // Set for each row, or the one row that starts a run would pass its flag on to those after
      // it.
      system.firstEvaluation = row.first;
      Sliding sliding = mirrored(row.before);
      double velocity = side * row.velocity;
      // The velocity and the sliding state go in as variables because the call may change both: a
      // free evaluation that stops the mass also sets its velocity to 0.
      const auto response = linert(system, row.mass, side * row.force, {8, 10, 1, 0.5}, velocity, sliding);
      EXPECT_EQ(sliding, mirrored(row.after));
      EXPECT_EQ(velocity, side * row.velocityAfter);
      EXPECT_EQ(response.acceleration, side * row.acceleration);
      // While stuck, friction equals the applied force, even the 12 of the locked row, which is
      // above the stiction. While sliding it is the Coulomb force, signed by the sliding state and
      // not by the velocity.
      EXPECT_EQ(response.dryFriction, sliding == none ? side * row.force : sliding == forward ? 8 : -8);
      EXPECT_EQ(state.HasReport(), row.reported);
    }
  }
}

TEST_F(Branches, KarnoppFriction) {
  // Coulomb force, stiction and half-width of the band of speeds that count as rest, and for
  // stribeck also the constant of the curve. At a speed equal to that constant, e^-3 of the 2
  // between stiction and Coulomb force is left, which makes about 8.1. With smooth there is no
  // friction that could hold anything.
  constexpr KarnoppFriction plain{8, 10, 0.001}, stribeck{8, 10, 0.001, 0.1}, smooth{0, 0, 0.001};
  const struct {
    const char* name;
    KarnoppFriction friction;
    CallFlag flag;
    bool before;
    double velocity, force;
    bool stuck;
    double dryFriction;
    bool reported = false;
  } cases[] = {
      {"holds a little more than the stiction", plain, unlocked, false, 0, 10.005, true, 10.005},
      {"breaks away against the Coulomb force", plain, unlocked, true, 0, 10.05, false, 8},
      {"sticks at the edge of the band", plain, unlocked, false, 0.001, 0, true, 0},
      {"sticks when slowing down in it", plain, unlocked, false, 0.0005, -50, true, -50},
      {"slides when speeding up in it", plain, unlocked, false, 0.0005, 9, false, 8},
      {"follows the Stribeck curve", stribeck, unlocked, false, 0.1, 0, false, 8 + 2 * std::exp(-3)},
      {"locked, holds up to the margin", plain, recording, true, 0.5, 10 * 1.001, true, 10 * 1.001},
      {"locked, reports more", plain, recording, true, 0, 10.02, true, 10.02, true},
      {"locked, reports slowing down in the band", plain, recording, false, 0.0005, 0, false, 8, true},
      {"locked, reports the loss of all friction", smooth, recording, true, 0, 5, false, 0, true},
  };
  for (const auto& row : cases) {
    for (const double side : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << row.name << ", side " << side);
      Begin(row.flag);
      bool stuck = row.before;
      double velocity = side * row.velocity;
      const auto response = linert1c(state, {2, velocity, side * row.force}, row.friction, stuck);
      EXPECT_EQ(response.stuck, row.stuck);
      // The response tells what this evaluation worked with, and stuck what is remembered. They
      // part in the row that loses all friction: the locked response already slides, but the state
      // waits for a free evaluation.
      EXPECT_EQ(stuck, row.flag == unlocked ? row.stuck : row.before);
      // Only a free evaluation that ends stuck sets the velocity to 0; the locked row with 0.5
      // keeps it.
      EXPECT_EQ(velocity, row.stuck && row.flag == unlocked ? 0 : side * row.velocity);
      EXPECT_DOUBLE_EQ(response.dryFriction, side * row.dryFriction);
      EXPECT_DOUBLE_EQ(response.acceleration, side * (row.force - row.dryFriction) / 2);
      EXPECT_EQ(state.HasReport(), row.reported);
    }
  }
}

// Masses of 1 and 3 start with a speed difference of 0.0004, inside the band of 0.001. The calls
// share the velocities and stuck, so their order matters: the two locked ones come first, and the
// free one then joins the bodies.
TEST_F(Branches, TwoBodiesThatStickKeepTheirMomentumAndShareAnAcceleration) {
  double v1 = 5.0004, v2 = 5;
  bool stuck = false;
  const auto friction = [&](CallFlag flag, double force1, double force2) {
    Begin(flag);
    return karnstrib2i(state, {1, v1, force1}, Body{3, v2, force2}, {8, 10, 0.001}, stuck).force;
  };

  // The second body gains on the first only if its force exceeds 3·(20 − 8) − 8.
  EXPECT_EQ(friction(recording, 20, 27), 8);
  EXPECT_FALSE(state.HasReport());
  // Now the second body accelerates by (29 + 8) / 3 ≈ 12.3 and the first by 20 - 8 = 12, so their
  // difference shrinks within the band, which a locked evaluation may only report. With 27 it was
  // 35 / 3 ≈ 11.7, and the difference still grew.
  friction(recording, 20, 29);
  EXPECT_TRUE(state.HasReport());

  const double holding = friction(unlocked, 6, 2);
  EXPECT_TRUE(stuck);
  // The common velocity is the total momentum over the total mass: (1·5.0004 + 3·5) / 4.
  EXPECT_DOUBLE_EQ(v1, 5.0001);
  EXPECT_EQ(v2, v1);
  // Both accelerate by (6 + 2) / 4 = 2, which takes a holding force of 4, well within the
  // stiction.
  EXPECT_EQ((6 - holding) / 1, (2 + holding) / 3);
}

TEST_F(Branches, RigidStops) {
  enum Kind { ideal, idealAtStart, bouncing };
  // The stops are at -1 and 1. A rebound keeps half of the speed, if that was at least 0.1: 2
  // becomes -1 and 0.1 becomes -0.05, but 0.09 becomes 0. The fourth number of a motion is its
  // displacementRate, which after an impact holds the speed before it; where a row leaves it out,
  // 0 is expected.
  const struct {
    const char* name;
    Kind kind;
    CallFlag flag;
    bool held;
    Motion before;
    bool heldAfter;
    Motion after;
    bool reported = false;
  } cases[] = {
      {"stops dead", ideal, unlocked, false, {1.1, 2, -3}, true, {1, 0, 0}},
      {"holds a mass with no force", ideal, unlocked, false, {1, 0, 0}, true, {1, 0, 0}},
      {"lets go at once", ideal, unlocked, true, {1, 0, -3}, false, {1, 0, -3}},
      {"leaves a returning mass alone", ideal, unlocked, false, {1.1, -2, 3}, false, {1.1, -2, 3}},
      {"but not at the start", idealAtStart, unlocked, false, {1.1, -2, 3}, false, {1, -2, 3}},
      {"locked, holds on", ideal, recording, true, {1, 0, -3}, true, {1, 0, 0}, true},
      {"locked, lets the mass pass", ideal, recording, false, {1.1, 2, 3}, false, {1.1, 2, 3}, true},
      {"rebounds", bouncing, unlocked, false, {1.1, 2, 3}, true, {1, -1, 0, 2}},
      {"rebounds from the threshold", bouncing, unlocked, false, {1, 0.1, 3}, true, {1, -0.05, 0, 0.1}},
      {"comes to rest below it", bouncing, unlocked, false, {1, 0.09, 3}, true, {1, 0, 0, 0.09}},
      {"does not hold a mass with no force", bouncing, unlocked, true, {1, 0, 0}, false, {1, 0, 0}},
      {"locked, reports the rebound", bouncing, recording, true, {1, -1, 3}, true, {1, -1, 0}, true},
  };
  for (const auto& row : cases) {
    for (const double side : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << row.name << ", side " << side);
      // Turning the signs also exchanges the stops, so what the higher one holds on the positive
      // side is held by the lower one on the other.
      const auto stop = [&](bool held) { return !held ? AtStop::none : side > 0 ? AtStop::higher : AtStop::lower; };
      Begin(row.flag);
      // This flag is all that sets idealAtStart apart: at the start a mass beyond the stop is put
      // back to 1 even if it is already returning.
      system.firstEvaluation = row.kind == idealAtStart;
      AtStop at = stop(row.held);
      Motion motion{side * row.before.displacement, side * row.before.velocity, side * row.before.acceleration};
      if (row.kind == bouncing) {
        endst2_restitution(state, {-1, 1}, {0.5, 0.1}, motion, at);
      } else {
        endst2_ideal(system, {-1, 1}, motion, at);
      }
      EXPECT_EQ(at, stop(row.heldAfter));
      EXPECT_THAT(motion, testing::FieldsAre(side * row.after.displacement, side * row.after.velocity,
                                             side * row.after.acceleration, side * row.after.displacementRate));
      EXPECT_EQ(state.HasReport(), row.reported);
    }
  }
}

// The steps are one story told through touching, which each call takes over from the one before;
// they cannot be reordered. Locked evaluations keep the state and report that it should change,
// and free ones change it.
TEST_F(Branches, AnElasticStopGainsItsDampingWithDepthAndCanPull) {
  bool touching = false;
  const auto force = [&](CallFlag flag, double depth, double rate) {
    Begin(flag);
    return endst1b(state, {1000, 50, 0.01}, {depth, rate}, touching);
  };
  EXPECT_EQ(force(recording, 0.01, 2), 0);
  EXPECT_TRUE(state.HasReport());
  EXPECT_EQ(force(unlocked, 0, 2), 0);
  // The spring gives 1000·0.01 = 10. The damping of 50 has grown to 1 - 1/e of its full value at
  // this depth, and at a rate of -2 takes away about 63.2, so the stop pulls with about 53.2.
  EXPECT_DOUBLE_EQ(force(recording, 0.01, -2), 10 - 100 * (1 - std::exp(-1)));
  EXPECT_FALSE(state.HasReport());
  // Still touching, though the depth is negative: the spring pulls with 10, and there is no
  // damping outside the stop.
  EXPECT_EQ(force(recording, -0.01, -2), -10);
  EXPECT_TRUE(state.HasReport());
  EXPECT_EQ(force(unlocked, -0.01, -2), 0);
}

}  // namespace
}  // namespace qel
