/*
 * Reads the state of one chain of links. Joint positions and velocities are gathered through the
 * chain's index lists, while poses and velocities come from link views made by the viewer. The end
 * effector is the last link's pose followed by the chain's effective offset. Both Jacobian methods
 * first bring their point into world coordinates, then combine it with the world axes of the dofs
 * held in the state.
 */
#include "tarvensim_hl/model/chain/link_chain_ref.hpp"

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/chain/gather.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"

namespace tarvensim_hl::model::chain {

namespace {

using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_core::data::kinematics::GlobalTransforms;

// The map only views the vector's memory; returning by value copies it, so the result outlives the
// temporary that the callers pass in.
Eigen::VectorXf to_vector(const std::vector<float>& values) {
  return Eigen::Map<const Eigen::VectorXf>(values.data(), static_cast<Eigen::Index>(values.size()));
}

}  // namespace

std::vector<float> LinkChainRef::get_dof_pos(std::span<const float> positions) const {
  return gather(chain.dof_pos_indices, positions);
}

Eigen::VectorXf LinkChainRef::get_joint_pos(const tarvensim_core::data::InstanceState& state) const {
  return to_vector(gather(chain.dof_pos_indices, tarvensim_core::query::query<const DofKinematics&>(state).dof_pos));
}

Eigen::VectorXf LinkChainRef::get_joint_vel(const tarvensim_core::data::InstanceState& state) const {
  return to_vector(gather(chain.dof_vel_indices, tarvensim_core::query::query<const DofKinematics&>(state).dof_vel));
}

Pose LinkChainRef::get_end_link_pose(const tarvensim_core::data::InstanceState& state) const {
  // Calling back() on an empty vector is undefined, so the check has to come first.
  if (chain.links.empty()) tarven_utils::fault("the chain has no links");
  return viewer.link(chain.links.back()).get_pose(state);
}

Pose LinkChainRef::get_end_effector_pose(const tarvensim_core::data::InstanceState& state) const {
  // The offset stands on the right, so it is taken in the last link's frame.
  return get_end_link_pose(state) * chain.effective_offset();
}

// The base is the parent of the first link, not the first link itself. A first link without a
// parent gives the identity.
PluckerTransform LinkChainRef::get_base_link_transform(const tarvensim_core::data::InstanceState& state) const {
  if (chain.links.empty()) tarven_utils::fault("the chain has no links");
  const std::optional<std::uint64_t> parent = viewer.link(chain.links.front()).link.parent;
  if (!parent) return PluckerTransform::identity();
  return viewer.link(*parent).get_transform_from_low(state.get<GlobalTransforms>().transforms);
}

Jacobian LinkChainRef::get_end_point_jac(const tarvensim_core::data::InstanceState& state,
                                         const Eigen::Vector3f& point) const {
  // The point is given in the last link's frame; a zero point gives the Jacobian at that link's
  // origin.
  const Eigen::Vector3f world = get_end_link_pose(state).apply(point);
  const auto& axes = tarvensim_core::query::query<const tarvensim_core::pipeline::forward::DofWorldAxes&>(state);
  return LinkChain::get_end_point_jac(chain.dof_vel_indices, world, axes.axes);
}

Jacobian LinkChainRef::get_end_effector_jac(const tarvensim_core::data::InstanceState& state) const {
  const Eigen::Vector3f world = get_end_effector_pose(state).position;
  const auto& axes = tarvensim_core::query::query<const tarvensim_core::pipeline::forward::DofWorldAxes&>(state);
  return LinkChain::get_end_point_jac(chain.dof_vel_indices, world, axes.axes);
}

// Angular velocity comes first, then linear velocity, as the last link's view returns them for its
// own origin.
std::array<float, 6> LinkChainRef::get_end_effector_vel(const tarvensim_core::data::InstanceState& state) const {
  if (chain.links.empty()) tarven_utils::fault("the chain has no links");
  return viewer.link(chain.links.back()).get_vel(state);
}

}  // namespace tarvensim_hl::model::chain
