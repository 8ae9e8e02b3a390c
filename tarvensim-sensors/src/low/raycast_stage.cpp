/*
 * Casts the beams due in this step and writes them into the sensor values, in parallel over the
 * segments of the batch's work plan. A sensor without a rate casts all its beams every step,
 * straight into the output. A sensor with a rate casts only the columns that fall into the step,
 * collects them in the scratch buffer of LidarScanState, and has a scan published when its period
 * ends. During the casts the elapsed times are only read; publish_scans advances them afterwards,
 * so that all parts agree on which columns are due. Splitting a job also splits the windows it may
 * write, which keeps the parts from touching each other's values.
 */
#include "tarvensim_sensors/low/stages/raycast_stage.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_core/anyset/taken_entry.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_raycast/raycast_low/raycast_context.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"
#include "tarvensim_sensors/low/data/lidar_scan_state.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "velkora_parallel/parallel_for.hpp"

namespace tarvensim_sensors::low::stages {

namespace {

using builtin::low::raycast::RaycastSensor;
using builtin::low::raycast::RaycastSensorBatch;
using data::LidarScanState;
using data::ScanLayout;
using work_plan::WorkPlan;

/// Slack of the end-of-period test: a period ends in the step when T ≤ t + 1e-6.
constexpr float kPeriodSlack = 1e-6f;
/// The largest time-step change a plan tolerates: the single-precision epsilon.
constexpr float kTimeStepTolerance = 1.1920929e-07f;

/// A world record of type T out of the world for the stage run, so that the casts
/// can read the rest of the world meanwhile.
template <class T>
using Taken = tarvensim_core::anyset::TakenEntry<T, tarvensim_core::plugin::AnyData>;

/// The scan schedule of a sensor with a rate: P columns of B beams per period T.
struct Schedule {
  std::uint64_t columns;
  std::uint64_t beams_per_column;
  float period;

  // Reads the rate without checking it, so the sensor must have one.
  Schedule(const RaycastSensor& sensor, const builtin::low::raycast::BeamProvider& provider)
      : columns(provider.phase_step_count()),
        beams_per_column(provider.beams_per_phase_step()),
        period(1.0f / *sensor.hz) {}

  /// The columns of a scan cast once `time` seconds of it have passed:
  /// min(floor(time · P / T), P).
  std::uint64_t columns_done(float time) const {
    // Formed in double precision to keep rounding from shifting a column boundary. With P = 10 and
    // T = 0.1, a time of 0.025 gives floor(2.5) = 2 columns.
    const double done = std::floor(static_cast<double>(time) * (static_cast<double>(columns) / period));
    return done <= 0.0 ? 0 : std::min(columns, static_cast<std::uint64_t>(done));
  }
  // The slack absorbs rounding in the summed timesteps: with T = 0.1, a time of 0.0999999 already
  // ends the scan instead of delaying it by a whole step.
  bool ends_by(float time) const { return period <= time + kPeriodSlack; }
};

/// A destination window: the global indices [base, base + data.size()).
struct Window {
  // Keeping the base lets each part go on using the indices of the whole buffer after any number
  // of splits.
  std::span<float> data;
  std::uint64_t base = 0;

  // Cuts at a global index: the window [100, 150) cut at 120 becomes [100, 120) and [120, 150). A
  // cut at either end is allowed and leaves one half empty.
  std::pair<Window, Window> split(std::uint64_t at) const {
    if (at < base || at - base > data.size()) {
      tarven_utils::fault(fmt::format("raycast window cut at {} outside [{}, {})", at, base, base + data.size()));
    }
    return {{data.first(at - base), base}, {data.subspan(at - base), at}};
  }
  /// The `count` values from global index `at`; a write outside the window faults.
  std::span<float> slots(std::uint64_t at, std::uint64_t count) const {
    // The comparison with base comes first because the unsigned difference would wrap. The count
    // is held against the room left, not added to the index, for the same reason.
    if (at < base || at - base > data.size() || count > data.size() - (at - base)) {
      tarven_utils::fault(fmt::format("raycast write [{}, {}) outside its window [{}, {})", at, at + count, base,
                                      base + data.size()));
    }
    return data.subspan(at - base, count);
  }
};

/// What every part of a parallel cast reads.
struct CastShared {
  // Shared by reference between the parts, so the object has to live until the parallel call has
  // returned.
  const tarvensim_core::model::Model& model;
  const tarvensim_core::data::InstanceState& world;
  const tarvensim_broadphase::impls::stage::BroadPhaseWorkspace& workspace;
  const std::vector<data::FrameTransform>& transforms;
  const RaycastSensorBatch& batch;
  const WorkPlan& plan;
  const LidarScanState& scans;
  float dt;

  const ScanLayout& layout(std::uint64_t s) const {
    if (s >= scans.layouts.size() || !scans.layouts[s]) {
      tarven_utils::fault("hz sensor must have accumulating layout");
    }
    return *scans.layouts[s];
  }
  /// The values a rate sensor cast into its current scan in earlier steps.
  std::uint64_t scanned_values(std::uint64_t s) const {
    const RaycastSensor& sensor = batch.sensors.at(s);
    if (!sensor.hz) tarven_utils::fault("acc window offset requires hz sensor");
    const Schedule schedule(sensor, *batch.providers.at(s));
    // With 2 columns done, 16 beams per column and 1 value per beam, 32 values of the scan are
    // already in place.
    return schedule.columns_done(scans.elapsed.at(s)) * schedule.beams_per_column * sensor.values_per_beam();
  }
};

/// Casts beams [first, end) of sensor s and writes beam k at
/// base + w · (first_slot + k − first) of `destination`.
void run_segment(const CastShared& shared, tarvensim_raycast::raycast_low::RaycastContext& caster, std::uint64_t s,
                 std::uint64_t first, std::uint64_t end, std::uint64_t first_slot, const Window& destination,
                 std::uint64_t base) {
  const RaycastSensor& sensor = shared.batch.sensors[s];
  const auto& provider = *shared.batch.providers[s];
  if (sensor.frame >= shared.transforms.size()) tarven_utils::fault("raycast sensor frame transform was not computed");
  const data::FrameTransform& pose = shared.transforms[sensor.frame];
  const std::uint64_t w = sensor.values_per_beam();
  for (std::uint64_t k = first; k < end; ++k) {
    const auto beam = provider.beam(k);
    const Eigen::Vector3f origin = pose.rotation * beam.origin + pose.translation;
    // Normalized again so that rounding in the rotation does not scale the hit distance, from
    // which the hit point is computed below.
    const Eigen::Vector3f direction = (pose.rotation * beam.direction).normalized();
    const tarvensim_raycast::raycast_low::RaycastInfo info{{origin, direction}, sensor.cutoff,
                                                           sensor.enable_inside_hit};
    const auto hit = sensor.excluded.empty() ? caster.cast_closest(info)
                                             : caster.cast_closest_filtered(info, sensor.excluded);
    // With w = 4, base 100 and first_slot 10, the third beam of the segment is written from 100 +
    // 4 · 12 = 148. Going through slots() makes a write outside this part's window fault.
    const std::span<float> out = destination.slots(base + w * (first_slot + k - first), w);
    std::size_t at = 0;
    // The order distance, point, normal and the values of a miss have to match
    // clear_lidar_sensor_values, which fills scans before their first cast.
    if (sensor.distance) out[at++] = hit ? hit->distance : sensor.miss_value;
    const auto put = [&](const Eigen::Vector3f& v) {
      out[at] = v.x();
      out[at + 1] = v.y();
      out[at + 2] = v.z();
      at += 3;
    };
    if (sensor.point) put(hit ? Eigen::Vector3f(origin + direction * hit->distance) : Eigen::Vector3f::Zero());
    if (sensor.normal) put(hit ? hit->normal : Eigen::Vector3f::Zero());
  }
}

// Casts one group of the plan. For a rate sensor, group.start and group.end count the rays of this
// step, not the beams of the scan, so they are mapped to columns by the elapsed time. A group may
// lie in the current scan, in the next one, across both, or beyond the rays due, in which case it
// casts nothing.
void run_beam_group(const CastShared& shared, tarvensim_raycast::raycast_low::RaycastContext& caster,
                    const work_plan::BeamGroup& group, const Window& output, const Window& scratch) {
  const std::uint64_t s = group.sensor;
  const RaycastSensor& sensor = shared.batch.sensors.at(s);
  if (!sensor.hz) {
    const auto [first, end] = shared.batch.get_sensor_value_range(s);
    run_segment(shared, caster, s, group.start, group.end, group.start, output, first);
    return;
  }
  // Take P = 10, B = 4, T = 0.1, e = 0.085 and dt = 0.03. Then t = 0.115 ends the scan, k0 = 8 and
  // k1 = 10, so rays 0 to 7 finish it. The remaining r = 0.015 gives k2 = 1, and rays 8 to 11 cast
  // the first column of the next scan.
  const Schedule schedule(sensor, *shared.batch.providers.at(s));
  const std::uint64_t scan_start = shared.layout(s).scan_start;
  const std::uint64_t b = schedule.beams_per_column;
  const float e = shared.scans.elapsed.at(s);
  const float t = e + shared.dt;
  const bool ends = schedule.ends_by(t);
  const std::uint64_t k0 = schedule.columns_done(e);
  // A scan that ends is always completed, even if rounding would leave its last column just short
  // of done.
  const std::uint64_t k1 = ends ? schedule.columns : schedule.columns_done(t);
  // Rays [0, n) of the step continue the current scan at column k0.
  const std::uint64_t n = (k1 - k0) * b;
  const std::uint64_t current_end = std::min(n, group.end);
  if (k0 < k1 && group.start < current_end) {
    // Ray 0 of the step is the first beam not cast yet, so the beam numbers and the slots are both
    // shifted by k0 · B.
    run_segment(shared, caster, s, group.start + k0 * b, current_end + k0 * b, group.start + k0 * b, scratch,
                scan_start);
  }
  if (!ends) return;
  // Rays [n, n + k2 · B) begin the next scan, into the overflow area behind the scan.
  const float r = t - schedule.period;
  // The same test decides in publish_scans whether overflow is moved to the front, so the two have
  // to change together.
  if (!(r > kPeriodSlack)) return;
  const std::uint64_t k2 = schedule.columns_done(r);
  const std::uint64_t lo = std::max(group.start, n), hi = std::min(n + k2 * b, group.end);
  if (lo < hi) {
    // The beams start again at 0, but their slots start at P · B, directly behind the scan. The
    // finished scan must stay intact until it has been published.
    run_segment(shared, caster, s, lo - n, hi - n, lo - n + schedule.columns * b, scratch, scan_start);
  }
}

/// Segments [first, end) of the plan with the windows they write.
struct CastJob {
  const CastShared* shared;
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  Window output;
  Window scratch;

  // The length in segments, the unit in which split_at cuts.
  std::size_t len() const { return end - first; }

  /// Cuts the windows where the writes of the groups before segment first + mid end.
  std::pair<CastJob, CastJob> split_at(std::size_t mid) && {
    const WorkPlan& plan = shared->plan;
    const std::uint64_t segment = first + mid;
    // A cut behind the last segment uses the position after the last group, so the plan's cursors
    // and marks need one more entry than there are groups.
    const std::uint64_t g = segment < plan.segments.size() ? plan.segments[segment].first_group : plan.groups.size();
    std::uint64_t scratch_cut = plan.scratch_cursors.at(g);
    // The plan is fixed when it is built, but where a rate sensor writes in its scan depends on
    // the elapsed time. If the cut falls within such a sensor, the values it cast in earlier steps
    // are added, so that the boundary lies where the next group starts writing.
    if (const auto mark = plan.acc_marks.at(g)) scratch_cut += shared->scanned_values(*mark);
    const auto [output_left, output_right] = output.split(plan.output_cursors.at(g));
    const auto [scratch_left, scratch_right] = scratch.split(scratch_cut);
    return {CastJob{shared, first, segment, output_left, scratch_left},
            CastJob{shared, segment, end, output_right, scratch_right}};
  }

  void run() const {
    using tarven_utils::mem::object::ObjectPools;
    // Each part takes its own candidate buffer and caster, so that parts running at once do not
    // share working memory. The buffer is reused for all segments of the part.
    auto candidates = ObjectPools::take<tarvensim_raycast::raycast_low::RaycastCandidates>(tarven_utils::mem::MEM_POOL());
    tarvensim_raycast::raycast_low::RaycastContext caster{shared->model.store(), shared->world, shared->workspace,
                                                          *candidates};
    for (std::uint64_t segment = first; segment < end; ++segment) {
      const auto [group_first, group_end] = shared->plan.segments[segment];
      for (std::uint64_t g = group_first; g < group_end; ++g) {
        run_beam_group(*shared, caster, shared->plan.groups[g], output, scratch);
      }
    }
  }
};

/// Publishes the scans whose period ends in this step and advances every rate
/// sensor's elapsed time.
void publish_scans(const RaycastSensorBatch& batch, LidarScanState& scans, std::span<float> output, float dt) {
  for (std::uint64_t s = 0; s < batch.sensors.size(); ++s) {
    const RaycastSensor& sensor = batch.sensors[s];
    if (!sensor.hz) continue;
    if (s >= scans.layouts.size() || !scans.layouts[s]) tarven_utils::fault("hz sensor must have accumulating layout");
    const ScanLayout& layout = *scans.layouts[s];
    const Schedule schedule(sensor, *batch.providers.at(s));
    float& e = scans.elapsed.at(s);
    // Computed from the same elapsed time and dt as in run_beam_group, so both reach the same
    // decision about the end of the scan. This is why the times may be advanced only after all
    // casts.
    const float t = e + dt;
    if (!schedule.ends_by(t)) {
      // Until a scan is complete its sensor's output is not touched, so partial scans never reach
      // it.
      e = t;
      continue;
    }
    const auto [first, end] = batch.get_sensor_value_range(s);
    // Checked before copying, since std::copy would run past either buffer without notice.
    if (layout.scan_end - layout.scan_start != end - first || end > output.size() ||
        layout.overflow_end > scans.scratch.size()) {
      tarven_utils::fault("lidar scan and sensor values differ in length");
    }
    std::copy(scans.scratch.begin() + static_cast<std::ptrdiff_t>(layout.scan_start),
              scans.scratch.begin() + static_cast<std::ptrdiff_t>(layout.scan_end),
              output.begin() + static_cast<std::ptrdiff_t>(first));
    // The time beyond the period is carried over, so the scan rate does not drift when the period
    // is no multiple of the timestep: t = 0.115 with T = 0.1 leaves 0.015. The lower bound of 0 is
    // needed because the slack can end a scan slightly early.
    const float r = std::max(t - schedule.period, 0.0f);
    if (r > kPeriodSlack) {
      // The columns of the next scan cast in this step move to the front of the scan.
      const std::uint64_t count = schedule.columns_done(r) * schedule.beams_per_column * sensor.values_per_beam();
      if (count > layout.overflow_end - layout.overflow_start) tarven_utils::fault("lidar overflow beyond its area");
      // The rest of the scan area keeps the published values. They are overwritten column by
      // column before the next scan ends.
      std::copy_n(scans.scratch.begin() + static_cast<std::ptrdiff_t>(layout.overflow_start), count,
                  scans.scratch.begin() + static_cast<std::ptrdiff_t>(layout.scan_start));
    }
    e = r;
  }
}

}  // namespace

// Checks that there is work and that the plan still fits the model, then casts and publishes. A
// model without ray-cast sensors or without a built plan returns before anything is taken out of
// the world.
void UpdateRaycastSensorStage::run_with_mems(const tarvensim_core::pipeline::StepContext& ctx,
                                            tarven_utils::mem::object::ObjectPoolsCell&) const {
  const auto& sensors = ctx.model.store().get<model::SensorModel>();
  if (sensors.batches.batches.empty()) return;
  const auto found = sensors.batches.index_by_type.find(tarvensim_core::anyset::type_id<RaycastSensorBatch>());
  if (found == sensors.batches.index_by_type.end()) tarven_utils::fault("raycast batch id exists");
  const auto* batch = sensors.batches.get<RaycastSensorBatch>();
  if (batch == nullptr || batch->sensors.empty() || !batch->work_plan) return;
  const WorkPlan& plan = *batch->work_plan;

  const float dt = ctx.model.store().get<tarvensim_core::model::options::Options>().timestep;
  const bool spreading = std::ranges::any_of(batch->sensors, [](const auto& s) { return s.hz.has_value(); });
  // The plan and the overflow areas are sized for the timestep given at build time, and a larger
  // one could cast more columns than they hold. Sensors without a rate do not depend on it.
  if (spreading && std::abs(dt - plan.time_step) > kTimeStepTolerance) {
    tarven_utils::fault(fmt::format(
        "model timestep cannot change after building a model with an in-frame-spreading lidar (built with {}, "
        "current {})",
        tarven_utils::text::display(plan.time_step), tarven_utils::text::display(dt)));
  }

  Taken<data::SensorData> values(ctx.world);
  Taken<LidarScanState> scans(ctx.world);
  const std::uint64_t offset = sensors.batch_value_offsets.at(found->second);
  const std::uint64_t count = batch->num_values();
  auto& all = values->values;
  // The offset is tested first so that the subtraction cannot wrap.
  if (offset > all.size() || count > all.size() - offset) {
    tarven_utils::fault(fmt::format("raycast batch values [{}, {}) beyond {} values", offset, offset + count, all.size()));
  }
  const std::span<float> output(all.data() + offset, count);

  const auto* frames = ctx.pipeline_data.data.try_get<data::SensorFrameKinematics>();
  const auto* workspace = ctx.pipeline_data.data.try_get<tarvensim_broadphase::impls::stage::BroadPhaseWorkspace>();
  if (frames == nullptr || workspace == nullptr) {
    tarven_utils::fault("the ray-cast sensor stage needs the sensor frames and the broad-phase workspace");
  }
  if (!plan.segments.empty()) {
    const CastShared shared{ctx.model, ctx.world, *workspace, frames->transforms, *batch, plan, *scans, dt};
    // The output window starts at 0 because a sensor's value range counts from the start of its
    // batch; the batch's offset is already in the span.
    CastJob job{&shared, 0, plan.segments.size(), Window{output, 0}, Window{scans->scratch, 0}};
    velkora_parallel::parallel_for(std::move(job), [](CastJob&& part) { part.run(); });
  }
  // Runs even if the plan has no segments, and after the casts, whose results it copies and whose
  // elapsed times it changes.
  publish_scans(*batch, *scans, output, dt);
}

}  // namespace tarvensim_sensors::low::stages
