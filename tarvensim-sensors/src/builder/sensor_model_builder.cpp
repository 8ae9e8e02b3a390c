/*
 * Turns a scene's sensor descriptors into two model modules, the batches that compute values and
 * the user-facing list of sensors, and adds the pipeline stages that fill those values. `build`
 * checks lidar and contact records first, then runs `add_groups` for one descriptor list after
 * another, gathering the results in a single `Collected`. Once the lists are in, it lays out the
 * values, plans the ray casts and tells the contact and broad-phase models what the sensors will
 * read. The modules then move into the model, so the facts that choose the stages are read before
 * that move.
 */
#include "tarvensim_sensors/builder/sensor_model_builder.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/core.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_collision/low/force/contact_force_stages.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/sites/compile_sites.hpp"
#include "tarvensim_sensors/builtin/builder/contact_group.hpp"
#include "tarvensim_sensors/builtin/builder/frame_group.hpp"
#include "tarvensim_sensors/builtin/builder/lidar_group.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"
#include "tarvensim_sensors/low/stages/raycast_stage.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_stage.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_sensors/builtin/builder/joint_touch_groups.hpp"
#include "tarvensim_sensors/builtin/builder/subtree_group.hpp"
#include "tarvensim_sensors/builtin/low/touch.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/low/stages/sensor_stages.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_sensors::builder {

namespace {

namespace vsd = velkora_scene_descriptor::sensor;
using builtin::builder::BuildSensorGroup;
using builtin::builder::SensorGroupContext;
using low::model::SensorComputeFlags;
using low::model::SensorModel;
using low::model::SensorStage;
using tarvensim_core::graph::stage_type;
using tarvensim_hl::vsd2model::BuildResult;
using tarvensim_hl::vsd2model::CompileError;
using tarvensim_hl::vsd2model::InvalidScene;

constexpr std::string_view kLogTarget = "tarvensim_sensors::builder";

// Reports the message as an invalid scene. Failures found by `validate` don't pass through here;
// `build` reports those as an invalid sensor configuration.
BuildResult fail(std::string message) { return std::unexpected(CompileError(InvalidScene{std::move(message)})); }

/// The sensor modules while the groups are added.
struct Collected {
  SensorModel sensors;
  model::ApparentSensorModel apparent;
  // Depends on a batch's stage alone, not on whether the batch holds sensors.
  bool any_dynamics = false;
};

/// Builds one descriptor list's groups and files their batches and entries.
template <class R>
std::expected<void, std::string> add_groups(std::vector<R> records, const tarvensim_core::model::Model& model,
                                            Collected& collected) {
  // The base is the number of batches filed so far, and builders number their sensors' batches
  // from it. With 3 batches filed, a list that yields two groups gets batch numbers 3 and 4, which
  // is right only while the groups are filed below in the order they were returned.
  SensorGroupContext context{model, collected.sensors.frames, collected.sensors.batches.batches.size()};
  auto groups = BuildSensorGroup<R>::build(records, context);
  // The builders take the records by mutable reference and may empty them, which is why
  // `add_groups` receives its own copy and the scene's list stays as it was.
  if (!groups) return std::unexpected(groups.error());
  for (auto& group : *groups) {
    for (auto& sensor : group.sensors) {
      if (sensor.name) {
        // The size before the `push_back` below is the index this sensor is about to get, so the
        // name must be filed first, while `sensor.name` has not been moved away. If entries 2 and
        // 7 share a name, the lookup ends at 7, while entry 2 stays in the list without a name
        // entry.
        const auto [entry, inserted] = collected.apparent.by_name.insert_or_assign(*sensor.name,
                                                                                   collected.apparent.sensors.size());
        if (!inserted) {
          TARVEN_LOG_WARN(kLogTarget, "two sensors are named {}; the name refers to the later one",
                          tarven_utils::text::debug(*sensor.name));
        }
      }
      collected.apparent.sensors.push_back(std::move(sensor));
    }
    // The stage must be asked for here, because the next line moves the batch away.
    if (group.batch->sensor_stage() == SensorStage::Dynamics) collected.any_dynamics = true;
    collected.sensors.add_batch(std::move(group.batch));
  }
  return {};
}

/// The name of a sensor in messages: quoted and escaped, or "<unnamed>" quoted.
std::string message_name(const std::optional<std::string>& name) {
  return tarven_utils::text::debug(name ? std::string_view(*name) : std::string_view("<unnamed>"));
}

/// Checks the lidar and contact records before anything is built: their patterns,
/// rates and sizes (at most 2^24 lidar beams, at most 2^24 contact sensor values).
std::expected<void, std::string> validate(const vsd::SensorSet& set, float dt) {
  for (std::size_t i = 0; i < set.lidar.size(); ++i) {
    // The index in the message counts within the lidar list, not over the scene's sensors. The
    // first bad record ends the check.
    if (auto valid = builtin::builder::validate_lidar(set.lidar[i], dt); !valid) {
      return std::unexpected(fmt::format("lidar {} at index {} {}", message_name(set.lidar[i].name), i, valid.error()));
    }
  }
  for (std::size_t i = 0; i < set.contact.size(); ++i) {
    // Tests whether a count exists, not its value: a sensor with 0 values passes, and only one
    // over the limit is refused.
    if (!builtin::builder::contact_value_count(set.contact[i])) {
      return std::unexpected(fmt::format("contact {} at index {} has more than {} values",
                                         message_name(set.contact[i].name), i,
                                         builtin::builder::kMaxContactSensorValues));
    }
  }
  return {};
}

// Besides writing values, the kinematics stage refreshes the sensor frames. A model whose
// kinematic batches have no values therefore still needs it when some batch asked for frame
// transforms or velocities.
bool kinematics_stage_needed(const SensorModel& sensors) {
  const bool kinematic_values = std::ranges::any_of(sensors.batches.batches, [](const auto& box) {
    return box.stage == SensorStage::Kinematics && box.batch->num_values() > 0;
  });
  return kinematic_values ||
         sensors.compute_flags.intersects(SensorComputeFlags::FRAME_TRANSFORMS |
                                          SensorComputeFlags::FRAME_LOCAL_VELOCITIES |
                                          SensorComputeFlags::FRAME_GLOBAL_VELOCITIES);
}

template <class M>
std::expected<void, std::string> add_module(tarvensim_core::model::Model& model, M module) {
  // The store is checked before the module is moved, so a second module of the same type gives an
  // error and the one already there is kept.
  if (model.store().contains<M>()) {
    return std::unexpected(fmt::format("data already exists {}", tarven_utils::type_name<M>()));
  }
  model.add_module(std::move(module));
  return {};
}

/// Which sensor stages a model needs.
struct StageNeeds {
  bool kinematics = false;
  /// Touch sensors: the kinematics-only update must detect contacts first.
  bool touch = false;
  bool raycast = false;
  bool dynamics = false;
};

// Only the kinematics stage goes into both graphs. The ray-cast and dynamics stages belong to the
// step alone, so a kinematics-only update does not run them. Stages are added in dependency order,
// the kinematics stage before the two that wait for it.
void add_stages(StageNeeds needs, tarvensim_hl::pipeline::PipelineBuilder& pipelines) {
  using tarvensim_broadphase::impls::stage::BroadPhase;
  using tarvensim_collision::low::detect::CollisionStage;
  using tarvensim_collision::low::force::ComputeContactForces;
  using tarvensim_core::pipeline::forward::ForwardKinematic;
  using low::stages::UpdateDynamicsSensorStage;
  using low::stages::UpdateKinematicsSensorStage;
  using low::stages::UpdateRaycastSensorStage;
  if (needs.kinematics) {
    // Touch sensors read contacts, so a kinematics-only update must detect them first.
    std::vector<tarvensim_core::graph::StageType> fk_deps{stage_type<ForwardKinematic>()};
    if (needs.touch) fk_deps.push_back(stage_type<CollisionStage>());
    pipelines.forward_kinematics_graph.add(UpdateKinematicsSensorStage{}, fk_deps);
    pipelines.step_graph.add(UpdateKinematicsSensorStage{}, {stage_type<ForwardKinematic>()});
  }
  if (needs.raycast) {
    // Beams leave from the sensor frames and query the broad phase's structure.
    pipelines.step_graph.add(UpdateRaycastSensorStage{},
                             {stage_type<UpdateKinematicsSensorStage>(), stage_type<BroadPhase>()});
  }
  if (needs.dynamics) {
    std::vector<tarvensim_core::graph::StageType> deps{stage_type<ComputeContactForces>()};
    // When the kinematics stage is present the dynamics stage waits for it, so that it finds
    // sensor frames already refreshed in this step. Without it, the contact forces are the only
    // thing to wait for.
    if (needs.kinematics) deps.push_back(stage_type<UpdateKinematicsSensorStage>());
    pipelines.step_graph.add(UpdateDynamicsSensorStage{}, deps);
  }
}

}  // namespace

// Frame sensors look up the site model while they are built, and `build` sets report flags on the
// contact model, so the builders of both have to run earlier.
std::vector<tarvensim_hl::vsd2model::PluginDependency> SensorModelBuilder::deps() const {
  return {tarvensim_hl::vsd2model::dependency_on<tarvensim_sites::builder::CompileSites>(),
          tarvensim_hl::vsd2model::dependency_on<tarvensim_collision::builder::ContactModelBuilder>()};
}

BuildResult SensorModelBuilder::build(tarvensim_hl::vsd2model::BuildContext& context) {
  const vsd::SensorSet& set = context.world.sensors;
  tarvensim_core::model::Model& model = context.model;
  // The lidar checks and the ray-cast plan use this same time step. The plan stays tied to it: the
  // ray-cast stage faults if the step changes later while a sensor has a rate.
  const float dt = model.store().get<tarvensim_core::model::options::Options>().timestep;
  if (auto valid = validate(set, dt); !valid) {
    return std::unexpected(CompileError(tarvensim_hl::vsd2model::InvalidSensorConfig{valid.error()}));
  }

  Collected collected;
  // The order of these calls fixes the batch numbers and the order of the sensor entries. It also
  // settles names shared between lists: a lidar named like a frame sensor wins, because its list
  // comes last.
  if (auto added = add_groups(set.frame, model, collected); !added) return fail(added.error());
  if (auto added = add_groups(set.joint, model, collected); !added) return fail(added.error());
  if (auto added = add_groups(set.touch, model, collected); !added) return fail(added.error());
  if (auto added = add_groups(set.subtree, model, collected); !added) return fail(added.error());
  if (auto added = add_groups(set.contact, model, collected); !added) return fail(added.error());
  if (auto added = add_groups(set.lidar, model, collected); !added) return fail(added.error());
  SensorModel& sensors = collected.sensors;
  // Value ranges and the ray plan cover the complete set of sensors, so both calls have to stay
  // after the last list is added.
  sensors.layout_values();
  sensors.finalize_raycast_work_plan(dt);

  // A missing batch and a batch without sensors both count as having no touch sensors; the
  // ray-cast test below works the same way.
  const auto* touch = sensors.batches.get<builtin::low::TouchSensorBatch>();
  const bool touch_sensors = touch != nullptr && touch->num_sensors() > 0;
  auto& contact_model = tarvensim_core::query::query<tarvensim_collision::low::model::ContactModel&>(model.store_mut());
  // The report flags are only raised here, never cleared, so a request made elsewhere survives a
  // scene whose sensors don't need it.
  if (touch_sensors) contact_model.report_flags.need_contacting_pairs = true;
  if (sensors.compute_flags.intersects(SensorComputeFlags::CONTACTS)) {
    contact_model.report_flags.need_contact_forces = true;
  }
  // `sensors` refers into `collected`, which is moved from below. What the stage choice needs is
  // therefore copied into plain booleans first.
  const bool kinematics = kinematics_stage_needed(sensors);
  const auto* raycast = sensors.batches.get<builtin::low::raycast::RaycastSensorBatch>();
  const bool raycast_sensors = raycast != nullptr && raycast->num_sensors() > 0;
  const bool has_values = sensors.num_values > 0;
  const bool dynamics = collected.any_dynamics;

  auto added = add_module(model, std::move(collected.apparent));
  // Runs only if the first module went in, so the check that follows reports whichever of the two
  // failed first.
  if (added) added = add_module(model, std::move(collected.sensors));
  if (!added) return fail(added.error());
  if (has_values && raycast_sensors) {
    // The ray-cast stage casts through the broad phase's link tree in the same step.
    tarvensim_core::query::query<tarvensim_broadphase::impls::model::BroadPhaseModel&>(model.store_mut())
        .rays_read_tree = true;
  }
  // Without values no sensor stage is added, but both modules are already in the model. Name
  // lookup thus works on a scene without sensors too and answers that the name is unknown.
  if (has_values) add_stages({kinematics, touch_sensors, raycast_sensors, dynamics}, context.pipeline);
  return {};
}

}  // namespace tarvensim_sensors::builder
