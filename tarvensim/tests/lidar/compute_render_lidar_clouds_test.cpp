// The clouds of a model's lidars: how each ray's record reads as a hit or a miss, where
// misses go, when there is nothing to read, and the fixture's scan against the rays
// traced by hand.

#include "tarvensim/lidar/compute_render_lidar_clouds.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/tarvensim.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"

namespace tarvensim::lidar {
namespace compute_clouds_test {

using tarvensim_core::data::InstanceState;
using tarvensim_core::model::Model;
using tarvensim_sensors::builtin::low::raycast::BeamRay;
using tarvensim_sensors::builtin::low::raycast::ExplicitBeamProvider;
using tarvensim_sensors::builtin::low::raycast::RaycastSensor;
using tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch;
using tarvensim_sensors::low::data::SensorData;
using tarvensim_sensors::low::model::SensorModel;
using namespace tarvensim_sensors::model;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// The site of the hand-made lidar: at (1, 2, 3), turned a quarter about +Z.
const Eigen::Vector3f kSitePosition(1, 2, 3);
const Eigen::Quaternionf kSiteRotation(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
constexpr float kCutoff = 4.0f;

RaycastSensor config(bool distance, bool point, bool normal, std::uint64_t rays, float miss_value = -1.0f) {
  RaycastSensor sensor;
  sensor.beam_count = rays;
  sensor.cutoff = kCutoff;
  sensor.miss_value = miss_value;
  sensor.distance = distance;
  sensor.point = point;
  sensor.normal = normal;
  return sensor;
}

/// A model with one lidar of `sensor`'s configuration on a world site, its rays along
/// +X from the site origin (ray i from (0, i, 0)), and with the given modules only.
Model lidar_model(const RaycastSensor& sensor, bool with_sites = true) {
  Model model;
  std::vector<BeamRay> rays;
  for (std::uint64_t i = 0; i < sensor.beam_count; ++i)
    rays.push_back({Eigen::Vector3f(0, static_cast<float>(i), 0), Eigen::Vector3f::UnitX()});
  auto batch = std::make_unique<RaycastSensorBatch>();
  batch->add_sensor(sensor, std::make_unique<ExplicitBeamProvider>(std::move(rays)));
  SensorModel sensors;
  sensors.add_batch(std::move(batch));
  sensors.layout_values();
  model.add_module(std::move(sensors));
  ApparentSensorModel apparent;
  apparent.sensors = {ApparentSensor{{SensedObjectKind::Site, 0}, "lidar", 0, 0, SensorKind::Lidar}};
  model.add_module(std::move(apparent));
  if (with_sites) {
    velkora_scene_descriptor::multibody::site::Site site;
    site.position = kSitePosition;
    site.orientation = kSiteRotation;
    tarvensim_sites::model::SiteModel sites;
    sites.sites = {tarvensim_sites::model::Site::make(std::nullopt, site)};
    model.add_module(std::move(sites));
  }
  return model;
}

InstanceState world_of(std::vector<float> values) {
  InstanceState world;
  world.insert(SensorData(std::move(values)));
  return world;
}

/// Where ray i of the hand-made lidar ends: site · ((0, i, 0) + cut-off · +X).
Eigen::Vector3f beam_end(int i) { return kSiteRotation * Eigen::Vector3f(kCutoff, static_cast<float>(i), 0) + kSitePosition; }

struct RecordCase {
  const char* name;
  bool distance;
  bool normal;
  float miss_value;
  std::vector<float> record;
  LidarPoint expected;
};

class OneRay : public testing::TestWithParam<RecordCase> {};

TEST_P(OneRay, ReadsAsItsPoint) {
  const RecordCase& c = GetParam();
  const Model model = lidar_model(config(c.distance, true, c.normal, 1, c.miss_value));
  const InstanceState world = world_of(c.record);
  const auto clouds = compute_render_lidar_clouds(model.store(), &world);
  ASSERT_EQ(clouds.size(), 1u);
  ASSERT_EQ(clouds[0].points.size(), 1u);
  const LidarPoint& point = clouds[0].points[0];
  EXPECT_EQ(point.hit, c.expected.hit);
  EXPECT_LT((point.position - c.expected.position).norm(), 1e-5f) << point.position.transpose();
  EXPECT_FLOAT_EQ(point.distance, c.expected.distance);
}

// A miss lies at the end of the beam: the site turns +X onto +Y, so (4, 0, 0) goes to
// (1, 2, 3) + (0, 4, 0). The no-hit value 3 is matched within 1.1920929e-7: 3.0000002 is
// one float step (2.4e-7) above it.
INSTANTIATE_TEST_SUITE_P(
    Records, OneRay,
    testing::Values(
        RecordCase{"ADistanceIsAHitAtItsPoint", true, true, -1, {2.5f, 7, 8, 9, 0, 0, 1}, {{7, 8, 9}, 2.5f, true}},
        RecordCase{"TheNoHitValueIsAMissAtAFinitePoint", true, true, 3, {3, 7, 8, 9, 0, 0, 1}, {beam_end(0), kCutoff, false}},
        RecordCase{"OneStepAboveTheNoHitValueIsAHit", true, false, 3, {3.0000002f, 7, 8, 9}, {{7, 8, 9}, 3.0000002f, true}},
        RecordCase{"ANegativeDistanceIsAMiss", true, false, -1, {-0.5f, 7, 8, 9}, {beam_end(0), kCutoff, false}},
        RecordCase{"MinusZeroIsAHit", true, false, -1, {-0.0f, 7, 8, 9}, {{7, 8, 9}, 0.0f, true}},
        RecordCase{"AnInfiniteDistanceIsAMiss", true, false, -1, {kInf, 7, 8, 9}, {beam_end(0), kCutoff, false}},
        RecordCase{"ANaNDistanceIsAMiss", true, false, -1, {kNaN, 7, 8, 9}, {beam_end(0), kCutoff, false}},
        RecordCase{"WithoutDistancesAPointIsAHitAtItsDistanceFromTheSite", false, false, -1, {1, 2, 7}, {{1, 2, 7}, 4.0f, true}},
        RecordCase{"WithoutDistancesTheOriginIsAMiss", false, true, -1, {0, 0, 0, 0, 0, 1}, {beam_end(0), kCutoff, false}},
        RecordCase{"WithoutDistancesANaNCoordinateIsAMiss", false, false, -1, {1, kNaN, 7}, {beam_end(0), kCutoff, false}},
        RecordCase{"WithoutDistancesAnInfiniteCoordinateIsAMiss", false, false, -1, {1, 2, -kInf}, {beam_end(0), kCutoff, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComputeRenderLidarClouds, ReadsOneRecordPerRayInRayOrderAndDescribesTheCloud) {
  // distance, point, normal: 7 values a ray; ray 1 misses and ends at site · (4, 1, 0).
  const Model model = lidar_model(config(true, true, true, 3));
  const InstanceState world = world_of({1, 1, 1, 1, 0, 0, 1, -1, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 0, 0, 1});
  const auto clouds = compute_render_lidar_clouds(model.store(), &world);
  ASSERT_EQ(clouds.size(), 1u);
  const LidarCloud& cloud = clouds[0];
  const LidarPoint expected[] = {{{1, 1, 1}, 1, true}, {beam_end(1), kCutoff, false}, {{3, 3, 3}, 3, true}};
  ASSERT_EQ(cloud.points.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cloud.points[i].hit, expected[i].hit) << i;
    EXPECT_LT((cloud.points[i].position - expected[i].position).norm(), 1e-5f) << i;
    EXPECT_EQ(cloud.points[i].distance, expected[i].distance) << i;
  }
  EXPECT_FALSE(cloud.link);
  EXPECT_EQ(cloud.sensor_index, 0u);
  EXPECT_TRUE(cloud.rotation.coeffs().isApprox(Eigen::Quaternionf::Identity().coeffs()));
  EXPECT_EQ(cloud.translation, Eigen::Vector3f::Zero());
  EXPECT_EQ(cloud.max_distance, kCutoff);
}

TEST(ComputeRenderLidarClouds, ALidarThatReportsNoPointsHasNoCloud) {
  const Model model = lidar_model(config(true, false, true, 2));
  const InstanceState world = world_of(std::vector<float>(8, 1.0f));
  EXPECT_TRUE(compute_render_lidar_clouds(model.store(), &world).empty());
}

TEST(ComputeRenderLidarClouds, IsEmptyWithoutSensorModelRaycastBatchWorldOrSensorValues) {
  const InstanceState values = world_of({1, 1, 1});
  const InstanceState no_values;
  const Model lidar = lidar_model(config(false, true, false, 1));
  Model no_raycast;
  no_raycast.add_module(SensorModel{});
  EXPECT_TRUE(compute_render_lidar_clouds(Model{}.store(), &values).empty());
  EXPECT_TRUE(compute_render_lidar_clouds(no_raycast.store(), &values).empty());
  EXPECT_TRUE(compute_render_lidar_clouds(lidar.store(), nullptr).empty());
  EXPECT_TRUE(compute_render_lidar_clouds(lidar.store(), &no_values).empty());
}

TEST(ComputeRenderLidarClouds, SensorTablesThatDisagreeFault) {
  const Model no_sites = lidar_model(config(false, true, false, 1), false);
  const InstanceState world = world_of({1, 1, 1});
  try {
    compute_render_lidar_clouds(no_sites.store(), &world);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "Type not found: \"tarvensim_sites::model::SiteModel\"");
  }
  const Model two_rays = lidar_model(config(false, true, false, 2));
  try {
    compute_render_lidar_clouds(two_rays.store(), &world);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "sensor values [0, 6) beyond 3 values");
  }
}

// ---- the fixture: a lidar 3 m above a floor, over a 1 m crate ------------------------

std::filesystem::path testdata(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / name;
}

/// The scanner looks down from (0, 0, 3): its frame is turned half about +X, so
/// (x, y, z) ↦ (x, −y, −z). Each ray s + t·d meets the crate's top z = 1 at t = 2 / −d_z,
/// a hit when |x|, |y| ≤ 0.5 there, else the floor z = 0 at t = 3 / −d_z, a hit within
/// the cut-off 5, else it misses and ends at s + 5·d.
TEST(ComputeRenderLidarClouds, TheFixtureScanMatchesItsRaysTracedToTheCrateAndTheFloor) {
  auto model = tarvensim::loader::SceneLoaderFromFile{testdata("tarvenapp/lidar_scan.json")}.try_load();
  ASSERT_TRUE(model) << model.error().message();
  tarvensim::TarvenSim sim;
  sim.set_model(std::move(*model));
  sim.alloc_instance();
  // One step however slowly the machine runs it.
  sim.instances.instances[0].frame_budget = tarvensim::Duration{3600, 0};
  sim.forward_kinematics();
  ASSERT_TRUE(sim.step());
  const auto clouds = compute_render_lidar_clouds(sim.model->store(), &sim.instances.instances[0].state);
  ASSERT_EQ(clouds.size(), 1u);
  EXPECT_EQ(clouds[0].max_distance, 5.0f);
  const auto& points = clouds[0].points;
  ASSERT_EQ(points.size(), 12u * 9u);

  const Eigen::Vector3f site(0, 0, 3);
  int on_crate = 0, on_floor = 0, missed = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Column i / 9 over azimuths −50 … 50, row i % 9 over elevations −40 … 40.
    const float az = -50.0f + 100.0f / 11.0f * static_cast<float>(i / 9);
    const float el = -40.0f + 10.0f * static_cast<float>(i % 9);
    const Eigen::Vector3f local = tarvensim_sensors::builtin::low::raycast::beam_direction(az, el);
    const Eigen::Vector3f d(local.x(), -local.y(), -local.z());
    const float t_top = 2.0f / -d.z(), t_floor = 3.0f / -d.z();
    const Eigen::Vector3f top = site + t_top * d;
    LidarPoint expected;
    if (std::abs(top.x()) <= 0.5f && std::abs(top.y()) <= 0.5f) {
      expected = {top, t_top, true};
      ++on_crate;
    } else if (t_floor <= 5.0f) {
      expected = {site + t_floor * d, t_floor, true};
      ++on_floor;
    } else {
      expected = {site + 5.0f * d, 5.0f, false};
      ++missed;
    }
    EXPECT_EQ(points[i].hit, expected.hit) << "ray " << i;
    EXPECT_LT((points[i].position - expected.position).norm(), 1e-4f) << "ray " << i << ": " << points[i].position.transpose();
    EXPECT_NEAR(points[i].distance, expected.distance, 1e-4f) << "ray " << i;
  }
  EXPECT_GT(on_crate, 0);
  EXPECT_GT(on_floor, 0);
  EXPECT_GT(missed, 0);
  EXPECT_EQ(lidar_visual_overrides(sim.model->store()), (LidarVisualOverrides{4.0f, 6.0f}));
}

TEST(LidarVisualOverrides, AreAbsentWithoutTheScenesVisualSettings) {
  EXPECT_EQ(lidar_visual_overrides(Model{}.store()), LidarVisualOverrides{});
}

}  // namespace compute_clouds_test
}  // namespace tarvensim::lidar
