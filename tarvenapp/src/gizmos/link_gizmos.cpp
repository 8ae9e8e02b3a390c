// The hierarchy and velocity overlays of one world, drawn from its link list.

#include <optional>
#include <vector>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "world_overlays.hpp"

namespace tarvenapp::gizmos {

namespace {

using tarven_utils::at_checked;
using tarvensim_hl::model::link::ApparentLinkInertias;

/// One user link as the overlays see it, in world coordinates.
struct LinkEntry {
  /// C = link pose applied to the inertia's centre of mass.
  Eigen::Vector3f centre_of_mass;
  /// J = the origin of the link's last joint frame; (0, 0, 0) without joints.
  Eigen::Vector3f joint;
  std::optional<std::uint64_t> parent;
  /// ω and the velocity u = v + ω × r of the centre of mass, where v is the link
  /// origin's velocity and r the rotated centre-of-mass offset.
  Eigen::Vector3f angular_velocity;
  Eigen::Vector3f com_velocity;
};

/// The world's own inertias when it overrides them, else the model's.
const ApparentLinkInertias& link_inertias(const tarvensim_core::model::Model& model,
                                          const tarvensim_core::data::InstanceState& state) {
  if (const auto* own = state.try_get<ApparentLinkInertias>()) return *own;
  return tarvensim_core::query::query<const ApparentLinkInertias&>(model.store());
}

Eigen::Vector3f joint_position(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                               const tarvensim_hl::model::apparent::ApparentLink& link,
                               const tarvensim_core::data::kinematics::GlobalTransforms& transforms) {
  if (!link.joints || link.joints->count == 0) return Eigen::Vector3f::Zero();
  const auto& last = at_checked(apparent.joints, link.joints->first + link.joints->count - 1);
  // A joint without a low-level joint frame (of a floating-base root) places nothing.
  if (!last.low_joint) return Eigen::Vector3f::Zero();
  // Low-level joint j moves low-level link j + 1, whose origin is the joint's anchor.
  return at_checked(transforms.transforms, *last.low_joint + 1).translation;
}

std::vector<LinkEntry> link_list(const tarvensim_core::model::Model& model,
                                 const tarvensim_core::data::InstanceState& state) {
  const tarvensim_hl::model::SceneTreeViewer view(model);
  const auto& inertias = link_inertias(model, state).inertias;
  const auto& transforms = state.get<tarvensim_core::data::kinematics::GlobalTransforms>();
  const auto& links = view.apparent().links;
  std::vector<LinkEntry> out;
  out.reserve(links.size());
  for (std::uint64_t k = 0; k < links.size(); ++k) {
    const auto link = view.link(k);
    const auto pose = link.get_pose(state);
    const Eigen::Vector3f r = pose.rotation * at_checked(inertias, k).center_of_mass();
    const auto vel = link.get_vel(state);
    const Eigen::Vector3f omega(vel[0], vel[1], vel[2]), v(vel[3], vel[4], vel[5]);
    out.push_back({pose.position + r, joint_position(view.apparent(), links[k], transforms), links[k].parent, omega,
                   v + omega.cross(r)});
  }
  return out;
}

}  // namespace

void draw_link_overlays(DefaultGizmos& gizmos, const GizmosSettings& settings, const tarvensim_core::model::Model& model,
                        const tarvensim_core::data::InstanceState& state) {
  if (!settings.draw_hierarchy && !settings.draw_velocity) return;
  const std::vector<LinkEntry> links = link_list(model, state);
  if (settings.draw_hierarchy) {
    for (const LinkEntry& link : links) {
      gizmos.arrow(link.joint, link.centre_of_mass, linear(colors::green));
      if (link.parent) gizmos.line(at_checked(links, *link.parent).centre_of_mass, link.joint, linear(colors::green));
    }
  }
  if (settings.draw_velocity) {
    // Lengths grow with the square of the speed: |u|·u, and 0.1·|ω|·ω.
    for (const LinkEntry& link : links) {
      const Eigen::Vector3f& u = link.com_velocity;
      const Eigen::Vector3f& w = link.angular_velocity;
      gizmos.arrow(link.centre_of_mass, link.centre_of_mass + u * u.norm(), linear(colors::purple));
      gizmos.arrow(link.centre_of_mass, link.centre_of_mass + 0.1f * w * w.norm(), linear(colors::olive));
    }
  }
}

}  // namespace tarvenapp::gizmos
