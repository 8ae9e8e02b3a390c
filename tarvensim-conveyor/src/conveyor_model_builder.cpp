/*
 * Compiles the conveyor instances of a scene into a ConveyorModel and hooks the conveyor work into
 * the simulation step. build first parses all descriptions, then add_surfaces resolves their joint
 * and body names and appends one surface per low-level collider, and finally register_step_work
 * adds the constraint plug-in and the stage that computes surface velocities. A bad description or
 * an unresolvable name ends the build with an InvalidScene error before the model has been
 * changed.
 */
#include "tarvensim_conveyor/conveyor_model_builder.hpp"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <fmt/core.h>

#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_conveyor/build_conveyor_constraint.hpp"
#include "tarvensim_conveyor/compute_surface_vels.hpp"
#include "tarvensim_conveyor/conveyor_model.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/union/union_stage.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"

namespace tarvensim_conveyor {

namespace {

namespace hl = tarvensim_hl;
using hl::model::apparent::ApparentModel;
using hl::vsd2model::CompileError;
using hl::vsd2model::InvalidScene;

constexpr const char* kPluginName = "tarvensim.conveyor";

std::unexpected<CompileError> refuse(std::string text) {
  return std::unexpected(CompileError(InvalidScene{std::move(text)}));
}

/// The surfaces of one description, appended to `surfaces`.
std::expected<void, CompileError> add_surfaces(const ConveyorDesc& desc, const ApparentModel& apparent,
                                               const tarvensim_core::model::scene::LowPhyScene& scene,
                                               std::set<std::uint64_t>& conveyor_links,
                                               std::vector<ConveyorSurface>& surfaces) {
  const auto joint_name = apparent.joint_names.find(desc.joint);
  if (joint_name == apparent.joint_names.end() || joint_name->second >= apparent.joints.size()) {
    return refuse(fmt::format("Joint name: '{}' not found in the model", desc.joint));
  }
  const auto& joint = apparent.joints[joint_name->second];
  // The order of the tests matters: the optional is checked before it is read, and the index
  // before it is used. A ball joint fails on its velocity count. Together with the articulation
  // test below, this refuses at compile time what driving_articulation would fault on during a
  // step.
  if (!joint.low_joint || *joint.low_joint >= scene.joints.size() || scene.joints[*joint.low_joint].vel_count() != 1) {
    return refuse(fmt::format("conveyor joint '{}' must be a hinge or slide joint", desc.joint));
  }
  const std::uint64_t driving_link = scene.joints[*joint.low_joint].link;
  if (driving_link >= scene.articulations.link_articulation.size() ||
      scene.articulations.link_articulation[driving_link] == tarvensim_core::model::kAbsentIndex) {
    return refuse(fmt::format("conveyor joint '{}' must move a link of an articulation", desc.joint));
  }

  const auto link_name = apparent.link_names.find(desc.body);
  // The link index is used for both `links` and `low_link_maps`, so it is checked against each.
  if (link_name == apparent.link_names.end() || link_name->second >= apparent.links.size() ||
      link_name->second >= apparent.low_link_maps.size()) {
    return refuse(fmt::format("Link id '{}' not found in the model", desc.body));
  }
  const std::uint64_t user_link = link_name->second;
  const auto& map = apparent.low_link_maps[user_link];
  if (map.kind == hl::model::link::LowLinkKind::Mocap) return refuse("conveyor cannot be a mocap");
  // The set is shared by all descriptions of one build, and insert reports false for a body seen
  // before. The key is the user's link, so different bodies carried by the same low-level link may
  // each have a conveyor.
  if (!conveyor_links.insert(user_link).second) {
    return refuse(fmt::format("conveyor body '{}' already has a conveyor", desc.body));
  }

  const Eigen::Vector3f axis_in_user(desc.axis[0], desc.axis[1], desc.axis[2]);
  const Eigen::Vector3f rollpos_in_user(desc.rollpos[0], desc.rollpos[1], desc.rollpos[2]);
  Eigen::Vector3f axis = axis_in_user;
  // A direction is only rotated, while the roller point below is also translated. With an offset
  // of a quarter turn about z and 0.5 up, axis (2, 0, 0) becomes (0, 2, 0) and rollpos (1, 0, 0)
  // becomes (0, 1, 0.5).
  if (map.offset) axis = map.offset->rotation.transpose() * axis_in_user;
  const Eigen::Vector3f rollpos = hl::model::link::transform_point_to_low(map, rollpos_in_user);
  const float length = axis.norm();
  // Written as a negation so that a NaN length is refused too. The finite test also catches an
  // axis such as (1e30, 0, 0), whose squared length overflows a float. Both must precede the
  // division.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    return refuse(fmt::format("conveyor axis of '{}' must have a finite, nonzero length", desc.name));
  }
  // With a unit axis the speed of a straight belt depends on the gain alone: axis (0, 3, 0) with
  // gain 0.5 moves at 0.5 per unit of joint speed.
  axis /= length;
  if (!std::isfinite(desc.gain)) return refuse(fmt::format("conveyor gain of '{}' must be finite", desc.name));
  if (!rollpos.allFinite()) return refuse(fmt::format("conveyor rollpos of '{}' must be finite", desc.name));

  // A geom may stand for several consecutive colliders, and each gets its own surface with the
  // same motion. A body without colliders is accepted and adds none.
  for (const std::uint64_t geom : apparent.links[user_link].geoms) {
    if (geom >= apparent.geom_low_maps.size()) continue;
    const auto& low = apparent.geom_low_maps[geom];
    for (std::uint64_t k = 0; k < low.collider_count; ++k) {
      surfaces.push_back(
          {*joint.low_joint, low.first_collider + k, map.carrying(), desc.gain, axis, rollpos, desc.circular});
    }
  }
  return {};
}

// Surface velocities need the contacts of the current step, so their stage runs after
// CollisionStage. UnionStage and BuildConstraints are both made to wait for it, since the entries
// tie the touching bodies to the driving joint's articulation.
void register_step_work(tarvensim_core::model::Model& model, hl::pipeline::PipelineBuilder& pipelines) {
  using tarvensim_core::graph::stage_type;
  tarvensim_core::query::query<tarvensim_core::pipeline::constraints::plugin::ConstraintPluginSet&>(model.store_mut())
      .register_plugin(std::make_unique<BuildConveyorConstraint>());
  pipelines.step_graph.add(ComputeSurfaceVels{}, {stage_type<tarvensim_collision::low::detect::CollisionStage>()});
  const std::vector surface_vels{stage_type<ComputeSurfaceVels>()};
  pipelines.step_graph.add_dep<tarvensim_core::pipeline::union_::UnionStage>(surface_vels);
  pipelines.step_graph.add_dep<tarvensim_core::pipeline::constraints::BuildConstraints>(surface_vels);
}

}  // namespace

// build switches a flag in the ContactModel, so the builder of that model has to run first.
std::vector<hl::vsd2model::PluginDependency> ConveyorModelBuilder::deps() const {
  return {hl::vsd2model::dependency_on<tarvensim_collision::builder::ContactModelBuilder>()};
}

hl::vsd2model::BuildResult ConveyorModelBuilder::build(hl::vsd2model::BuildContext& context) {
  const auto& plugins = context.world.extension.plugins;
  const auto plugin = plugins.find(kPluginName);
  // Without the plug-in's entry nothing is added. An entry with no instances still adds an empty
  // ConveyorModel and the step work.
  if (plugin == plugins.end()) return {};

  ConveyorModel conveyors;
  // All descriptions are read before any name is resolved, so a malformed second instance is
  // reported ahead of an unknown joint in the first.
  for (const auto& instance : plugin->second.instances) {
    auto desc = ConveyorDesc::from_plug(instance);
    if (!desc) return refuse(std::move(desc.error()));
    conveyors.descs.push_back(std::move(*desc));
  }
  const auto& [apparent, scene] =
      tarvensim_core::query::query<const ApparentModel&, const tarvensim_core::model::scene::LowPhyScene&>(
          context.model.store());
  std::set<std::uint64_t> conveyor_links;
  for (const ConveyorDesc& desc : conveyors.descs) {
    if (auto added = add_surfaces(desc, apparent, scene, conveyor_links, conveyors.surfaces.surfaces); !added) {
      return added;
    }
  }
  // Has to come before the move below, which takes the surfaces away. With no surface the contact
  // model's switch stays as it was.
  if (!conveyors.surfaces.surfaces.empty()) {
    tarvensim_core::query::query<tarvensim_collision::low::model::ContactModel&>(context.model.store_mut())
        .surface_velocity = true;
  }
  context.model.add_module(std::move(conveyors));
  register_step_work(context.model, context.pipeline);
  return {};
}

}  // namespace tarvensim_conveyor
