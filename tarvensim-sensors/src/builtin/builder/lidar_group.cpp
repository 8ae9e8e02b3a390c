/*
 * Lowers lidar records into a single raycast batch, giving each sensor a frame, a beam provider
 * and a sorted list of colliders its rays ignore. The build method resolves the site, builds the
 * provider from the beam pattern, checks the provider's phase layout and only then hands it to the
 * batch. The column count of grid and rings patterns comes from resolve_lidar_hscan, which both
 * the provider and the beam count use, so the two agree. validate_lidar is a separate entry point
 * for the beam limit and the scan period, and build does not call it.
 */
#include "tarvensim_sensors/builtin/builder/lidar_group.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include <fmt/core.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_sensors/builtin/builder/colliders.hpp"
#include "tarvensim_sensors/builtin/builder/resolve.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"

namespace tarvensim_sensors::builtin::builder {

namespace vsd = velkora_scene_descriptor::sensor;
using tarven_utils::text::display;
using tarvensim_sensors::model::ApparentSensor;
using tarvensim_sensors::model::SensedObject;
using tarvensim_sensors::model::SensedObjectKind;
using tarvensim_sensors::model::SensorKind;

namespace {

std::optional<std::uint64_t> to_u64(std::optional<std::size_t> value) {
  if (!value) return std::nullopt;
  return static_cast<std::uint64_t>(*value);
}

/// rows · columns, none when the product does not fit.
std::optional<std::uint64_t> checked_product(std::uint64_t a, std::uint64_t b) {
  // Dividing first avoids the overflow being tested for: a * b fits exactly when b is at most max
  // / a in integer division. The zero test protects the division, and a zero factor gives a valid
  // product of 0.
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::nullopt;
  return a * b;
}

/// The beam count of a pattern whose columns resolve.
std::expected<std::optional<std::uint64_t>, std::string> beam_count(const vsd::LidarSensor& record) {
  // A grid with no rows or a rings pattern with no elevations is not an error here; it counts as 0
  // beams and is refused later by lidar_beam_provider.
  if (const auto* grid = std::get_if<vsd::Grid>(&record.pattern)) {
    const auto hscan = resolve_lidar_hscan(to_u64(grid->hscan), record.reportrate, record.hz, "grid");
    if (!hscan) return std::unexpected(hscan.error());
    return checked_product(*hscan, grid->vscan);
  }
  if (const auto* rings = std::get_if<vsd::Rings>(&record.pattern)) {
    const auto hscan = resolve_lidar_hscan(to_u64(rings->hscan), record.reportrate, record.hz, "rings");
    if (!hscan) return std::unexpected(hscan.error());
    return checked_product(*hscan, rings->elevations.size());
  }
  if (record.reportrate) return std::unexpected(std::string("explicit pattern does not support reportrate"));
  return std::get<vsd::Explicit>(record.pattern).beams.size();
}

}  // namespace

// Exactly one of hscan and reportrate must be given. An explicit hscan is returned as it stands
// and hz plays no part; otherwise the count is derived from reportrate and hz.
std::expected<std::uint64_t, std::string> resolve_lidar_hscan(std::optional<std::uint64_t> hscan,
                                                              std::optional<float> reportrate,
                                                              std::optional<float> hz, std::string_view pattern) {
  if (hscan) {
    if (reportrate) return std::unexpected(fmt::format("{} pattern hscan and reportrate are mutually exclusive", pattern));
    if (*hscan == 0) return std::unexpected(fmt::format("{} pattern must have hscan greater than zero", pattern));
    return *hscan;
  }
  if (!reportrate) return std::unexpected(fmt::format("{} pattern requires either hscan or reportrate", pattern));
  if (!std::isfinite(*reportrate) || !(*reportrate > 0.0f)) {
    return std::unexpected(fmt::format("must have a finite positive reportrate, got {}", display(*reportrate)));
  }
  if (!hz) return std::unexpected(std::string("reportrate requires hz"));
  // A reportrate of 20000 at 10 hz gives 2000 columns, and 25 at 10 hz gives 2.5, which std::round
  // takes up to 3. hz is not checked beforehand: zero makes the quotient infinite and a negative
  // value makes it negative, and the range test below refuses both.
  const float v = std::round(*reportrate / *hz);
  // 2^64 itself is accepted and saturates to the largest count.
  constexpr float kLimit = 18446744073709551616.0f;
  if (!std::isfinite(v) || !(v >= 1.0f) || v > kLimit) {
    return std::unexpected(std::string("reportrate / hz must produce a positive representable hscan"));
  }
  // 2^64 is exact as a float but one more than the largest 64-bit count, and converting an
  // out-of-range float to an integer is undefined behaviour, so that value must not reach the
  // cast.
  return v >= kLimit ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(v);
}

// Builds the provider that matches the pattern and refuses patterns that would yield no beams. The
// caller owns the result.
std::expected<std::unique_ptr<low::raycast::BeamProvider>, std::string> lidar_beam_provider(
    const vsd::LidarPattern& pattern, std::optional<float> reportrate, std::optional<float> hz) {
  using namespace low::raycast;
  if (const auto* grid = std::get_if<vsd::Grid>(&pattern)) {
    const auto hscan = resolve_lidar_hscan(to_u64(grid->hscan), reportrate, hz, "grid");
    if (!hscan) return std::unexpected(hscan.error());
    if (grid->vscan == 0) return std::unexpected(std::string("lidar grid vscan must be greater than zero"));
    return std::make_unique<GridBeamProvider>(*hscan, grid->vscan, grid->hrange, grid->vrange);
  }
  if (const auto* rings = std::get_if<vsd::Rings>(&pattern)) {
    if (rings->elevations.empty()) return std::unexpected(std::string("lidar rings elevations must be non-empty"));
    const auto hscan = resolve_lidar_hscan(to_u64(rings->hscan), reportrate, hz, "rings");
    if (!hscan) return std::unexpected(hscan.error());
    return std::make_unique<RingsBeamProvider>(rings->elevations, *hscan, rings->hrange);
  }
  const auto& beams = std::get<vsd::Explicit>(pattern).beams;
  if (reportrate) return std::unexpected(std::string("lidar explicit pattern does not support reportrate"));
  if (beams.empty()) return std::unexpected(std::string("lidar explicit beams must be non-empty"));
  std::vector<BeamRay> rays;
  rays.reserve(beams.size());
  // Explicit beams all start at the sensor origin; only the direction comes from the azimuth and
  // elevation pair.
  for (const auto& [az, el] : beams) rays.push_back({Eigen::Vector3f::Zero(), beam_direction(az, el)});
  return std::make_unique<ExplicitBeamProvider>(std::move(rays));
}

// Lists the colliders the rays must ignore, ascending and without repeats. A site without a link
// has no parent body, so nothing is excluded whatever the setting says.
std::vector<std::uint64_t> lidar_excluded_colliders(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                                    const tarvensim_sites::model::Site& site, vsd::LidarExclude exclude) {
  std::vector<std::uint64_t> colliders;
  if (!site.link) return colliders;
  switch (exclude) {
    case vsd::LidarExclude::None_:
      return colliders;
    case vsd::LidarExclude::ParentBody:
      append_link_colliders(apparent, *site.link, colliders);
      break;
    case vsd::LidarExclude::ParentSubtree:
      append_subtree_colliders(apparent, *site.link, colliders);
      break;
  }
  // unique drops only neighbouring repeats, so the sort has to come first: 7, 3, 7 becomes 3, 7, 7
  // and then 3, 7.
  std::ranges::sort(colliders);
  const auto duplicates = std::ranges::unique(colliders);
  colliders.erase(duplicates.begin(), duplicates.end());
  return colliders;
}

std::expected<void, std::string> validate_lidar(const vsd::LidarSensor& record, float dt) {
  const auto beams = beam_count(record);
  if (!beams) return std::unexpected(beams.error());
  // A product that overflowed arrives as an empty optional and counts as over the limit. The
  // emptiness test must stay first, because the second operand dereferences the optional.
  if (!*beams || **beams > kMaxLidarBeams) {
    return std::unexpected(fmt::format("has more than {} beams", kMaxLidarBeams));
  }
  if (record.hz) {
    const float hz = *record.hz;
    if (!std::isfinite(hz) || !(hz > 0.0f)) {
      return std::unexpected(fmt::format("must have a finite positive hz, got {}", display(hz)));
    }
    const float period = 1.0f / hz;
    // A scan may not be due more often than the simulation steps: 50 hz gives a period of 0.02 s,
    // so a timestep of 0.025 s is refused. A period equal to the timestep passes.
    if (dt > period) {
      return std::unexpected(
          fmt::format("has scan period {} s shorter than timestep {} s", display(period), display(dt)));
    }
  }
  return {};
}

GroupResult BuildSensorGroup<vsd::LidarSensor>::build(std::vector<vsd::LidarSensor>& group,
                                                      SensorGroupContext& context) {
  const std::vector<vsd::LidarSensor> records = std::move(group);
  group.clear();
  std::vector<LowerSensorGroup> groups;
  // No records means no groups at all, rather than one group with an empty batch.
  if (records.empty()) return groups;
  const auto& apparent = context.model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  const auto& sites = context.model.store().get<tarvensim_sites::model::SiteModel>();
  auto batch = std::make_unique<low::raycast::RaycastSensorBatch>();
  LowerSensorGroup lowered;
  for (const vsd::LidarSensor& record : records) {
    const auto named = sites.name_to_index.find(record.site);
    if (named == sites.name_to_index.end()) {
      return std::unexpected(fmt::format("invalid lidar site name: {}", record.site));
    }
    const auto& site = sites.sites.at(named->second);
    // This call adds a frame even when the site coincides with its link, since the raycast sensor
    // stores a frame index and has no link alternative.
    const auto frame = resolve_site_frame(apparent.low_link_maps, site.link,
                                          ObjectPose{site.local_rotation, site.descriptor.position}, context.frames);
    if (!frame) return std::unexpected(frame.error());
    auto provider = lidar_beam_provider(record.pattern, record.reportrate, record.hz);
    if (!provider) return std::unexpected(provider.error());
    const auto& beams = **provider;
    if (beams.phase_step_count() == 0) {
      return std::unexpected(std::string("raycast beam provider phase_step_count must be greater than zero"));
    }
    if (beams.beams_per_phase_step() == 0) {
      return std::unexpected(std::string("raycast beam provider beams_per_phase_step must be greater than zero"));
    }
    // The product is an optional, and an empty one never equals a length, so an overflowing layout
    // is refused too. With 4 phase steps of 500 beams, len() has to be 2000.
    if (checked_product(beams.phase_step_count(), beams.beams_per_phase_step()) != beams.len()) {
      return std::unexpected(std::string("raycast beam provider phase layout must cover every beam exactly once"));
    }
    low::raycast::RaycastSensor sensor;
    sensor.hz = record.hz;
    sensor.excluded = lidar_excluded_colliders(apparent, site, record.exclude);
    sensor.beam_count = beams.len();
    sensor.frame = *frame;
    sensor.cutoff = record.cutoff;
    // The batch index is taken before add_sensor, while num_sensors() still equals the position
    // the new sensor will get.
    lowered.sensors.push_back(ApparentSensor{SensedObject{SensedObjectKind::Site, named->second}, record.name,
                                             context.base_batch, batch->num_sensors(), SensorKind::Lidar});
    // Ownership of the provider passes to the batch here, so the layout checks and the beam count
    // are read from it beforehand.
    batch->add_sensor(std::move(sensor), std::move(*provider));
  }
  lowered.batch = std::move(batch);
  groups.push_back(std::move(lowered));
  return groups;
}

}  // namespace tarvensim_sensors::builtin::builder
