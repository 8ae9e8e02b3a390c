#pragma once

// What a configuration check and a motion check report.

#include <cstdint>
#include <optional>
#include <utility>

namespace motion_planner::collision_checker {

struct CollisionCheck {
  /// The narrow phase's first contact pair (smaller collider first).
  std::optional<std::pair<std::uint64_t, std::uint64_t>> first_collision;
  std::uint64_t num_contacts = 0;
  /// Broad-phase candidates handed to the narrow phase.
  std::uint64_t num_pairs_tested = 0;
  bool collision_free = true;
};

struct MotionCheck {
  /// The check of the first colliding configuration.
  std::optional<CollisionCheck> collision;
  /// The interpolation parameter of that configuration.
  std::optional<float> collision_fraction;
  std::uint64_t configurations_checked = 0;
  bool collision_free = true;
};

}  // namespace motion_planner::collision_checker
