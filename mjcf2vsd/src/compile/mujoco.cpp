/*
 * Builds a complete scene world from a parsed model. compile_mujoco puts the compiler settings,
 * loader and include checker into a context, and compile then works through the sections in order
 * of need: assets feed the body tree, joints and tendons feed the actuators, and the tree and kept
 * actuators feed the keyframes. The parts are gathered in a world and merged with the tree, after
 * which references are checked, replicates generated and the result validated. A failing step ends
 * the compile with its error.
 */
#include "mjcf2vsd/compile/mujoco.hpp"

#include <mjcf_parser/elements/merge.hpp>

#include "mjcf2vsd/async_load.hpp"
#include "mjcf2vsd/compile/actuator.hpp"
#include "mjcf2vsd/compile/assets.hpp"
#include "mjcf2vsd/compile/body_tree.hpp"
#include "mjcf2vsd/compile/contact.hpp"
#include "mjcf2vsd/compile/debug_log.hpp"
#include "mjcf2vsd/compile/equality.hpp"
#include "mjcf2vsd/compile/keyframe.hpp"
#include "mjcf2vsd/compile/multibody.hpp"
#include "mjcf2vsd/compile/override_check.hpp"
#include "mjcf2vsd/compile/references.hpp"
#include "mjcf2vsd/compile/replicate.hpp"
#include "mjcf2vsd/compile/sensors.hpp"
#include "mjcf2vsd/compile/tendon.hpp"
#include "mjcf2vsd/compile/visual.hpp"

#include <cmath>

namespace mjcf2vsd::compile {

namespace {

namespace vsd = velkora_scene_descriptor;
namespace m = mjcf_parser::model;
using common::Result;

// The member pointer picks which flag to read. A missing flag element or an unset member counts as
// not disabled.
bool disabled(const std::optional<m::Flag>& flag, std::optional<m::FlagStat> m::Flag::*member) {
  return flag && (*flag).*member == m::FlagStat::disable;
}

// o_solref (t, d): k = q², d' = 2·q·d with q = 1/(t·d) when both are positive, else (−t, −d).
vsd::force::StiffnessDamping override_spring(std::array<float, 2> solref) {
  const auto [t, d] = solref;
  if (t > 0.0f && d > 0.0f) {
    // For (0.02, 1), q is 1 / 0.02 = 50, giving a stiffness of 2500 and a damping of 100.
    const float q = 1.0f / (t * d);
    return {q * q, 2.0f * q * d};
  }
  // Negative input holds stiffness and damping directly, so (-100, -5) gives 100 and 5.
  return {-t, -d};
}

Result<vsd::physics::ForceOverride> override_contact_force(const m::MjcfOption& option) {
  vsd::physics::ImpedanceOverride force;
  // Spring and impedance are set independently, and one that is not written keeps its initial
  // state in the override. check_override then judges the combination.
  if (const auto solref = m::o_solref(option)) force.spring = override_spring(*solref);
  if (const auto solimp = m::o_solimp(option)) {
    auto impedance = common::impedance_from_solimp(*solimp, option.info);
    if (!impedance) return std::unexpected(impedance.error());
    force.impedance = *impedance;
  }
  if (auto checked = check_override(force, option.info); !checked) return std::unexpected(checked.error());
  return force;
}

std::map<std::string, m::LidarAsset> lidar_assets(const std::vector<m::Asset>& sections) {
  std::map<std::string, m::LidarAsset> table;
  for (const auto& section : sections) {
    // A lidar name used again in a later section replaces the earlier asset.
    for (const auto& lidar : section.lidars) table.insert_or_assign(lidar.name, lidar);
  }
  return table;
}

Result<vsd::World> merged(vsd::World assembled, vsd::World tree) {
  // The merge changes assembled in place and reports failure as a plain message, which is wrapped
  // here as a compile error.
  if (auto merge = assembled.merge(std::move(tree)); !merge) {
    return std::unexpected(common::compile_error(merge.error()));
  }
  return assembled;
}

// Model files of <asset><model> share this compile's loader and include checker.
Result<vsd::World> compile_model_file(const std::filesystem::path& path, const context::WorldContext& context) {
  return async_load::compile_from_file_async(path, context.loader, &context.include_checker);
}

}  // namespace

Result<vsd::physics::SimulateOption> compile_simulate_option(const std::optional<m::MjcfOption>& option,
                                                             const custom::VelkoraOptions& velkora) {
  // An empty option stands in for a missing one, so the fallbacks below serve both cases.
  const m::MjcfOption unset{};
  const m::MjcfOption& o = option ? *option : unset;
  const auto& flag = o.flag;
  vsd::physics::SimulateOption out;
  out.timestep = static_cast<float>(o.timestep.value_or(0.002));
  out.gravity = o.gravity.value_or(std::array<float, 3>{0.0f, 0.0f, -9.81f});
  out.constraint_solver_iterations = o.iterations.value_or(100);
  // The square root is taken of a written tolerance but not of the fallback: a written 1e-8
  // becomes 0.0001, the same as the fallback.
  out.constraint_solver_tolerance = o.tolerance ? static_cast<float>(std::sqrt(*o.tolerance)) : 0.0001f;
  out.friction_model = velkora.friction_model;
  out.solver_type = velkora.solver_type;
  out.disable_constraints = disabled(flag, &m::Flag::constraint);
  out.disable_contacts = disabled(flag, &m::Flag::contact);
  out.disable_actuators = disabled(flag, &m::Flag::actuation);
  out.disable_frictionloss = disabled(flag, &m::Flag::frictionloss);
  out.disable_equality = disabled(flag, &m::Flag::equality);
  out.disable_limit = disabled(flag, &m::Flag::limit);
  out.disable_damping = false;
  out.disable_gravity = disabled(flag, &m::Flag::gravity);
  // Inverted compared with the flags above: the clamp stays on unless refsafe is explicitly
  // disabled.
  out.safty_damping_clamp = !disabled(flag, &m::Flag::refsafe);
  // The o_ values take effect only with the override flag enabled; written without it, they are
  // ignored here.
  if (flag && flag->override_ == m::FlagStat::enable) {
    auto force = override_contact_force(o);
    if (!force) return std::unexpected(force.error());
    out.override_contact_force = *force;
    // Friction is overridden only if written, but the margin is set whenever overriding is on,
    // with 0 as its fallback.
    if (o.o_friction) out.override_friction = m::o_friction(o);
    out.override_contact_margin = o.o_margin.value_or(0.0f);
  }
  out.sdf_iterations = o.sdf_iterations.value_or(10);
  out.sdf_initpoints = o.sdf_initpoints.value_or(40);
  // These two settings are fixed here and do not depend on the model's options.
  out.coacd_strategy = vsd::coacd::CoACDConfig{};
  out.runtime_max_convex_hulls_per_mesh = 64;
  return out;
}

vsd::others::SceneStatistic compile_statistic(std::vector<m::SceneStatistic> sections) {
  vsd::others::SceneStatistic statistic;
  if (auto folded = m::fold_sections(std::move(sections))) {
    // The single extent is repeated for the three axes, so 2 becomes (2, 2, 2).
    if (folded->extent) statistic.extent = std::array<float, 3>{*folded->extent, *folded->extent, *folded->extent};
    statistic.center = folded->center;
  }
  return statistic;
}

Result<vsd::World> compile(m::Mujoco mujoco, const context::WorldContext& context) {
  std::string name = mujoco.model.value_or("Mujoco Model");
  // Must run before the sections are moved out of mujoco below, because it reads the model as
  // parsed.
  const auto references = references::collect(mujoco);
  // Copied out now for the sensor step further down, which looks lidars up by name.
  const auto lidars = lidar_assets(mujoco.asset);
  auto assets = compile::assets::compile(mujoco.asset, context, compile_model_file);
  if (!assets) return std::unexpected(assets.error());

  replicate::ReplicateRecorder recorder;
  // Takes the second half of the asset result; the first half goes into the world later. The
  // recorder must outlive the tree compile, as the reference check and the replicate step use it
  // afterwards.
  const context::TreeContext tree_context{std::move(assets->second), context.options, recorder};
  auto tree = multibody::compile(std::move(mujoco.bodies), tree_context);
  if (!tree) return std::unexpected(tree.error());
  // Joint ranges and the names of free and ball joints come from the compiled tree, so actuators
  // cannot be compiled before it.
  auto joint_options = multibody::get_joint_options(tree->hierarchy.bodies);

  const auto option = m::fold_sections(std::move(mujoco.options));
  auto velkora = custom::compile(m::fold_sections(std::move(mujoco.custom)).value_or(m::Custom{}));
  if (!velkora) return std::unexpected(velkora.error());

  // Tendons come before actuators because their limits are part of the actuator context.
  auto tendons = tendon::compile(std::move(mujoco.tendon), context.options);
  if (!tendons) return std::unexpected(tendons.error());
  const context::ActuatorContext actuator_context{std::move(joint_options.joint_ranges),
                                                  std::move(joint_options.free_joint_names),
                                                  std::move(joint_options.ball_joint_names),
                                                  custom::get_tendon_ranges(*tendons), context.options};
  auto declared = actuator::compile_declared(mujoco.actuator, actuator_context);
  if (!declared) return std::unexpected(declared.error());
  std::vector<vsd::actuator::Actuator> actuators;
  std::vector<bool> kept;
  for (auto& actuator : *declared) {
    // One flag per declared actuator, in declaration order and including the skipped ones.
    // Keyframes rely on this to drop the ctrl values of skipped actuators.
    kept.push_back(actuator.has_value());
    if (actuator) actuators.push_back(std::move(*actuator));
  }

  auto [visual, free_camera] = visual::compile(std::move(mujoco.visual));
  auto equality = equality::compile(std::move(mujoco.equality));
  if (!equality) return std::unexpected(equality.error());
  auto ignores = contact::compile(std::move(mujoco.contact));
  auto sensors = sensors::compile(std::move(mujoco.sensor), lidars);
  if (!sensors) return std::unexpected(sensors.error());
  auto statistic = compile_statistic(std::move(mujoco.statistic));
  auto simulate_option = compile_simulate_option(option, *velkora);
  if (!simulate_option) return std::unexpected(simulate_option.error());
  // Reads the bodies from the tree, so it has to come before the tree is moved into the merge.
  auto keyframes = keyframe::compile(mujoco.keyframe, keyframe::KeyframeContext{tree->hierarchy.bodies, kept});
  if (!keyframes) return std::unexpected(keyframes.error());
  auto extension = custom::compile_extension(
      m::fold_sections(std::move(mujoco.extension)).value_or(m::Extension{}).plugin);

  vsd::World world;
  world.name = std::move(name);
  world.assets = std::move(assets->first);
  world.actuators = std::move(actuators);
  world.equality_constraint_set = std::move(*equality);
  world.collision_ignores = std::move(ignores);
  world.simulate_option = std::move(*simulate_option);
  world.visual = std::move(visual);
  world.free_camera = std::move(free_camera);
  world.sensors = std::move(*sensors);
  world.tendon_set.joint_tendons = std::move(*tendons);
  world.statistic = std::move(statistic);
  world.keyframes = std::move(*keyframes);
  world.extension = std::move(extension);
  world.compile_options.shape_fit =
      context.options.fitaabb ? vsd::others::ShapeFit::Aabb : vsd::others::ShapeFit::InertiaBox;
  world.source_path = context.source_path;

  auto merged_world = merged(std::move(world), std::move(*tree));
  if (!merged_world) return std::unexpected(merged_world.error());
  // Checks the names gathered from the parsed model against the merged world, which by now holds
  // both the tree and the other parts.
  if (auto found = references::check(references, *merged_world, recorder); !found) return std::unexpected(found.error());
  recorder.gen_replicate_out_tree(*merged_world);
  // Validation comes last so that it also covers what the replicate step did to the world.
  if (auto valid = merged_world->validate(); !valid) return std::unexpected(common::compile_error(valid.error()));
  return std::move(*merged_world);
}

Result<vsd::World> compile_mujoco(m::Mujoco mujoco, const std::optional<std::filesystem::path>& source_path,
                                  const common_compiler::AsyncLoad2Buf& loader,
                                  common_compiler::CycleIncludeChecker& include_checker) {
  log_debug_rendering("Start compile_mujoco ", mujoco);
  // The settings are read before mujoco is moved into compile.
  const auto options = context::CompileOptions::new_(m::compiler(mujoco).value_or(m::Compiler{}));
  const context::WorldContext context{options, loader, include_checker, source_path};
  auto world = compile(std::move(mujoco), context);
  // A failed compile skips this log and is returned to the caller as it is.
  if (world) log_debug_rendering("Finished compile_mujoco ", *world);
  return world;
}

}  // namespace mjcf2vsd::compile
