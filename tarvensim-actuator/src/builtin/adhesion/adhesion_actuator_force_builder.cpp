/*
 * Turns an adhesion actuator's control input into one scalar force and spreads it over the
 * contacts of the actuator's colliders, as generalized forces added to ctx.forces. It first walks
 * the contact chains and gathers weights per degree of freedom, then scales them by a share of the
 * force. The gathering has to finish first, because the share divides by the number of contact
 * visits. Chains and contacts come from two separate stores, so the contact indices in the chains
 * must match the current contact list.
 */
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_actuator/builtin/targets/adhesion/adhesion_actuator.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim_actuator::builtin::targets::adhesion {

using tarven_utils::mem::object::ObjectPools;
using tarvensim_collision::low::data::Contact;
using tarvensim_core::query::query;
using Weights = std::vector<std::pair<std::uint64_t, float>>;

namespace {

/// Appends, for every degree of freedom k on the chain from `link` to the root,
/// (k, n · v_k + ω_k · (p × n)): the velocity of point p along n per unit velocity
/// of k, (ω_k, v_k) being k's world axis.
void append_point_weights(const tarvensim_core::model::scene::LowPhyScene& scene,
                          const tarvensim_core::pipeline::forward::DofWorldAxes& axes,
                          tarvensim_core::utils::LinkTraversalPath& path, std::uint64_t link, const Eigen::Vector3f& p,
                          const Eigen::Vector3f& n, Weights& weights) {
  path.rebuild_from(scene.links, link, false);
  // Since ω · (p × n) = n · (ω × p), the cross product does not depend on k and is taken once.
  // With n = (0, 0, 1) and p = (1, 0, 0) it is (0, -1, 0), so an axis with ω = (0, -1, 0) and v =
  // 0 gets weight 1.
  const Eigen::Vector3f p_cross_n = p.cross(n);
  for (const std::uint64_t l : path.links) {
    const std::uint64_t j = scene.links[l].joint;
    const auto& joint = tarven_utils::at_checked(scene.joints.joints, j);
    for (std::uint64_t k = joint.dof_vel_start; k < joint.dof_vel_start + joint.vel_count(); ++k) {
      const auto axis = axes.axis(k);
      const Eigen::Vector3f omega = axis.angular();
      const Eigen::Vector3f v = axis.linear();
      weights.emplace_back(k, n.dot(v) + omega.dot(p_cross_n));
    }
  }
}

}  // namespace

void AdhesionActuatorForceBuilder::build_explicit_forces(
    const low::model::GroupView& group, const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const {
  using tarvensim_collision::low::data::ColliderToContactMap;
  const auto* pipeline = ctx.pipeline_data.data.try_get<tarvensim_collision::low::data::ContactPipelineData>();
  // Without contact pipeline data there is nothing to stick to, and the queries below are not
  // made.
  if (pipeline == nullptr) return;
  const auto& [contact_data, data, axes] =
      query<const tarvensim_collision::low::data::ContactData&, const low::data::ActuatorData&,
            const tarvensim_core::pipeline::forward::DofWorldAxes&>(std::as_const(ctx.world));
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  const auto& [targets, scene] =
      query<const AdhesionTargets&, const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  const std::vector<Contact>& contacts = contact_data.set.contacts;
  const ColliderToContactMap& chains = pipeline->contacting;

  // The scratch buffers are taken once and reused by the actuators of the loop. The weights must
  // be cleared per actuator, or one actuator would push on another's contacts.
  auto weights = ObjectPools::take<Weights>(ctx.pools);
  auto path_a = ObjectPools::take<tarvensim_core::utils::LinkTraversalPath>(ctx.pools);
  auto path_b = ObjectPools::take<tarvensim_core::utils::LinkTraversalPath>(ctx.pools);
  for (const std::uint64_t i : group.force_list) {
    // The index selects both the actuator and its parameter record, so it is checked against both
    // tables.
    if (i >= group.low_actuators.size() || i >= params.params.size()) {
      tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}",
                                      group.low_actuators.size(), i));
    }
    const auto& actuator = group.low_actuators[i];
    const auto& record = params.params[i];
    const auto colliders = targets.colliders_of(actuator.target_index);
    // An actuator whose link has no colliders adds no force, and an empty chain map is left before
    // first_node is asked.
    if (colliders.empty() || chains.empty()) continue;

    weights->clear();
    std::uint64_t visits = 0;
    // Every contact on the chain of every collider of the set; a contact between two
    // colliders of the set is visited once for each.
    for (const std::uint64_t collider : colliders) {
      // The chain is a linked list of node indices; an index at or past nodes.size() ends it.
      for (std::uint64_t node = chains.first_node(collider); node < chains.nodes.size();
           node = chains.nodes[node].next) {
        const std::uint64_t index = chains.nodes[node].contact;
        if (index >= contacts.size()) tarven_utils::fault("Not exist contact index!");
        const Contact& c = contacts[index];
        // A positive force pushes link_a along the normal and, through the next call, link_b
        // against it.
        append_point_weights(scene, axes, *path_a, c.link_a, c.position, c.normal, *weights);
        // Moving the point by depth along the normal leaves p × n unchanged. A degree of freedom
        // that carries both links therefore gets two opposite weights, which cancel up to
        // rounding.
        append_point_weights(scene, axes, *path_b, c.link_b, c.position + c.depth * c.normal, -c.normal, *weights);
        ++visits;
      }
    }
    // Leaving here also keeps the share below from dividing by zero.
    if (visits == 0) continue;

    const float u = data.control_input(actuator, record);
    // No length and no velocity: the stiffness and damping terms multiply 0.
    float f = record.gain * u + record.bias - record.stiffness * 0.0f - record.damping * 0.0f;
    // The clamp comes before the division, so the range limits the actuator's total force and not
    // the part of a single contact.
    if (record.forcerange) f = tarven_utils::checked_clamp(f, record.forcerange->lower, record.forcerange->upper);
    // With f = 12 and 3 visits the share is 4; a contact visited twice, from both of its
    // colliders, receives 8.
    const float share = f / static_cast<float>(visits);
    // The same k can occur many times, once per link side and contact that it moves, and the
    // additions sum these parts.
    for (const auto& [k, w] : *weights) {
      if (k >= ctx.forces.size()) {
        tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", ctx.forces.size(), k));
      }
      ctx.forces[k] += share * w;
    }
  }
}

// The adhesion force has no velocity term, so there is no damper to add.
void AdhesionActuatorForceBuilder::build_implicit_damping_forces(
    const low::model::GroupView&, tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext&) const {}

void AdhesionActuatorForceBuilder::build_effective_mass_group(const low::model::GroupView&,
                                                              tarvensim_core::pipeline::union_::UnionContext&) const {}

}  // namespace tarvensim_actuator::builtin::targets::adhesion
