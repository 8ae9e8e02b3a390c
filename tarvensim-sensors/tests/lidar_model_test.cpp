// The lidar model: beam patterns, column counts, record checks and the work plan.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_sensors/builtin/builder/lidar_group.hpp"
#include "tarvensim_sensors/builtin/low/raycast/beam_provider.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"
#include "tarvensim_sensors/low/data/lidar_scan_state.hpp"
#include "tarvensim_sensors/low/work_plan/work_plan.hpp"

namespace {

namespace vsd = velkora_scene_descriptor::sensor;
using namespace tarvensim_sensors::builtin::low::raycast;
using tarvensim_sensors::builtin::builder::resolve_lidar_hscan;
using tarvensim_sensors::builtin::builder::validate_lidar;
using tarvensim_sensors::low::work_plan::BeamGroup;
using tarvensim_sensors::low::work_plan::PlanSegment;
using tarvensim_sensors::low::work_plan::WorkPlan;

// Checks one beam of a provider against beam_direction for the angles worked out by the caller. It
// can only be as right as beam_direction, which DirectionsFollowAzimuthAndElevation pins to
// hand-written vectors. The origin must be exactly zero, while the direction may differ by float
// rounding.
void expect_direction(const BeamProvider& provider, std::uint64_t i, float az, float el, const std::string& label) {
  const Eigen::Vector3f got = provider.beam(i).direction;
  const Eigen::Vector3f want = beam_direction(az, el);
  EXPECT_LT((got - want).norm(), 1e-5f) << label << " beam " << i << " got " << got.transpose() << " want "
                                        << want.transpose();
  EXPECT_EQ(provider.beam(i).origin, Eigen::Vector3f::Zero()) << label;
}

TEST(BeamPatterns, DirectionsFollowAzimuthAndElevation) {
  const struct {
    float az, el;
    // The vectors fix the convention: azimuth 0 looks along +z, azimuth 90 along +x and elevation
    // 90 along +y. Every other direction expected in these tests builds on this.
    Eigen::Vector3f direction;
  } cases[] = {{0, 0, {0, 0, 1}}, {90, 0, {1, 0, 0}}, {-90, 0, {-1, 0, 0}}, {0, 90, {0, 1, 0}},
               {180, 0, {0, 0, -1}}, {45, 0, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}}};
  for (const auto& c : cases) {
    EXPECT_LT((beam_direction(c.az, c.el) - c.direction).norm(), 1e-6f) << c.az << " " << c.el;
  }
}

TEST(BeamPatterns, GridColumnsAndRows) {
  // A full circle leaves out its end: every degree from −180 to 179.
  const GridBeamProvider circle(360, 1, {-180, 180}, {0, 0});
  // 360 columns over 360° gives a step of exactly 1°. Keeping the end would stretch the step to
  // 360/359° and make the last beam repeat the first.
  EXPECT_EQ(circle.len(), 360u);
  EXPECT_EQ(circle.phase_step_count(), 360u);
  EXPECT_EQ(circle.beams_per_phase_step(), 1u);
  for (std::uint64_t i : {0u, 1u, 180u, 359u}) expect_direction(circle, i, -180.0f + static_cast<float>(i), 0, "circle");
  // A half circle keeps both ends.
  const GridBeamProvider half(181, 1, {-90, 90}, {0, 0});
  // With both ends kept there are 180 gaps between 181 columns, so the step is again 1° and beam
  // 180 lands on +90°.
  for (std::uint64_t i : {0u, 90u, 180u}) expect_direction(half, i, -90.0f + static_cast<float>(i), 0, "half");
  // One column sits in the middle; beams run column by column, rows within.
  const GridBeamProvider column(1, 3, {10, 30}, {-20, 20});
  EXPECT_EQ(column.len(), 3u);
  EXPECT_EQ(column.beams_per_phase_step(), 3u);
  // The azimuth is the midpoint of 10 and 30, and the three rows fall at −20, 0 and 20.
  for (std::uint64_t v = 0; v < 3; ++v) expect_direction(column, v, 20, -20.0f + 20.0f * static_cast<float>(v), "column");
  // Four columns over 0 to 90 stand 30° apart, with both ends kept. Beam 5 is column 5 / 2 = 2 and
  // row 5 % 2 = 1, hence azimuth 60 and elevation 10.
  const GridBeamProvider grid(4, 2, {0, 90}, {-10, 10});
  expect_direction(grid, 5, 60, 10, "grid");  // column 2, row 1
}

TEST(BeamPatterns, RingsAndExplicitBeams) {
  // Rings take their elevations from a list instead of an even range, but number beams the same
  // way: beam 9 is column 9 / 3 = 3 at 90°, with the first elevation, −15.
  const RingsBeamProvider rings({-15, 0, 15}, 4, {0, 90});
  EXPECT_EQ(rings.len(), 12u);
  EXPECT_EQ(rings.phase_step_count(), 4u);
  EXPECT_EQ(rings.beams_per_phase_step(), 3u);
  expect_direction(rings, 5, 30, 15, "rings");  // column 1, third elevation
  expect_direction(rings, 9, 90, -15, "rings");

  // A listed beam has no column to share, so each one is a phase step of its own and the step
  // count equals the beam count.
  const ExplicitBeamProvider explicit_beams({{Eigen::Vector3f::Zero(), beam_direction(0, 0)},
                                             {Eigen::Vector3f::Zero(), beam_direction(30, 5)},
                                             {Eigen::Vector3f::Zero(), beam_direction(-30, -5)}});
  EXPECT_EQ(explicit_beams.len(), 3u);
  EXPECT_EQ(explicit_beams.phase_step_count(), 3u);
  EXPECT_EQ(explicit_beams.beams_per_phase_step(), 1u);
  expect_direction(explicit_beams, 1, 30, 5, "explicit");
  EXPECT_FALSE(explicit_beams.is_empty());
  // Copies through the base class, so the copy must keep the rings pattern and give the same beam
  // 5 as the source.
  const std::unique_ptr<BeamProvider> copy = rings.clone_box();
  expect_direction(*copy, 5, 30, 15, "copy");
}

TEST(LidarColumns, ResolveFromHscanOrReportRate) {
  struct Case {
    std::optional<std::uint64_t> hscan;
    std::optional<float> reportrate, hz;
    std::string pattern;
    // Holds either the column count or the exact error text, so one comparison covers both
    // outcomes.
    std::expected<std::uint64_t, std::string> expected;
  };
  const auto error = [](std::string text) { return std::unexpected(std::move(text)); };
  // The count is reportrate / hz, rounded: 3600 / 10 = 360, and 3604.99 / 10 falls just under the
  // half and gives 360. A rate of 1 at 10 Hz rounds to zero columns, and 3e38 / 1e-10 overflows
  // float to infinity; both are refused with the same message.
  const Case cases[] = {
      {7, std::nullopt, std::nullopt, "grid", 7},
      {std::nullopt, 3600.0f, 10.0f, "grid", 360},
      {std::nullopt, 3605.0f, 10.0f, "rings", 361},  // 360.5 rounds away from zero
      {std::nullopt, 3604.99f, 10.0f, "rings", 360},
      {4, 3600.0f, 10.0f, "grid", error("grid pattern hscan and reportrate are mutually exclusive")},
      {0, std::nullopt, std::nullopt, "rings", error("rings pattern must have hscan greater than zero")},
      {std::nullopt, -1.0f, 10.0f, "grid", error("must have a finite positive reportrate, got -1")},
      {std::nullopt, INFINITY, 10.0f, "grid", error("must have a finite positive reportrate, got inf")},
      {std::nullopt, 3600.0f, std::nullopt, "grid", error("reportrate requires hz")},
      {std::nullopt, 1.0f, 10.0f, "grid", error("reportrate / hz must produce a positive representable hscan")},
      {std::nullopt, 3e38f, 1e-10f, "grid", error("reportrate / hz must produce a positive representable hscan")},
      {std::nullopt, std::nullopt, 10.0f, "rings", error("rings pattern requires either hscan or reportrate")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_lidar_hscan(c.hscan, c.reportrate, c.hz, c.pattern), c.expected)
        << tarven_utils::text::debug(c.reportrate) << " " << c.pattern;
  }
}

// Builds a record with just the fields that the checks look at. An empty hz means that the lidar
// has no scan rate, and the remaining fields keep their defaults.
vsd::LidarSensor lidar_with(vsd::LidarPattern pattern, std::optional<float> hz = std::nullopt,
                            std::optional<float> reportrate = std::nullopt) {
  vsd::LidarSensor record;
  record.site = "eye";
  record.pattern = std::move(pattern);
  record.hz = hz;
  record.reportrate = reportrate;
  return record;
}

TEST(LidarRecords, ChecksBeforeBuilding) {
  const float dt = 0.01f;
  struct Case {
    std::string label;
    vsd::LidarSensor record;
    std::expected<void, std::string> expected;
  };
  const auto error = [](std::string text) { return std::unexpected(std::move(text)); };
  // 2^63 × 4 is 2^65, which wraps to 0 in 64-bit arithmetic. A plain product would pass the limit,
  // so this case needs the overflow itself to be caught.
  const std::size_t huge = std::size_t{1} << 63;
  // The limit is inclusive: 4096 × 4096 is exactly 16777216 and passes, while one more column
  // gives 16781312 and fails. The same holds for a scan period equal to the timestep; at 100.5 Hz
  // the period is about 0.00995 s, just short of 0.01.
  const Case cases[] = {
      {"grid", lidar_with(vsd::Grid{360, 16, {}, {}}), {}},
      {"exactly 2^24 beams", lidar_with(vsd::Grid{4096, 4096, {}, {}}), {}},
      {"one beam too many", lidar_with(vsd::Grid{4097, 4096, {}, {}}), error("has more than 16777216 beams")},
      {"beam count overflows", lidar_with(vsd::Grid{huge, 4, {}, {}}), error("has more than 16777216 beams")},
      {"rings", lidar_with(vsd::Rings{std::vector<float>(1 << 12, 0.0f), 4097, {}}),
       error("has more than 16777216 beams")},
      {"grid without columns", lidar_with(vsd::Grid{std::nullopt, 1, {}, {}}),
       error("grid pattern requires either hscan or reportrate")},
      {"explicit with reportrate", lidar_with(vsd::Explicit{{{0, 0}}}, 10.0f, 100.0f),
       error("explicit pattern does not support reportrate")},
      {"hz zero", lidar_with(vsd::Explicit{{{0, 0}}}, 0.0f), error("must have a finite positive hz, got 0")},
      {"hz NaN", lidar_with(vsd::Explicit{{{0, 0}}}, NAN), error("must have a finite positive hz, got NaN")},
      {"hz = 1 / dt", lidar_with(vsd::Explicit{{{0, 0}}}, 1.0f / dt), {}},
      {"hz above 1 / dt", lidar_with(vsd::Explicit{{{0, 0}}}, 100.5f),
       error("has scan period " + tarven_utils::text::display(1.0f / 100.5f) + " s shorter than timestep 0.01 s")},
  };
  for (const Case& c : cases) EXPECT_EQ(validate_lidar(c.record, dt), c.expected) << c.label;
}

// Sets only the rate and the beam count. Without hz the sensor casts all its beams in every step;
// with hz it spreads a scan over several steps.
RaycastSensor sensor(std::uint64_t beams, std::optional<float> hz) {
  RaycastSensor s;
  s.hz = hz;
  s.beam_count = beams;
  return s;
}

TEST(WorkPlan, TwoStaticLidarsShareSegments) {
  const RaycastSensor sensors[] = {sensor(700, std::nullopt), sensor(700, std::nullopt)};
  std::vector<std::unique_ptr<BeamProvider>> providers;
  // The plan depends on counts alone here, so the angle ranges can stay zero.
  providers.push_back(std::make_unique<GridBeamProvider>(700, 1, std::array<float, 2>{}, std::array<float, 2>{}));
  providers.push_back(std::make_unique<GridBeamProvider>(700, 1, std::array<float, 2>{}, std::array<float, 2>{}));
  // Each beam yields a three-float point, so 700 beams take 2100 output values and the second
  // lidar begins where the first ends.
  const std::pair<std::uint64_t, std::uint64_t> ranges[] = {{0, 2100}, {2100, 4200}};
  const WorkPlan plan = WorkPlan::build(sensors, providers, ranges, 0.01f);
  // A segment holds 1024 rays. The first lidar uses 700 of them, so the second is cut after 1024 −
  // 700 = 324 beams and its other 376 go into a second segment. Each group gives first beam, end
  // beam and sensor.
  EXPECT_EQ(plan.groups, (std::vector<BeamGroup>{{0, 700, 0}, {0, 324, 1}, {324, 700, 1}}));
  EXPECT_EQ(plan.segments, (std::vector<PlanSegment>{{0, 2}, {2, 3}}));
  // The second segment's writes start after the first 324 beams of the second lidar.
  EXPECT_EQ(plan.output_cursors, (std::vector<std::uint64_t>{0, 2100, 2100 + 324 * 3, 4200}));
  // Neither lidar has a rate, so nothing passes through scratch. The cursors have one entry more
  // than there are groups, the last one marking the end.
  EXPECT_EQ(plan.scratch_cursors, (std::vector<std::uint64_t>{0, 0, 0, 0}));
  EXPECT_EQ(plan.acc_marks, (std::vector<std::optional<std::uint64_t>>(4, std::nullopt)));
  EXPECT_EQ(plan.time_step, 0.01f);
  EXPECT_TRUE(WorkPlan::build({}, {}, {}, 0.01f).groups.empty());

  // One lidar alone: one group in one segment.
  const WorkPlan single = WorkPlan::build(std::span(sensors).first(1), std::span(providers).first(1),
                                          std::span(ranges).first(1), 0.01f);
  // 700 rays fit within one segment, so nothing is split.
  EXPECT_EQ(single.groups, (std::vector<BeamGroup>{{0, 700, 0}}));
  EXPECT_EQ(single.segments, (std::vector<PlanSegment>{{0, 1}}));
}

TEST(WorkPlan, RateSensorsCastTheColumnsDueInAStep) {
  // 360 columns of 16 beams at 10 scans per second and dt 0.01: 36 columns per step,
  // and one more for a step whose window spans 37 partial columns.
  RaycastSensorBatch batch;
  batch.add_sensor(sensor(360 * 16, 10.0f), std::make_unique<GridBeamProvider>(360, 16, std::array<float, 2>{0, 360},
                                                                               std::array<float, 2>{-15, 15}));
  batch.add_sensor(sensor(5, std::nullopt), std::make_unique<GridBeamProvider>(5, 1, std::array<float, 2>{},
                                                                               std::array<float, 2>{}));
  // Both sensors are added before these two calls, because the plan lays out the rays of the whole
  // batch.
  batch.recompute();
  batch.finalize_work_plan(0.01f);
  ASSERT_TRUE(batch.work_plan.has_value());
  const WorkPlan& plan = *batch.work_plan;
  // The rate sensor reserves its largest step, 37 columns × 16 beams = 592 rays. With the 5 rays
  // of the other sensor that is 597, still within one segment.
  EXPECT_EQ(plan.groups, (std::vector<BeamGroup>{{0, 592, 0}, {0, 5, 1}}));
  EXPECT_EQ(plan.segments, (std::vector<PlanSegment>{{0, 2}}));
  // The rate sensor's 592 points go to scratch, 1776 floats, and the second sensor adds none.
  EXPECT_EQ(plan.scratch_cursors, (std::vector<std::uint64_t>{0, 592 * 3, 592 * 3}));
  EXPECT_EQ(plan.acc_marks, (std::vector<std::optional<std::uint64_t>>{std::nullopt, 0, 0}));
  // The first group writes to scratch, so it does not advance the output cursor and the second
  // group's entry is still 0. The last entry is the full output: 17280 + 15 = 17295 floats.
  EXPECT_EQ(plan.output_cursors, (std::vector<std::uint64_t>{0, 0, 360 * 16 * 3 + 15}));

  const auto state = tarvensim_sensors::low::data::LidarScanState::make(batch, 0.01f);
  ASSERT_EQ(state.layouts.size(), 2u);
  EXPECT_FALSE(state.layouts[1].has_value());
  // Scratch holds a whole scan, 17280 floats, followed by room for one step's columns of the next
  // scan, 37 × 48 = 1776. The overflow lets a step finish one scan and start another without
  // overwriting the first.
  const std::uint64_t scan = 360 * 16 * 3, overflow = (36 + 1) * 16 * 3;
  EXPECT_EQ(state.layouts[0], (tarvensim_sensors::low::data::ScanLayout{0, scan, scan, scan + overflow}));
  EXPECT_EQ(state.scratch.size(), scan + overflow);
  // There is a timer for each sensor, including the one without a rate, so that sensor indices can
  // be used directly.
  EXPECT_EQ(state.elapsed, (std::vector<float>{0, 0}));
  // A full scan every step: all columns, plus the spare one.
  EXPECT_EQ(tarvensim_sensors::low::work_plan::max_columns_per_step(360, 100.0f, 0.01f), 361u);
}

TEST(LidarValues, ClearedToTheNoHitPattern) {
  RaycastSensor s = sensor(2, std::nullopt);
  // Distance and normal add 1 + 3 floats to the point's 3, so a beam takes 7 values and two beams
  // take 14 of the 16.
  s.distance = true;
  s.normal = true;
  std::vector<float> values(16, 5.0f);
  clear_lidar_sensor_values(values, s);
  std::vector<float> expected(16, 0.0f);
  // The distance comes first in each beam, at 0 and 7, and reads −1 for no hit, which a real
  // distance cannot be. Points and normals are cleared to zero.
  expected[0] = expected[7] = -1.0f;
  expected[14] = expected[15] = 5.0f;  // a partial beam is left alone
  EXPECT_EQ(values, expected);
}

}  // namespace
