#pragma once

// The narrow phase over caller-chosen collider pairs at caller-given link
// transforms, outside any step: the motion planner's collision check.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/detect/collision_detector.hpp"
#include "tarvensim_collision/query/query_error.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_collision::query {

struct NarrowPhaseResult {
  /// The colliders (smaller, larger) of the first contact produced.
  std::optional<tarvensim_core::utils::OrderedPair> first_pair;
  std::uint64_t num_contacts = 0;
  /// The number of pairs passed in.
  std::uint64_t num_pairs = 0;
  /// No contact at all.
  bool collision_free = true;
};

/// Reusable scratch of one caller (used by one thread at a time); touches no
/// world's contact data.
class NarrowPhaseQuery {
public:
  /// Drops the pairs and contacts of the last `compute` (the solved impulses and
  /// every capacity are kept).
  void clear();

  /// Tests every pair (a, b) of colliders, as (min, max), with the collision
  /// stage's rules: pairs that never collide (two mocap colliders, a mocap and a
  /// world-link collider, one link, a link and its child) and colliders without a
  /// collision shape are skipped. Shapes keep the model's own sizes; poses come
  /// from `transforms` (links, then mocap bodies, as in `GlobalTransforms`).
  /// Refuses, before any work, a collider index at or beyond the scene's collider
  /// count and `transforms` shorter than the scene's links and mocap bodies
  /// (`IndexOutOfBounds`). The contacts stay in `contacts()` until the next call.
  std::expected<NarrowPhaseResult, QueryError> compute(
      const tarvensim_core::model::Model::Store& model,
      std::span<const velkora_math::spatial::transform::PluckerTransform> transforms,
      std::span<const std::pair<std::uint64_t, std::uint64_t>> pairs);

  const low::data::ContactData& contacts() const { return contacts_; }

private:
  low::detect::CollisionDetector detector_;
  low::data::ContactData contacts_;
};

}  // namespace tarvensim_collision::query
