/*
 * Writes one surface-velocity entry for each contact of each conveyor surface: the driving degree
 * of freedom and the velocity the surface has per unit of joint speed. The contacts come from the
 * collider's linked list in `pipeline.contacting`, which has to be filled beforehand, and the link
 * transforms from the world state. Entries are added to `pipeline.surface_vels` without clearing
 * it, so that is the caller's task.
 */
#include "tarvensim_conveyor/conveyor_model.hpp"

#include <fmt/core.h>

#include "tarven_utils/index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"

namespace tarvensim_conveyor {

using tarvensim_collision::low::data::ColliderToContactMap;

// An entry names a single dof, hence the demand for exactly one.
std::uint64_t driving_articulation(const tarvensim_core::model::scene::LowPhyScene& scene,
                                   const ConveyorSurface& surface) {
  const auto& joint = tarven_utils::at_checked(scene.joints.joints, surface.joint);
  if (joint.vel_count() != 1) tarven_utils::fault("conveyor joint must have exactly one degree of freedom");
  const std::uint64_t articulation = tarven_utils::at_checked(scene.articulations.link_articulation, joint.link);
  if (articulation == tarvensim_core::model::kAbsentIndex) {
    tarven_utils::fault("conveyor joint must belong to an articulation");
  }
  return articulation;
}

void LowConveyors::build_surface_vels(const tarvensim_core::model::scene::LowPhyScene& scene,
                                      const tarvensim_core::data::InstanceState& world,
                                      tarvensim_collision::low::data::ContactPipelineData& pipeline) const {
  const auto& [contacts, transforms] =
      tarvensim_core::query::query<const tarvensim_collision::low::data::ContactData&,
                                   const tarvensim_core::data::kinematics::GlobalTransforms&>(world);
  const ColliderToContactMap& contacting = pipeline.contacting;
  for (const ConveyorSurface& surface : surfaces) {
    // Resolved before the contact list is looked at, so an unsuitable joint faults even while
    // nothing touches the belt.
    const std::uint64_t articulation = driving_articulation(scene, surface);
    const std::uint64_t first = contacting.first_node(surface.collider);
    if (first == ColliderToContactMap::kEnd) continue;
    const auto& transform = tarven_utils::at_checked(transforms.transforms, surface.link);
    // The transpose takes the axis from the link's frame to the world's.
    const Eigen::Vector3f w = transform.rotation.transpose() * surface.axis;
    const Eigen::Vector3f roller = tarvensim_hl::model::apply_to_point(transform, surface.rollpos);
    const std::uint64_t dof = scene.joints[surface.joint].dof_vel_start;
    for (std::uint64_t node = first; node != ColliderToContactMap::kEnd;) {
      const auto& entry = tarven_utils::at_checked(contacting.nodes, node);
      node = entry.next;
      const std::uint64_t index = entry.contact;
      const auto& c = tarven_utils::at_checked(contacts.set.contacts, index);
      Eigen::Vector3f p = c.position;
      // The contact position lies on the first collider; moving it by depth along the normal gives
      // the point on the second.
      if (c.collider_b == surface.collider) p += c.depth * c.normal;
      // A straight belt has the same velocity everywhere, a circular one turns about the roller: w
      // = (0, 0, 1) and p - roller = (2, 0, 0) give (0, 2, 0).
      const Eigen::Vector3f v = surface.circular ? Eigen::Vector3f(w.cross(p - roller)) : w;
      // The sign follows the conveyor's place in the contact: with gain 1.5 and w along y the
      // entry is (0, -1.5, 0) when its link comes first and (0, 1.5, 0) when second.
      const float sign = c.link_a == surface.link ? -1.0f : 1.0f;
      pipeline.surface_vels.add(surface.link, index, {dof, sign * surface.gain * v}, articulation);
    }
  }
}

}  // namespace tarvensim_conveyor
