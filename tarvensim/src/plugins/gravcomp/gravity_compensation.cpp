/*
 * Counteracts gravity on links that ask for it by applying an opposing force at their centre of
 * mass. The plugin inspects the apparent links at build time and schedules the stage only if at
 * least one has a positive gravcomp. In the step graph the stage sits between ForwardKinematic,
 * whose transforms it reads, and ComputeInertiaMatrixBiasForce, which has to wait for the external
 * forces.
 */
#include "tarvensim/plugins/gravcomp/gravity_compensation.hpp"

#include <algorithm>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/options/gravity_override.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"

namespace tarvensim::plugins::gravcomp {

namespace hl = tarvensim_hl;
using hl::model::apparent::ApparentModel;
using tarvensim_core::data::dynamics::DynamicsData;
using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::graph::stage_type;
using tarvensim_core::query::query;

void ComputeGravityCompensation::run(const tarvensim_core::pipeline::StepContext& ctx) const {
  const auto& [apparent, inertias, options] =
      query<const ApparentModel&, const hl::model::link::ApparentLinkInertias&,
            const tarvensim_core::model::options::Options&>(ctx.model.store());
  // Asks for the gravity in effect for this particular world, so that the compensation matches it.
  const Eigen::Vector3f g = tarvensim_core::model::options::effective_gravity(options, ctx.world);
  auto& dynamics = query<DynamicsData&>(ctx.world);
  const auto& transforms = query<const GlobalTransforms&>(std::as_const(ctx.world));
  dynamics.has_external_force = true;
  for (std::uint64_t j = 0; j < apparent.links.size(); ++j) {
    const float c = apparent.links[j].gravcomp;
    if (c == 0.0f) continue;
    const auto& map = tarven_utils::at_checked(apparent.low_link_maps, j);
    // Mocap links get no force, whatever their gravcomp.
    if (map.kind == hl::model::link::LowLinkKind::Mocap) continue;
    const std::uint64_t carrying = map.carrying();
    // Two index spaces meet here: inertias go by the user link j, transforms and external forces
    // by the low index `carrying`.
    const auto& inertia = tarven_utils::at_checked(inertias.inertias, j);
    // The transform's rotation maps world coordinates to the link's: E = Rᵀ.
    const Eigen::Matrix3f& world_to_link = tarven_utils::at_checked(transforms.transforms, carrying).rotation;
    // Moves the centre of mass from the user link's frame into the carrying link's, in which the
    // force and its moment are expressed.
    const Eigen::Vector3f com = hl::model::link::transform_point_to_low(map, inertia.center_of_mass());
    // A link of mass 2 with c = 1 under g = (0, 0, -9.81) gets (0, 0, 19.62) in world axes before
    // the rotation; c = 0.5 halves that.
    const Eigen::Vector3f f = inertia.mass * (world_to_link * (-c * g));
    // The force acts at com, so about the carrying frame's origin it also has the moment com × f.
    dynamics.add_external_force(carrying, DynamicsData::ForceVector::from_parts(com.cross(f), f));
  }
}

std::vector<hl::vsd2model::PluginDependency> GravityCompensationPlugin::deps() const {
  return {hl::vsd2model::dependency_on<hl::compile::linktree::CompileLinkTree>()};
}

hl::vsd2model::BuildResult GravityCompensationPlugin::build(hl::vsd2model::BuildContext& context) {
  const auto& apparent = context.model.store().get<ApparentModel>();
  const bool compensated =
      std::ranges::any_of(apparent.links, [](const hl::model::apparent::ApparentLink& link) {
        return link.gravcomp > 0.0f;
      });
  if (!compensated) return {};
  context.pipeline.step_graph.add(ComputeGravityCompensation{},
                                  {stage_type<tarvensim_core::pipeline::forward::ForwardKinematic>()});
  // Without this edge nothing here orders the two stages, and the bias force could be computed
  // before the compensation has been added.
  context.pipeline.step_graph.add_dep<tarvensim_core::pipeline::inertia_force::ComputeInertiaMatrixBiasForce>(
      {stage_type<ComputeGravityCompensation>()});
  return {};
}

}  // namespace tarvensim::plugins::gravcomp
