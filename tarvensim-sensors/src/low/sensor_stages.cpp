/*
 * Computes sensor readings in two passes that share one SensorData: a kinematics stage that first
 * refreshes the sensor frames, and a dynamics stage that can first derive link accelerations. Both
 * then call run_batches, which picks the batches of that stage and gives each its slice of the
 * flat value array. The offsets and compute flags stored in SensorModel decide where values go and
 * which inputs are prepared, so the model must be laid out before either stage runs.
 */
#include "tarvensim_sensors/low/stages/sensor_stages.hpp"

#include <algorithm>
#include <memory>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/anyset/taken_entry.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/options/gravity_override.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/frame/frame.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace tarvensim_sensors::low::stages {

namespace {

using model::SensorComputeFlags;

/// The world's `SensorData`, out of its store for the batch loop so that the batches
/// can read the rest of the world while the values are written.
using TakenSensorData = tarvensim_core::anyset::TakenEntry<data::SensorData, tarvensim_core::plugin::AnyData>;

/// Runs every batch of `stage` in batch order, each on its zero-filled slice.
void run_batches(model::SensorStage stage, const model::SensorModel& sensors, tarvensim_core::pipeline::StepContext ctx,
                 tarven_utils::mem::object::ObjectPoolsCell& pools, std::vector<float>& values,
                 std::optional<std::span<const model::MotionVector>> link_accelerations) {
  // The index runs over the batches of both stages, because batch_value_offsets has one entry per
  // batch in the full list; skipped batches keep the values they already hold.
  for (std::size_t b = 0; b < sensors.batches.batches.size(); ++b) {
    const model::SensorBatchBox& box = sensors.batches.batches[b];
    if (box.stage != stage) continue;
    const std::uint64_t offset = sensors.batch_value_offsets.at(b);
    const std::uint64_t count = box.batch->num_values();
    // Comparing count with the room left avoids a sum that could wrap. With 6 values, offset 2 and
    // count 4 pass, since 4 is not above 6 - 2, while offset 4 and count 3 fault.
    if (offset > values.size() || count > values.size() - offset) {
      tarven_utils::fault(fmt::format("sensor batch slice [{}, {}) beyond {} values", offset, offset + count,
                                      values.size()));
    }
    const std::span<float> slice(values.data() + offset, count);
    // Clearing first means an entry the batch leaves unwritten reads 0 and not the previous step's
    // value.
    std::ranges::fill(slice, 0.0f);
    box.batch->compute_sensor_values(
        {ctx.model, ctx.world, ctx.pipeline_data, sensors, pools, slice, link_accelerations});
  }
}

}  // namespace

// Prepares only the frame data that compute_flags asks for, then runs the kinematics batches.
// Frame buffers that are not asked for are left as they were in the pipeline data.
void UpdateKinematicsSensorStage::run_with_mems(const tarvensim_core::pipeline::StepContext& ctx,
                                               tarven_utils::mem::object::ObjectPoolsCell& pools) const {
  const auto& sensors = ctx.model.store().get<model::SensorModel>();
  auto& frames = ctx.pipeline_data.ensure<data::SensorFrameKinematics>();
  const SensorComputeFlags flags = sensors.compute_flags;
  const std::size_t n = sensors.frames.size();
  // Global velocities are derived from both the transforms and the local velocities, so this flag
  // also turns on those two steps, which have to come first.
  const bool global = flags.contains(SensorComputeFlags::FRAME_GLOBAL_VELOCITIES);
  if (global || flags.contains(SensorComputeFlags::FRAME_TRANSFORMS)) {
    const auto& transforms = ctx.world.get<tarvensim_core::data::kinematics::GlobalTransforms>();
    frames.transforms.resize(n);
    frame::compute_frame_transforms(sensors.frames, transforms.transforms, frames.transforms);
  }
  if (global || flags.contains(SensorComputeFlags::FRAME_LOCAL_VELOCITIES)) {
    const auto& links = ctx.world.get<tarvensim_core::data::kinematics::LinkKinematics>();
    frames.local_velocities.resize(n);
    frame::compute_frame_local_vels(sensors.frames, links.link_velocities, frames.local_velocities);
  }
  if (global) {
    frames.global_velocities.resize(n);
    frame::compute_frame_global_vels(frames.local_velocities, frames.transforms, frames.global_velocities);
  }
  TakenSensorData taken(ctx.world);
  // This stage passes no link accelerations, so a batch that needs them has to belong to the
  // dynamics stage.
  run_batches(model::SensorStage::Kinematics, sensors, ctx, pools, taken->values, std::nullopt);
}

// Derives link accelerations only when the model's flags ask for them; otherwise the batches get
// an empty optional and the inverse dynamics inputs are not fetched.
void UpdateDynamicsSensorStage::run_with_mems(const tarvensim_core::pipeline::StepContext& ctx,
                                             tarven_utils::mem::object::ObjectPoolsCell& pools) const {
  using tarven_utils::mem::object::ObjectPools;
  namespace inertia_force = tarvensim_core::pipeline::inertia_force;
  const auto& sensors = ctx.model.store().get<model::SensorModel>();
  TakenSensorData taken(ctx.world);
  if (!sensors.compute_flags.contains(SensorComputeFlags::LINK_ACCELERATIONS)) {
    run_batches(model::SensorStage::Dynamics, sensors, ctx, pools, taken->values, std::nullopt);
    return;
  }
  // Every link's spatial acceleration from the step's joint accelerations, with the
  // world link accelerating at −g: a body at rest in gravity reads −g, as an
  // accelerometer does.
  using tarvensim_core::query::query;
  const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  const auto& inertias = query<const tarvensim_core::model::link::LinkInertias&>(ctx.model.store(), ctx.world);
  const auto& options = ctx.model.store().get<tarvensim_core::model::options::Options>();
  const auto& links = ctx.world.get<tarvensim_core::data::kinematics::LinkKinematics>();
  const auto& dofs = ctx.world.get<tarvensim_core::data::kinematics::DofKinematics>();
  const auto& dynamics = ctx.world.get<tarvensim_core::data::dynamics::DynamicsData>();
  const Eigen::Vector3f gravity = tarvensim_core::model::options::effective_gravity(options, ctx.world);
  // Scratch storage from the pool. The span given to run_batches points into it, so it has to stay
  // alive until that call returns.
  auto accelerations = ObjectPools::take<std::vector<model::MotionVector>>(pools);
  // The world link's acceleration has a zero first part and the negated gravity as its second:
  // gravity (0, 0, -9.81) gives (0, 0, 9.81).
  const inertia_force::InverseDynamicsInput input{dofs.dof_acc, links, dynamics.external_forces,
                                                  model::MotionVector::from_parts(Eigen::Vector3f::Zero(), -gravity)};
  inertia_force::link_accelerations(scene, inertias, input, *accelerations);
  run_batches(model::SensorStage::Dynamics, sensors, ctx, pools, taken->values,
              std::span<const model::MotionVector>(*accelerations));
}

}  // namespace tarvensim_sensors::low::stages
