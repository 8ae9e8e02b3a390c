/*
 * Answers kinematic questions about a site: its world transform, the velocity indices of the
 * joints that move it, and its Jacobian. The Jacobian joins the other two with the dof axes. Link
 * transforms and axes are read from the state as they stand, so forward kinematics must have
 * brought them up to date first.
 */
#include "tarvensim_hl/sites/site_model.hpp"

#include "index_check.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"

namespace tarvensim_sites::model {

namespace {

using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_hl::at_checked;
using tarvensim_hl::model::link::LowLinkKind;

}  // namespace

Site Site::make(std::optional<std::uint64_t> link, velkora_scene_descriptor::multibody::site::Site descriptor) {
  // Taken before the descriptor is moved from, since the braces below are evaluated left to right.
  const Eigen::Matrix3f rotation = descriptor.orientation.toRotationMatrix();
  return Site{link, std::move(descriptor), rotation};
}

SiteTransform SiteView::get_world_transform(const tarvensim_core::data::InstanceState& state) const {
  if (!site.link) return {site.local_rotation, site.descriptor.position};
  const auto& transforms = state.get<GlobalTransforms>().transforms;
  const auto& map = at_checked(apparent.low_link_maps, *site.link);
  const auto world = tarvensim_hl::model::place_in(
      at_checked(transforms, tarvensim_hl::model::link::carrying_index(map, scene.links.size())), map.offset);
  // The stored rotation maps world to link, so its transpose turns link vectors into world ones.
  const Eigen::Matrix3f r = world.rotation.transpose();
  return {r * site.local_rotation, r * site.descriptor.position + world.translation};
}

std::vector<std::uint64_t> SiteView::dof_vel_indices() const {
  std::vector<std::uint64_t> indices;
  if (!site.link) return indices;
  const auto& map = at_checked(apparent.low_link_maps, *site.link);
  if (map.kind == LowLinkKind::Mocap) return indices;
  // Walks from the carrying low link towards the root and stops at index 0, which adds no joint.
  // Indices therefore come out leaf first: for 0 ← 1 ← 2 with one-dof joints starting at 0 and 1,
  // link 2 gives {1, 0}.
  for (std::uint64_t low = map.carrying(); low != 0;) {
    const auto& link = at_checked(scene.links, low);
    const auto& joint = at_checked(scene.joints.joints, link.joint);
    for (std::uint64_t k = 0; k < joint.vel_count(); ++k) indices.push_back(joint.dof_vel_start + k);
    low = link.parent.value_or(0);
  }
  return indices;
}

std::pair<tarvensim_hl::model::chain::Jacobian, std::uint64_t> SiteView::get_jacobian(
    const tarvensim_core::data::InstanceState& state) const {
  const std::vector<std::uint64_t> indices = dof_vel_indices();
  Eigen::Vector3f p = site.descriptor.position;
  // The end point must be in world coordinates, like the axes; an unlinked site keeps its own
  // position and has no indices.
  if (site.link) p = get_world_transform(state).translation;
  const auto& axes = tarvensim_core::query::query<const tarvensim_core::pipeline::forward::DofWorldAxes&>(state);
  return {tarvensim_hl::model::chain::LinkChain::get_end_point_jac(indices, p, axes.axes), indices.size()};
}

}  // namespace tarvensim_sites::model
