/*
 * Splits the rays that raycast sensors can cast in one step into groups, packs the groups into
 * bounded segments, and precomputes where each group's results go. Groups of sensors with a rate
 * advance a scratch cursor, the others an output cursor. The cursor lists start with one entry and
 * grow by one per group, so entries g and g + 1 bracket group g.
 */
#include "tarvensim_sensors/low/work_plan/work_plan.hpp"

#include <algorithm>
#include <cmath>

#include "tarven_utils/fault.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"

namespace tarvensim_sensors::low::work_plan {

// With dt 0.25, 8 phase steps and hz 1 the product is 2, so the bound is 2 + 1 = 3 columns.
std::uint64_t max_columns_per_step(std::uint64_t phase_steps, float hz, float dt) {
  // In double precision, so that dt · P · hz lands on an integer when it should.
  const double columns = std::ceil(static_cast<double>(dt) * static_cast<double>(phase_steps) * static_cast<double>(hz));
  // Capping before the cast keeps a huge product out of the integer conversion and limits the
  // result to phase_steps + 1.
  const std::uint64_t whole = columns >= static_cast<double>(phase_steps) ? phase_steps
                                                                            : static_cast<std::uint64_t>(columns);
  return whole + 1;
}

WorkPlan WorkPlan::build(std::span<const tarvensim_sensors::builtin::low::raycast::RaycastSensor> sensors,
                         std::span<const std::unique_ptr<tarvensim_sensors::builtin::low::raycast::BeamProvider>> providers,
                         std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges, float dt) {
  WorkPlan plan;
  if (sensors.empty()) return plan;
  if (providers.size() != sensors.size() || ranges.size() != sensors.size()) {
    tarven_utils::fault("raycast work plan needs one provider and one value range per sensor");
  }

  // Groups and segments: every segment holds at most kMaxSegmentRays rays.
  std::uint64_t segment_rays = 0, segment_first = 0;
  for (std::uint64_t s = 0; s < sensors.size(); ++s) {
    const auto& provider = *providers[s];
    const std::uint64_t rays =
        sensors[s].hz ? max_columns_per_step(provider.phase_step_count(), *sensors[s].hz, dt) *
                            provider.beams_per_phase_step()
                      : sensors[s].beam_count;
    for (std::uint64_t done = 0; done < rays;) {
      // A full segment is closed only once another ray follows. If the limit were 100, sensors of
      // 70 and 50 rays would give ray groups [0, 70), [0, 30) and [30, 50), and segments covering
      // groups [0, 2) and [2, 3).
      if (segment_rays == kMaxSegmentRays) {
        plan.segments.push_back({segment_first, plan.groups.size()});
        segment_first = plan.groups.size();
        segment_rays = 0;
      }
      const std::uint64_t n = std::min(kMaxSegmentRays - segment_rays, rays - done);
      plan.groups.push_back({done, done + n, s});
      done += n;
      segment_rays += n;
    }
  }
  // Closes the segment the loop leaves open; without groups there is nothing to close and no empty
  // segment is added.
  if (segment_first < plan.groups.size()) plan.segments.push_back({segment_first, plan.groups.size()});

  // Where each rate sensor's scan area starts in the scratch buffer.
  std::vector<std::uint64_t> scratch_starts(sensors.size(), 0);
  std::uint64_t offset = 0;
  for (std::uint64_t s = 0; s < sensors.size(); ++s) {
    if (!sensors[s].hz) continue;
    scratch_starts[s] = offset;
    const auto& provider = *providers[s];
    // Each area holds the sensor's value range plus room for the rays of its largest step. The
    // column bound must match the one used for the groups, since group.end indexes into this area.
    offset += (ranges[s].second - ranges[s].first) +
              provider.beams_per_phase_step() * sensors[s].values_per_beam() *
                  max_columns_per_step(provider.phase_step_count(), *sensors[s].hz, dt);
  }

  plan.scratch_cursors.assign(1, 0);
  plan.acc_marks.assign(1, std::nullopt);
  plan.output_cursors.assign(1, 0);
  for (const BeamGroup& group : plan.groups) {
    const auto& sensor = sensors[group.sensor];
    const std::uint64_t w = sensor.values_per_beam();
    // A group moves only its own kind of cursor and repeats the other, so the cursor it does not
    // use spans zero values.
    std::uint64_t scratch = plan.scratch_cursors.back(), output = plan.output_cursors.back();
    std::optional<std::uint64_t> mark = plan.acc_marks.back();
    if (sensor.hz) {
      scratch = scratch_starts[group.sensor] + group.end * w;
      mark = group.sensor;
    } else {
      output = ranges[group.sensor].first + std::min(sensor.beam_count, group.end) * w;
    }
    plan.scratch_cursors.push_back(scratch);
    plan.acc_marks.push_back(mark);
    plan.output_cursors.push_back(output);
  }
  plan.time_step = dt;
  return plan;
}

}  // namespace tarvensim_sensors::low::work_plan
