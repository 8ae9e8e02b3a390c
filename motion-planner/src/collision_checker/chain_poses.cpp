#include <Eigen/Geometry>

#include "motion_planner/collision_checker/collision_query_plan.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"

namespace motion_planner::collision_checker {

namespace {

using velkora_math::spatial::transform::PluckerTransform;

/// The world transform of a named link in `transforms`: its carrying entry (a mocap
/// slot or its last low-level link), after its fixed offset when it has one.
PluckerTransform named_link_transform(const context::PlanContext& context, std::uint64_t link,
                                      std::span<const PluckerTransform> transforms) {
  const auto& apparent = context.chain().viewer.apparent();
  const auto& map = tarven_utils::at_checked(apparent.low_link_maps, link);
  const std::uint64_t entry = tarvensim_hl::model::link::carrying_index(map, context.scene().links.size());
  const PluckerTransform& carrying = transforms[tarven_utils::checked_index(entry, transforms.size())];
  return map.offset ? *map.offset * carrying : carrying;
}

}  // namespace

std::expected<tarvensim_hl::model::Pose, CollisionCheckerError> CollisionQueryPlan::end_effector_pose_with_state(
    const context::PlanContext& context, CollisionState& state, std::span<const float> positions) const {
  if (auto updated = update_transforms(context, state, positions); !updated) return std::unexpected(updated.error());
  const auto& chain = context.chain().chain;
  if (chain.links.empty()) tarven_utils::fault("a chain without links has no end effector");
  const PluckerTransform x = named_link_transform(context, chain.links.back(), state.working.transforms);
  // The engine's E maps world to body coordinates: the body's rotation is Eᵀ.
  const Eigen::Matrix3f rotation = x.rotation.transpose();
  const tarvensim_hl::model::Pose body{Eigen::Quaternionf(rotation), x.translation};
  return chain.end_effector_offset ? body * *chain.end_effector_offset : body;
}

PluckerTransform CollisionQueryPlan::chain_base_transform_with_state(const context::PlanContext& context,
                                                                     const CollisionState& state) const {
  const auto& chain = context.chain().chain;
  if (chain.links.empty()) tarven_utils::fault("a chain without links has no base");
  const auto& apparent = context.chain().viewer.apparent();
  const auto& parent = tarven_utils::at_checked(apparent.links, chain.links.front()).parent;
  if (!parent) return PluckerTransform::identity();
  return named_link_transform(context, *parent, state.base.transforms);
}

}  // namespace motion_planner::collision_checker
