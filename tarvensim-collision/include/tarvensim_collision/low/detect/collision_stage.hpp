#pragma once

// Detection of a step: the broad phase's candidate pairs become contact points.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/detect/collision_detector.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/pipeline/context.hpp"
#include "phys_collision/traits/collision_call_back.hpp"

namespace tarvensim_collision::low::detect {

/// Faults with "invalid link index {link} ({count})".
[[noreturn]] void invalid_link_index(std::uint64_t link, std::uint64_t count);

/// The dynamic links (link_a, link_b) of a candidate pair, or none when the pair
/// never collides:
///   two mocap colliders, or a mocap collider and one on the world link;
///   two colliders on one link;
///   colliders on a link and on its child, where "child" means that the parent
///     is the first ancestor with inertia (links without inertia are passed over),
///     in either direction.
/// A mocap side has link 0. `inertial_parents` is the model's
/// `InertialParents::parents`; a link index outside it is a fault. Inline: returned
/// through memory, the optional pair was stored in pieces and read back whole (a
/// stalled load for every candidate pair of a step).
inline std::optional<std::pair<std::uint64_t, std::uint64_t>> pair_links(
    std::span<const std::optional<std::uint64_t>> inertial_parents, const tarvensim_core::model::collider::Collider& a,
    const tarvensim_core::model::collider::Collider& b) {
  using tarvensim_core::model::collider::BodyKind;
  const bool mocap_a = a.parent.kind == BodyKind::Mocap;
  const bool mocap_b = b.parent.kind == BodyKind::Mocap;
  if (mocap_a) {
    if (mocap_b || b.parent.index == 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{0, b.parent.index};
  }
  if (mocap_b) {
    if (a.parent.index == 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{a.parent.index, 0};
  }
  const std::uint64_t la = a.parent.index;
  const std::uint64_t lb = b.parent.index;
  if (la == lb) return std::nullopt;
  const auto inertial_parent = [&](std::uint64_t link) {
    if (link >= inertial_parents.size()) invalid_link_index(link, inertial_parents.size());
    return inertial_parents[link];
  };
  if (la != 0 && lb != 0 && (inertial_parent(lb) == la || inertial_parent(la) == lb)) return std::nullopt;
  return std::pair{la, lb};
}

/// The shortest rotation from +Y onto the scene's shape axis (0 X, 1 Y, 2 Z):
/// with e the axis and c = (e.z, 0, −e.x), axis c/|c| and angle acos(e.y) when
/// |c|² > 2⁻⁴⁶ and the axis is X or Z; the identity otherwise.
Eigen::Quaternionf axis_fix_rotation(std::uint64_t shape_axis);

/// Receives the narrow phase's finished pairs and stores their contacts:
///   normal = −(manifold normal), now from A to B;
///   position = position_a + offset − normal·m/2;
///   depth = −(manifold depth) − m (m the pair's margin);
///   feature id = the tester's when the pair trusts it, else the slot index.
class ContactCallback final : public phys_collision::traits::CollisionCallBack {
public:
  ContactCallback(data::ContactSet& set, std::span<const PairRecord> pairs) : set_(set), pairs_(pairs) {}

  void on_pair_complete(std::uint64_t pair_id, const phys_collision::traits::ManifoldRef& manifold) override;

private:
  data::ContactSet& set_;
  std::span<const PairRecord> pairs_;
};

/// Turns the broad phase's pairs into the world's contacts and derives the
/// active contacts; with contacts or constraints disabled it only clears them
/// (the solved impulses survive for warm starting).
struct CollisionStage {
  void run_with_mems(const tarvensim_core::pipeline::StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

}  // namespace tarvensim_collision::low::detect

TARVEN_TYPE_NAME(tarvensim_collision::low::detect::CollisionStage, "tarvensim_collision::low::detect::CollisionStage");
