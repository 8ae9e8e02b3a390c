/*
 * Finds the closest hit of a ray in two passes: ray_aabbs fills the context's candidate list, then
 * cast() tests the exact shape of each candidate that could still beat the best hit so far. The
 * context's plain and filtered casts share that routine and differ in the exclusion list, and
 * raycast_closest builds a context for a single use after checking that a workspace is there. The
 * candidate list is scratch memory reused between casts, so a context serves one cast at a time.
 */
#include "tarvensim_raycast/raycast_low/raycast_context.hpp"

#include <algorithm>
#include <array>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/interface/collider_bound.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"
#include "tarvensim_raycast/raycast_low/ray_aabbs.hpp"
#include "tarvensim_raycast/shape_raycast/shape_raycast_ext.hpp"

namespace tarvensim_raycast::raycast_low {

namespace {

namespace bp = tarvensim_broadphase;
using LowShape = tarvensim_core::model::collider::Shape;

/// The shape at its geometry's current size (s0, s1, s2): sphere radius s0;
/// cylinder and capsule radius s0, half height s1; cuboid half extents and
/// ellipsoid semi-axes (s0, s1, s2). Other kinds keep their own shape.
LowShape resized(LowShape shape, const std::array<float, 3>& s) {
  std::visit(
      [&](auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, LowShape::Sphere>) {
          kind.radius = s[0];
        } else if constexpr (std::is_same_v<K, LowShape::Cylinder> || std::is_same_v<K, LowShape::Capsule>) {
          kind.half_height = s[1];
          kind.radius = s[0];
        } else if constexpr (std::is_same_v<K, LowShape::Cuboid> || std::is_same_v<K, LowShape::Ellipsoid>) {
          kind.half_extents = Eigen::Vector3f(s[0], s[1], s[2]);
        }
      },
      shape.value);
  return shape;
}

std::optional<ClosestRayHit> cast(RaycastContext& ctx, const RaycastInfo& info,
                                  std::span<const std::uint64_t> excluded) {
  // The list may still hold the previous cast's candidates, and ray_aabbs only appends.
  ctx.candidates.reset();
  ray_aabbs(ctx.model, ctx.world, ctx.workspace, info, ctx.candidates);

  const auto& complex = ctx.model.get<tarvensim_collision::low::model::ComplexLowCollisionShapes>();
  const auto& scene = ctx.model.get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& apparent = ctx.model.get<tarvensim_hl::model::apparent::ApparentModel>();
  const auto& transforms = ctx.world.get<tarvensim_core::data::kinematics::GlobalTransforms>();
  const auto* sizes = ctx.world.try_get<tarvensim_hl::model::collider::GeomSizes>();
  // Without a valid size cache the candidate boxes came from the model's bounds, so the exact
  // shapes must be the model's too.
  if (!ctx.workspace.size_cache_valid) sizes = nullptr;
  const bp::interface::GlobalTransformPoses poses{transforms.transforms};
  // No bounds are handed over, since only the collider and its owner node are asked for below.
  const bp::interface::QueryCollider colliders{scene.colliders, scene.links.size(), {}};

  std::optional<ClosestRayHit> best;
  for (const RaycastCandidate& candidate : ctx.candidates.items) {
    // A shape cannot be hit before its box is entered, so with a best hit at 1.5 a box entered at
    // 4.5 is skipped without a cast. Candidates are unsorted, hence continue and not break. A
    // negative entry, from an origin inside the box, is not skipped, as hit distances start at 0.
    if (best && candidate.entry >= best->distance) continue;
    if (std::ranges::binary_search(excluded, candidate.collider)) continue;
    const auto& collider = colliders.collider(candidate.collider);
    const bp::interface::Pose pose =
        poses.get_world_pose(colliders.owner_node(candidate.collider)) * bp::interface::local_pose(collider);
    LowShape shape = collider.shape;
    // Colliders past the end of the map or without a geometry keep the model's shape.
    if (sizes != nullptr && candidate.collider < apparent.collider_to_geom.size()) {
      const std::uint64_t geom = apparent.collider_to_geom[candidate.collider];
      if (geom != tarvensim_core::model::kAbsentIndex) {
        if (geom >= sizes->sizes.size()) {
          tarven_utils::fault(fmt::format("invalid geometry index {} ({})", geom, sizes->sizes.size()));
        }
        shape = resized(shape, sizes->sizes[geom]);
      }
    }
    const auto hit = shape_raycast::ray_cast(shape, &complex, pose, scene.shape_axis, info.ray,
                                             !info.enable_inside_hit, info.max_distance);
    // The strict comparison keeps the first of equally distant hits, so ties follow candidate
    // order.
    if (hit && (!best || hit->distance < best->distance)) {
      best = ClosestRayHit{candidate.collider, hit->distance, hit->normal};
    }
  }
  return best;
}

}  // namespace

std::optional<ClosestRayHit> RaycastContext::cast_closest(const RaycastInfo& info) { return cast(*this, info, {}); }

std::optional<ClosestRayHit> RaycastContext::cast_closest_filtered(const RaycastInfo& info,
                                                                   std::span<const std::uint64_t> excluded) {
  // binary_search gives wrong answers on unsorted input, which would let excluded colliders
  // through unnoticed. Duplicates and an empty list pass.
  if (!std::ranges::is_sorted(excluded)) tarven_utils::fault("excluded colliders must be sorted ascending");
  return cast(*this, info, excluded);
}

std::expected<std::optional<ClosestRayHit>, RaycastError> raycast_closest(
    const tarvensim_core::model::Model& model, const tarvensim_core::data::InstanceState& world,
    const RaycastInfo& info) {
  const auto& broad_phase = model.store().get<bp::impls::model::BroadPhaseModel>();
  const auto* workspace = world.try_get<bp::impls::stage::BroadPhaseWorkspace>();
  // A refusal is the outer error, while a miss is an empty inner optional. The flag is checked
  // too, so a workspace left from an earlier step is refused once reporting is switched off.
  if (!broad_phase.report_flags.workspace || workspace == nullptr) return std::unexpected(RaycastError{});
  using tarven_utils::mem::object::ObjectPools;
  auto candidates = ObjectPools::take<RaycastCandidates>(tarven_utils::mem::MEM_POOL());
  RaycastContext ctx{model.store(), world, *workspace, *candidates};
  return ctx.cast_closest(info);
}

}  // namespace tarvensim_raycast::raycast_low
