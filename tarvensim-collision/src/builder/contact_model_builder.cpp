/*
 * Adds contact handling to a model under compilation. The build stores the contact modules and the
 * run-time collision shapes in the model, registers the contact constraint plugin, then hooks the
 * collision and contact force stages into the pipeline graphs. Invalid hulls, octrees or friction
 * settings come back as `InvalidScene` errors, whereas a missing plugin set is a fault. SDF
 * colliders that share a scene with shapes they cannot collide with cause only a logged warning.
 */
#include "tarvensim_collision/builder/contact_model_builder.hpp"

#include <map>
#include <memory>

#include <fmt/core.h>
#include <fmt/format.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_stage.hpp"
#include "tarvensim_collision/low/constraint/build_contact_constraints.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_collision/low/force/contact_force_stages.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_collision/low/model/chain_dofs.hpp"
#include "tarvensim_collision/low/model/inertial_parents.hpp"
#include "tarvensim_collision/low/model/prepared_convex_hulls.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/constraints/solve_constraints.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/union/union_stage.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"

namespace tarvensim_collision::builder {

namespace {

using tarvensim_core::graph::stage_type;
using tarvensim_hl::vsd2model::CompileError;
using tarvensim_hl::vsd2model::InvalidScene;

// Turns a friction model error into the `InvalidScene` compile error that `build` returns, with
// the error's own message as text.
tarvensim_hl::vsd2model::BuildResult fail(low::model::FrictionModelError error) {
  return std::unexpected(CompileError(InvalidScene{low::model::message(error)}));
}

// The forward kinematics graph gets collision detection only; the force and report stages need a
// constraint solve and so join the step graph alone.
void add_stages(tarvensim_hl::pipeline::PipelineBuilder& pipelines) {
  using tarvensim_broadphase::impls::stage::BroadPhase;
  using low::detect::CollisionStage;
  using low::force::ComputeContactForces;
  using low::force::ContactReportStage;
  pipelines.step_graph.add(CollisionStage{}, {stage_type<BroadPhase>()});
  pipelines.forward_kinematics_graph.add(CollisionStage{}, {stage_type<BroadPhase>()});
  // Islands are united from the detected contacts (`build_constraint_island`), so the union has to
  // wait for this step's detection; otherwise it would work from an older contact set.
  pipelines.step_graph.add_dep<tarvensim_core::pipeline::union_::UnionStage>({stage_type<CollisionStage>()});
  pipelines.step_graph.add_dep<tarvensim_core::pipeline::explicit_force::BuildExplicitForce>(
      {stage_type<CollisionStage>()});
  // Contact forces come from solved impulses, hence after the solver, and the report follows them
  // in turn.
  pipelines.step_graph.add(ComputeContactForces{},
                           {stage_type<tarvensim_core::pipeline::constraints::SolveConstraints>()});
  pipelines.step_graph.add(ContactReportStage{}, {stage_type<ComputeContactForces>()});
}

}  // namespace

// Counts the SDF colliders and those of kinds without SDF support, and returns a warning when both
// are present, otherwise nothing. Pairs are not enumerated, so the cost is linear in the number of
// colliders.
std::optional<std::string> unsupported_sdf_pairs_warning(
    std::span<const tarvensim_core::model::collider::Collider> colliders) {
  std::uint64_t sdf_count = 0;
  // Ordered by name, so the warning lists shapes alphabetically whatever the collider order.
  std::map<std::string, std::uint64_t> unsupported;
  for (const auto& collider : colliders) {
    // The numbers are the shape's variant tags; renumbering the shape kinds means updating these
    // cases too. Tags not listed add to neither count.
    switch (collider.shape.tag()) {
      case 4:
        ++unsupported["Ellipsoid"];
        break;
      case 5:
        ++unsupported["InfinitePlane"];
        break;
      case 6:
        ++unsupported["HField"];
        break;
      case 7:
        ++unsupported["ConvexHull"];
        break;
      case 8:
        ++sdf_count;
        break;
      default:
        break;
    }
  }
  std::uint64_t unsupported_count = 0;
  std::vector<std::string> entries;
  for (const auto& [name, count] : unsupported) {
    unsupported_count += count;
    entries.push_back(fmt::format("{}={}", name, count));
  }
  // Each SDF collider could meet each unsupported one: 2 SDFs with 3 ellipsoids and 1 height field
  // give 2 · 4 = 8, listed as "Ellipsoid=3, HField=1". The product is zero when either side is
  // missing.
  const std::uint64_t bound = sdf_count * unsupported_count;
  if (bound == 0) return std::nullopt;
  // The doubled braces print as single literal braces; only the three plain `{}` take arguments.
  return fmt::format(
      "unsupported SDF collision pairs detected; current support is SDF x {{SDF, Sphere, Cuboid, Capsule, Cylinder}}; "
      "SDF colliders: {}; unsupported colliders by shape: {}; potential pair upper bound: {}; the upper bound does "
      "not account for collision masks, explicit collision exclusions, self-collision rules, or spatial separation; "
      "unsupported pairs will not generate contacts and objects may pass through each other",
      sdf_count, fmt::join(entries, ", "), bound);
}

// `add_stages` places the collision stage behind `BroadPhase`, which is why the broad-phase
// builder is a dependency.
std::vector<tarvensim_hl::vsd2model::PluginDependency> ContactModelBuilder::deps() const {
  return {tarvensim_hl::vsd2model::dependency_on<tarvensim_broadphase::impls::builder::BroadphaseModelBuilder>()};
}

tarvensim_hl::vsd2model::BuildResult ContactModelBuilder::build(tarvensim_hl::vsd2model::BuildContext& context) {
  using tarvensim_core::query::query;
  const auto& option = context.world.simulate_option;
  // Only read here; an error in it is returned after the shapes are built, so a bad hull or octree
  // is reported first.
  const auto friction = low::model::friction_settings(option.friction_model);
  const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(context.model.store());
  if (auto warning = unsupported_sdf_pairs_warning(scene.colliders)) {
    TARVEN_LOG_WARN("tarvensim_collision::builder", "{}", *warning);
  }

  // Stored with its defaults for now; the friction kind and count are filled in near the end, once
  // they have been accepted.
  context.model.add_module(low::model::ContactModel{});
  low::model::CollisionOptions collision_options;
  collision_options.override_contact_margin = option.override_contact_margin;
  collision_options.sdf_iterations = option.sdf_iterations;
  collision_options.sdf_initpoints = option.sdf_initpoints;
  context.model.add_module(std::move(collision_options));
  context.model.add_module(low::model::inertial_parents(scene.links));
  context.model.add_module(low::model::chain_dofs(scene));
  // Filled locally and moved into the model only when complete, so a failed hull or octree leaves
  // no partial shape set there.
  low::model::ComplexLowCollisionShapes shapes;
  if (auto hulls = low::model::add_prepared_convex_hulls(shapes, context.artifacts); !hulls) {
    return std::unexpected(CompileError(InvalidScene{std::move(hulls.error())}));
  }
  // Cooked octree i becomes run-time SDF id i.
  for (const auto& cooked : context.artifacts.sdf_octrees) {
    if (auto added = shapes.add_sdf_octree(cooked.octree); !added) {
      return std::unexpected(CompileError(InvalidScene{added.error().message()}));
    }
  }
  shapes.add_height_fields(
      scene, query<const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>&>(context.model.store()));
  context.model.add_module(std::move(shapes));

  if (!friction) return fail(friction.error());
  // Cone friction is a recognised setting but is refused here, so no model leaves this build with
  // that kind.
  if (friction->kind == low::model::FrictionKind::Cone) return fail(low::model::FrictionModelError::ConeIncomplete);
  auto* stored = context.model.store_mut().try_get_mut<low::model::ContactModel>();
  stored->friction_kind = friction->kind;
  stored->friction_count = friction->count;

  using tarvensim_core::pipeline::constraints::plugin::ConstraintPluginSet;
  // The set must already be in the model's store; its absence is a fault and not a compile error,
  // since the scene is not the cause.
  auto* plugins = context.model.store_mut().try_get_mut<ConstraintPluginSet>();
  if (plugins == nullptr) {
    tarven_utils::fault(fmt::format("Data not found: {}", tarven_utils::type_name<ConstraintPluginSet>()));
  }
  plugins->register_plugin(std::make_unique<low::constraint::BuildContactConstraints>());
  add_stages(context.pipeline);
  return {};
}

}  // namespace tarvensim_collision::builder
