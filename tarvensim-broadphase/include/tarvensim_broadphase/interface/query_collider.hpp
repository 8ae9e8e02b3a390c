#pragma once

// Colliders as the broad phase sees them, their world bounds and the cache of them.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "tarven_utils/index_check.hpp"

#include "tarvensim_broadphase/interface/collider_bound.hpp"
#include "tarvensim_broadphase/interface/world_pose.hpp"

namespace tarvensim_broadphase::interface {

/// The scene's colliders, the link count L and the local bounds in use.
struct QueryCollider {
  std::span<const tarvensim_core::model::collider::Collider> colliders;
  std::uint64_t link_count = 0;
  std::span<const ColliderLocalBound> local_bounds;

  // Inline, like the cache's `get`: read for every collider a search visits.

  std::uint64_t len() const { return colliders.size(); }
  /// The link index, or L + the mocap index.
  std::uint64_t owner_node(std::uint64_t index) const { return owner_node_of(collider(index), link_count); }
  /// `owner_node` of a collider at hand, in a scene of `link_count` links.
  static std::uint64_t owner_node_of(const tarvensim_core::model::collider::Collider& c, std::uint64_t link_count) {
    return c.parent.kind == tarvensim_core::model::collider::BodyKind::Link ? c.parent.index
                                                                            : link_count + c.parent.index;
  }
  const tarvensim_core::model::collider::Collider& collider(std::uint64_t index) const {
    return colliders[tarven_utils::checked_index(index, colliders.size())];
  }
  const ColliderLocalBound& local_bound(std::uint64_t index) const {
    return local_bounds[tarven_utils::checked_index(index, local_bounds.size())];
  }

  /// W = pose(owner node) ∘ local pose; `Infinite(W)` for an infinite bound, else
  /// `Finite` of the local box placed by W.
  template <class PoseProvider>
  ColliderWorldBound calc_world_aabb(std::uint64_t index, const PoseProvider& poses) const {
    return world_bound(index, poses.get_world_pose(owner_node(index)));
  }
  /// `calc_world_aabb` with the owner node's pose given. Always inline: returned
  /// through memory, the bound was stored in pieces and copied on whole (stalled
  /// loads on every collider of every step).
  [[gnu::always_inline]] ColliderWorldBound world_bound(std::uint64_t index, const Pose& owner_pose) const {
    return world_bound_of(collider(index), local_bound(index), owner_pose);
  }
  /// `world_bound` of a collider and its local bound at hand.
  [[gnu::always_inline]] static ColliderWorldBound world_bound_of(const tarvensim_core::model::collider::Collider& c,
                                                                  const ColliderLocalBound& local,
                                                                  const Pose& owner_pose) {
    const Pose world = owner_pose * local_pose(c);
    if (local.is_infinite()) return ColliderWorldBound::infinite(world);
    return ColliderWorldBound::finite(place_box(world, local.box));
  }
};

/// A node's pose rotation as an update formed it, `rotation_to_quaternion(Eᵀ)`, with
/// the transform (E, r) it came from (copied whole, one 48-byte move) and the update
/// that formed it.
struct NodeRotation {
  velkora_math::spatial::transform::PluckerTransform transform;
  Eigen::Quaternionf rotation;
  std::uint64_t formed_in = 0;

  /// Whether (E, r) has the bits of the transform this entry was formed from; the
  /// translation first, where a moving node differs.
  bool formed_from(const velkora_math::spatial::transform::PluckerTransform& other) const {
    return std::memcmp(transform.translation.data(), other.translation.data(), sizeof(Eigen::Vector3f)) == 0 &&
           std::memcmp(transform.rotation.data(), other.rotation.data(), sizeof(Eigen::Matrix3f)) == 0;
  }
};

/// The world bound of every collider, indexed by collider, kept between steps.
struct ColliderWorldBoundCache {
  std::vector<ColliderWorldBound> bounds;
  /// By node: the rotation of the node's pose when an update posed one of its
  /// colliders (absent until then), or for node 0, whose colliders are not posed, when
  /// an update met one of them with a transform other than the entry's, so that a later
  /// stage of the step can take the quaternion instead of converting the same rotation
  /// again. An entry may be older than the current transforms: it holds only for the
  /// rotation stored with it.
  std::vector<std::optional<NodeRotation>> node_rotations;

  /// Faults with "Collider index {} out of bounds for collider_world_aabbs with
  /// length {}" beyond the cache.
  const ColliderWorldBound& get(std::uint64_t collider) const {
    if (collider >= bounds.size()) out_of_bounds(collider);
    return bounds[collider];
  }
  std::uint64_t len() const { return bounds.size(); }
  void clear() {
    bounds.clear();
    node_rotations.clear();
    ++revision_;
  }
  /// Changes whenever an update or a clear changes a bound.
  std::uint64_t revision() const { return revision_; }
  /// `rotation_to_quaternion(Eᵀ)` for the node's transform rotation E when an update
  /// formed it from exactly E's bits, else null.
  const Eigen::Quaternionf* node_rotation(std::uint64_t node, const Eigen::Matrix3f& transform_rotation) const {
    if (node >= node_rotations.size() || !node_rotations[node]) return nullptr;
    const NodeRotation& formed = *node_rotations[node];
    return std::memcmp(formed.transform.rotation.data(), transform_rotation.data(), sizeof(Eigen::Matrix3f)) == 0
               ? &formed.rotation
               : nullptr;
  }
  /// The collider's usable world box (none for a plane or a non-finite box): the
  /// cache as a box source for the grid search.
  OptionalAabb get_world_aabb(std::uint64_t collider) const { return get(collider).usable_aabb(); }

  /// Rebuilds every entry when the length differs from the collider count;
  /// otherwise recomputes every collider not owned by node 0 (root colliders never
  /// move) whose node's transform has other bits than at the update that last posed
  /// it: a bound is a function of that transform and of what the cache's holder keeps
  /// fixed while it keeps the cache (the colliders and their local bounds).
  void update(const QueryCollider& colliders, const GlobalTransformPoses& poses);

private:
  /// `update` of a cache of the colliders' count.
  void step_bounds(const QueryCollider& colliders, const GlobalTransformPoses& poses);

  /// Updates so far: a node whose entry this update formed is posed again for its
  /// colliders of a later run, an unchanged one is not.
  std::uint64_t updates_ = 0;
  std::uint64_t revision_ = 0;

  [[noreturn]] void out_of_bounds(std::uint64_t collider) const;
};

/// Root colliders' world boxes computed at build time (absent for infinite ones).
struct RootColliderWorldAabbs {
  const std::unordered_map<std::uint64_t, OptionalAabb>& map;

  OptionalAabb get_world_aabb(std::uint64_t collider) const {
    const auto it = map.find(collider);
    return it == map.end() ? std::nullopt : it->second;
  }
};

}  // namespace tarvensim_broadphase::interface
