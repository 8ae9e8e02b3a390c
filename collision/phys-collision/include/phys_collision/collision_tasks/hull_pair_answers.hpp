#pragma once

// What a hull pair's depth search answered, kept from one step to the next.
//
// A pair that rests or moves slowly asks nearly the same directions in the same order
// on the next step, and each hull's support along the k-th is then mostly its last
// answer to the k-th query or a neighbour of it. On a hull whose faces give its edges any
// start reaches the same support (`convex_hull_climb.cpp`), so these change what a climb
// costs, not what it answers.

#include <array>
#include <cstddef>
#include <cstdint>

#include "phys_collision/shapes/convex_hull_wide.hpp"

namespace phys_collision::collision_tasks {

/// The queries of a search whose answers are kept: its first and one each of its 25
/// iterations.
inline constexpr std::size_t KEPT_QUERIES = 26;

/// Per query of a pair's last search, the vertex each of its hulls answered, in the
/// search's order (A, B); NO_CLIMB_START where it answered none.
struct HullPairAnswers {
  using Vertices = std::array<std::uint32_t, KEPT_QUERIES>;
  static constexpr Vertices NONE = [] {
    Vertices none{};
    none.fill(shapes::NO_CLIMB_START);
    return none;
  }();

  Vertices a = NONE;
  Vertices b = NONE;
};

}  // namespace phys_collision::collision_tasks
