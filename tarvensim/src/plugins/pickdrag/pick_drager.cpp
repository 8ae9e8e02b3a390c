/*
 * Starts a drag by casting a ray into the scene and recording which link was hit and where. The
 * hit point is stored both as the world target and as an anchor in the link's frame, so the drag
 * begins with no error and pulls once target and anchor part. A miss or a refused pick returns
 * nullopt and leaves the fields of an existing drag as they were.
 */
#include "tarvensim/plugins/pickdrag/pick_drager.hpp"

#include <cmath>
#include <limits>

#include "tarven_log/log.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_raycast/raycast_low/raycast_context.hpp"

namespace tarvensim::plugins::pickdrag {

std::optional<Eigen::Vector3f> PickDrager::pick(const tarvensim_core::model::Model& model,
                                                tarvensim_core::data::InstanceState& world,
                                                const phys_collision::raycast::Ray& ray) {
  namespace raycast = tarvensim_raycast::raycast_low;
  const float length = ray.direction.norm();
  // A NaN length fails the first comparison, so the division below sees a finite, positive length.
  if (!(length > 0.0f) || !std::isfinite(length) || !ray.origin.allFinite()) return std::nullopt;
  // Distances along a unit direction, so that origin + t·direction is the hit.
  const Eigen::Vector3f direction = ray.direction / length;
  const raycast::RaycastInfo info{{ray.origin, direction}, std::numeric_limits<float>::max(), false};
  const auto cast = raycast::raycast_closest(model, world, info);
  // The result has two layers: the outer one tells whether the cast itself worked, the inner one
  // whether it hit something.
  if (!cast) {
    TARVEN_LOG_WARN("tarvensim::plugins::pickdrag", "pick raycast failed: {}", cast.error().message());
    return std::nullopt;
  }
  if (!*cast) return std::nullopt;
  const Eigen::Vector3f hit = ray.origin + (*cast)->distance * direction;

  // Ensures that the try_get_mut dereferenced below finds a record; an existing one is kept.
  if (!world.contains<PickDrager>()) world.insert(PickDrager{});
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& parent = tarven_utils::at_checked(scene.colliders, (*cast)->collider).parent;
  if (parent.kind != tarvensim_core::model::collider::BodyKind::Link || parent.index == 0) return std::nullopt;

  const auto& transforms = tarvensim_core::query::query<const tarvensim_core::data::kinematics::GlobalTransforms&>(
      std::as_const(world));
  const auto& frame = tarven_utils::at_checked(transforms.transforms, parent.index);
  auto& drag = *world.try_get_mut<PickDrager>();
  drag.target = hit;
  // The transform's rotation maps world coordinates to the link's: Rᵀ(h − p).
  drag.local_anchor = frame.rotation * (hit - frame.translation);
  drag.link = parent.index;
  // The path has to be rebuilt together with link, since the constraint builder takes its joints
  // from it.
  drag.path.rebuild_from(scene.links, parent.index, false);
  return hit;
}

}  // namespace tarvensim::plugins::pickdrag
