/*
 * Pulls a picked link towards a target point with up to three equality constraint rows, one per
 * world axis. The plugin registers the constraint builder in the model's ConstraintPluginSet; at
 * run time the builder reads the PickDrager record that PickDrager::pick writes into the world.
 * Without that record, or without a link in it, no rows are added.
 */
#include "tarvensim/plugins/pickdrag/pick_drag_plugin.hpp"

#include <memory>

#include "tarven_utils/index_check.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim/plugins/pickdrag/pick_drager.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_equality/low/constraint/get_force_params.hpp"

namespace tarvensim::plugins::pickdrag {

namespace {

namespace constraints = tarvensim_core::pipeline::constraints;
using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::data::kinematics::LinkKinematics;

/// Smallest Jacobian magnitude a drag row keeps.
constexpr float kMinEntry = 0.1f;

}  // namespace

// Active for every model, because whether a drag exists depends on the world and is decided in
// build_constraints.
bool BuildPickDragConstraint::is_active(const tarvensim_core::model::Model&) const { return true; }

void BuildPickDragConstraint::build_constraint_island(tarvensim_core::pipeline::union_::UnionContext&) const {}

void BuildPickDragConstraint::build_constraints(constraints::plugin::ConstraintBuildContext& ctx) const {
  const auto* drag = std::as_const(ctx.world).try_get<PickDrager>();
  if (drag == nullptr || !drag->link) return;
  using tarvensim_core::query::query;
  const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  const auto& [axes, transforms, kinematics] =
      query<const tarvensim_core::pipeline::forward::DofWorldAxes&, const GlobalTransforms&, const LinkKinematics&>(
          std::as_const(ctx.world));
  const std::uint64_t link = *drag->link;
  const auto& frame = tarven_utils::at_checked(transforms.transforms, link);
  // The transposed rotation takes the stored link-frame anchor back to the world, so the anchor
  // follows the link as it moves.
  const Eigen::Vector3f anchor = frame.rotation.transpose() * drag->local_anchor + frame.translation;
  const Eigen::Vector3f error = anchor - drag->target;
  // Link velocity referred to the world origin: the anchor moves with v_O + ω × a.
  const auto velocity = LinkKinematics::get_link_velocity_base(kinematics.link_velocities, link, transforms);
  const Eigen::Vector3f anchor_velocity = velocity.linear() + velocity.angular().cross(anchor);

  // Row scratch from the thread's pools: no allocation once the pool holds one.
  auto entries =
      tarven_utils::mem::object::ObjectPools::take<std::vector<constraints::buffer::JacobianEntry>>(ctx.pools);
  for (int axis = 0; axis < 3; ++axis) {
    const Eigen::Vector3f n = Eigen::Vector3f::Unit(axis);
    const auto params = tarvensim_equality::low::constraint::get_force_params(drag->force_params, error.dot(n),
                                                                              anchor_velocity.dot(n), ctx.timestep);
    // (a × n)·ω equals n·(ω × a), so dotting this moment with a dof's angular axis gives the
    // anchor's speed along n due to rotation.
    const Eigen::Vector3f moment = anchor.cross(n);
    // The pooled vector may still hold entries from the previous axis or an earlier use.
    entries->clear();
    for (auto it = drag->path.links.rbegin(); it != drag->path.links.rend(); ++it) {
      const auto& joint = tarven_utils::at_checked(scene.joints, tarven_utils::at_checked(scene.links, *it).joint);
      for (std::uint64_t k = 0; k < joint.vel_count(); ++k) {
        const std::uint64_t dof = joint.dof_vel_start + k;
        const auto dof_axis = axes.axis(dof);
        // Speed of the anchor along n per unit speed of this dof. For a hinge on the world Z axis
        // through the origin and an anchor at (2, 0, 0), the Y row gets 2, while the X row gets 0
        // and so no entry.
        const float j = moment.dot(dof_axis.angular()) + n.dot(dof_axis.linear());
        if (std::abs(j) > kMinEntry) entries->push_back({dof, j});
      }
    }
    // The row would be empty for an axis along which no dof on the path moves the anchor
    // noticeably, so it is left out.
    if (!entries->empty()) ctx.equality.push(*entries, params, 0.0f);
  }
}

tarvensim_hl::vsd2model::BuildResult PickDragPlugin::build(tarvensim_hl::vsd2model::BuildContext& context) {
  tarvensim_core::query::query<constraints::plugin::ConstraintPluginSet&>(context.model.store_mut())
      .register_plugin(std::make_unique<BuildPickDragConstraint>());
  return {};
}

}  // namespace tarvensim::plugins::pickdrag
