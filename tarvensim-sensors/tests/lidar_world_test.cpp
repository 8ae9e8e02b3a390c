// Lidars in compiled worlds: beam patterns against known geometry, mounts, scan
// schedules, the parallel cast against one-by-one casts, and the builder's part.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sensor_world.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_stage.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_raycast/raycast_low/raycast_context.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"
#include "tarvensim_sensors/low/data/lidar_scan_state.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/low/stages/raycast_stage.hpp"
#include "tarvensim_sensors/low/stages/sensor_stages.hpp"

namespace {

using namespace sensor_world;
using tarvensim_sensors::builtin::low::raycast::beam_direction;
using tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch;
using tarvensim_sensors::low::model::SensorModel;
namespace s = vsd::sensor;

constexpr float kDt = 0.01f;

/// Turns the sensor frame so that its +y (positive elevation) is world +z and its +z
/// (azimuth 0) is world −y; azimuth 90 then looks along world +x.
Eigen::Quaternionf level() { return Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX())); }
// Half a turn about x sends the sensor's +z to world −z and its +y to world −y, while +x stays.
// Azimuth 0 then looks straight down.
Eigen::Quaternionf downward() { return Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float>, Eigen::Vector3f::UnitX())); }

/// A floor plane at z = 0 and four walls with inner faces at x = ±2 and y = ±3.
vsd::World room() {
  vsd::World world;
  // The inner faces follow from centre minus half extent: 2.1 − 0.1 = 2 and 3.1 − 0.1 = 3. The
  // walls reach up to 1.5 + 3 = 4.5 m and there is no ceiling, so a steep enough upward beam
  // misses.
  world.hierarchy.geoms = {geometry(ShapeType::Plane, {10, 10, 0.1f}),
                           geometry(ShapeType::Box, {0.1f, 4, 3}, {2.1f, 0, 1.5f}),
                           geometry(ShapeType::Box, {0.1f, 4, 3}, {-2.1f, 0, 1.5f}),
                           geometry(ShapeType::Box, {4, 0.1f, 3}, {0, 3.1f, 1.5f}),
                           geometry(ShapeType::Box, {4, 0.1f, 3}, {0, -3.1f, 1.5f})};
  world.simulate_option.timestep = kDt;
  return world;
}

// Without hz the lidar takes a full snapshot every step, and by default it ignores the geometry of
// the body it is mounted on.
s::LidarSensor lidar(std::string name, std::string site, s::LidarPattern pattern,
                     std::optional<float> hz = std::nullopt, s::LidarExclude exclude = s::LidarExclude::ParentBody) {
  s::LidarSensor record;
  record.name = std::move(name);
  record.site = std::move(site);
  record.pattern = std::move(pattern);
  record.hz = hz;
  record.exclude = exclude;
  return record;
}

// Assumes three floats per beam, which holds for lidars that report points alone. With distance or
// normal switched on, the stride would be wrong.
Eigen::Vector3f point(const std::vector<float>& values, std::size_t beam) {
  return {values.at(3 * beam), values.at(3 * beam + 1), values.at(3 * beam + 2)};
}

TEST(LidarWorld, RingInsideABoxRoomHitsTheWallsAndTheFloor) {
  vsd::World world = room();
  world.hierarchy.sites = {site("eye", SiteShape::Sphere, {0.01f, 0, 0}, {0, 0, 1}, level())};
  // Four columns over a full circle leave out the end, giving azimuths 0, 90, 180 and 270. With
  // two elevations that makes 8 beams and 24 floats.
  world.sensors.lidar = {lidar("ring", "eye", s::Rings{{0, -30}, 4, {0, 360}})};
  Sim sim(world);
  sim.step();
  const auto values = sim.values("ring");
  ASSERT_EQ(values.size(), 24u);
  const float reach = std::sqrt(3.0f);  // 1 / tan 30°: where the lowered beams meet the floor
  // Beams run column by column, so each level beam is followed by its lowered one. Azimuth 0 faces
  // −y, then come +x, +y and −x. The lowered beams start 1 m up and land about 1.73 m out, before
  // they could meet a wall at 2 m or 3 m.
  const Eigen::Vector3f expected[] = {{0, -3, 1}, {0, -reach, 0}, {2, 0, 1},     {reach, 0, 0},
                                      {0, 3, 1},  {0, reach, 0},  {-2, 0, 1},    {-reach, 0, 0}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_LT((point(values, i) - expected[i]).norm(), 1e-4f) << "beam " << i << ": " << point(values, i).transpose();
  }
}

TEST(LidarWorld, GridOverTheGroundAndBeyondItsCutoff) {
  vsd::World world = room();
  const Eigen::Vector3f origin(0.5f, -0.5f, 2.0f);
  world.hierarchy.sites = {site("down", SiteShape::Sphere, {0.01f, 0, 0}, origin, downward())};
  world.sensors.lidar = {lidar("grid", "down", s::Grid{3, 3, {-30, 30}, {-20, 20}}),
                         lidar("short", "down", s::Grid{3, 3, {-30, 30}, {-20, 20}})};
  world.sensors.lidar[1].cutoff = 1.0f;
  Sim sim(world);
  sim.step(2);
  const auto grid = sim.values("grid");
  ASSERT_EQ(grid.size(), 27u);
  const Eigen::Matrix3f r = downward().toRotationMatrix();
  for (std::size_t i = 0; i < 9; ++i) {
    // Three columns of three rows: i / 3 picks the azimuth and i % 3 the elevation. Beam 5, for
    // instance, is column 1, row 2: azimuth 0, elevation 20.
    const float az = -30.0f + 30.0f * static_cast<float>(i / 3), el = -20.0f + 20.0f * static_cast<float>(i % 3);
    const Eigen::Vector3f d = r * beam_direction(az, el);
    // The ray meets z = 0 after origin.z / −d.z metres, which needs a downward d. The widest beams
    // reach x = 0.5 + 2 tan 30° ≈ 1.65, still inside the wall at 2, so the floor is the only
    // surface to consider.
    const Eigen::Vector3f hit = origin + d * (origin.z() / -d.z());
    EXPECT_LT((point(grid, i) - hit).norm(), 1e-4f) << "beam " << i << ": " << point(grid, i).transpose();
  }
  // Nothing within 1 m below a sensor 2 m up: every point reads (0, 0, 0).
  EXPECT_EQ(sim.values("short"), std::vector<float>(27, 0.0f));
}

/// A free body "probe" falling from z = 1 in the room, with site "eye" at its origin
/// and a plate 0.48 m in front of it along +x (its own geometry).
vsd::World probe_room() {
  vsd::World world = room();
  Link probe;
  probe.name = "probe";
  probe.local_translation = Eigen::Vector3f(0, 0, 1);
  // The near face is at 0.5 − 0.02 = 0.48. It stands between the sensor and the +x wall, so
  // whether the plate is excluded decides what the beam at azimuth 90 reports.
  probe.geoms = {geometry(ShapeType::Box, {0.02f, 0.2f, 0.2f}, {0.5f, 0, 0})};
  probe.sites = {site("eye", SiteShape::Sphere, {0.01f, 0, 0}, {0, 0, 0}, level())};
  world.hierarchy.bodies = {body(std::move(probe), true)};
  return world;
}

TEST(LidarWorld, SnapshotsFollowTheMountEveryStepAndSkipItsOwnGeometry) {
  vsd::World world = probe_room();
  // Both lidars share site and pattern and differ only in exclusion: "mounted" looks through the
  // plate to the wall, while "seeing" stops at it.
  world.sensors.lidar = {lidar("mounted", "eye", s::Rings{{0}, 4, {0, 360}}),
                         lidar("seeing", "eye", s::Rings{{0}, 4, {0, 360}}, std::nullopt, s::LidarExclude::None_)};
  Sim sim(world);
  for (int k = 0; k < 10; ++k) {
    // The beams leave from the pose the step starts from (the free joint's z).
    const float z = sim.state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos.at(2);
    sim.step();
    const auto mounted = sim.values("mounted"), seeing = sim.values("seeing");
    const Eigen::Vector3f walls[] = {{0, -3, z}, {2, 0, z}, {0, 3, z}, {-2, 0, z}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_LT((point(mounted, i) - walls[i]).norm(), 1e-4f) << "step " << k << " beam " << i;
      // Beam 1 is azimuth 90, the one that faces the plate along +x; the other three see the same
      // walls for both lidars.
      const Eigen::Vector3f own = i == 1 ? Eigen::Vector3f(0.48f, 0, z) : walls[i];
      EXPECT_LT((point(seeing, i) - own).norm(), 1e-4f) << "step " << k << " beam " << i;
    }
  }
  // Free fall over 0.1 s is about 0.05 m. Without this check, a probe that never moved would pass
  // the loop and prove nothing about following the mount.
  EXPECT_LT(sim.state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos.at(2), 0.99f);  // it fell
}

TEST(LidarWorld, ScansArePublishedWhenTheirPeriodEnds) {
  struct Case {
    float hz;
    std::vector<int> publications;  // the steps (from 1) that publish a scan
  };
  // At 10 Hz a period is 0.1 s, or ten steps; at 100 Hz it is one step, so each step publishes. At
  // 40 Hz the periods end after 2.5, 5, 7.5 and 10 steps, and each scan appears in the step that
  // reaches its end: 3, 5, 8, 10.
  const Case cases[] = {
      {10.0f, {10, 20}},
      {100.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      // 1 / 40 s is two and a half steps: the step that ends a period also casts the
      // first columns of the next scan.
      {40.0f, {3, 5, 8, 10, 13, 15, 18, 20}},
  };
  for (const Case& c : cases) {
    vsd::World world = probe_room();
    world.sensors.lidar = {lidar("spin", "eye", s::Rings{{0, 10}, 8, {0, 360}}, c.hz)};
    Sim sim(world);
    std::vector<float> last = sim.values("spin");
    EXPECT_EQ(last, std::vector<float>(48, 0.0f)) << c.hz;  // no scan yet: the no-hit pattern
    for (int step = 1; step <= 21; ++step) {
      sim.step();
      const auto now = sim.values("spin");
      const bool published = std::ranges::find(c.publications, step) != c.publications.end();
      if (!published) {
        // Between publications the output must hold the last complete scan, so columns already
        // cast for the next one must not show.
        EXPECT_EQ(now, last) << "hz " << c.hz << " step " << step;
        continue;
      }
      // This relies on the falling probe: its height changes from scan to scan, so a new scan
      // cannot equal the old one. In a still scene the check would fail even for correct scans.
      EXPECT_NE(now, last) << "hz " << c.hz << " step " << step;
      // Every beam of a published scan was cast: each lies on a wall.
      for (std::size_t i = 0; i < 16; ++i) {
        const Eigen::Vector3f p = point(now, i);
        // The larger of |x| / 2 and |y| / 3 is 1 exactly on a wall's inner face. A beam that was
        // never cast would read (0, 0, 0) and give 0.
        EXPECT_NEAR(std::max(std::abs(p.x()) / 2.0f, std::abs(p.y()) / 3.0f), 1.0f, 1e-4f)
            << "hz " << c.hz << " step " << step << " beam " << i << ": " << p.transpose();
      }
      last = now;
    }
  }
}

TEST(LidarWorld, ASpreadScanOfAStillSceneEqualsASnapshot) {
  // 720 columns of 16 beams at 40 scans per second: 289 columns a step, so each
  // step's rays span several segments, and the steps that end a period also cast
  // the first 144 columns of the next scan into the overflow area.
  vsd::World world = room();
  // The sphere makes neighbouring columns differ in shape and depth, so a column stored in the
  // wrong place would show in the comparison.
  world.hierarchy.geoms.push_back(geometry(ShapeType::Sphere, {0.4f, 0, 0}, {1, 1.5f, 1}));
  world.hierarchy.sites = {site("eye", SiteShape::Sphere, {0.01f, 0, 0}, {0.3f, -0.2f, 1}, level())};
  std::vector<float> elevations;
  for (int i = 0; i < 16; ++i) elevations.push_back(-20.0f + 2.5f * static_cast<float>(i));
  const s::Rings pattern{elevations, 720, {0, 360}};
  // The same pattern on the same site, once spread at 40 Hz and once as a snapshot. Nothing in the
  // room moves, so both must report the same points whenever a scan is published.
  world.sensors.lidar = {lidar("spin", "eye", pattern, 40.0f), lidar("snap", "eye", pattern)};
  Sim sim(world);
  const auto& plan = *sim.model.store().get<SensorModel>().batches.get<RaycastSensorBatch>()->work_plan;
  // The rate lidar alone has more rays than a segment holds, so its first group fills one
  // completely with 1024 rays.
  EXPECT_EQ(plan.groups.front(), (tarvensim_sensors::low::work_plan::BeamGroup{0, 1024, 0}));
  // The first term is 289 columns × 16 for the rate lidar, the second 720 × 16 for the snapshot.
  // Together 16144 / 1024 ≈ 15.8, rounded up to 16.
  EXPECT_EQ(plan.segments.size(), 16u);  // 4624 + 11520 rays
  int step = 0;
  // Covers periods that end in the middle of a step (3 and 8) and on a step boundary (5 and 10).
  // After a mid-step end, the early columns of the next scan must come back from the overflow
  // area.
  for (const int publication : {3, 5, 8, 10}) {
    while (step < publication) {
      sim.step();
      ++step;
    }
    // Compared exactly: a ray must give the same floats whichever segment or step it is cast in.
    EXPECT_EQ(sim.values("spin"), sim.values("snap")) << "step " << step;
  }
}

TEST(LidarWorld, TenScansPerSecondRestartAtZero) {
  vsd::World world = probe_room();
  world.sensors.lidar = {lidar("spin", "eye", s::Rings{{0}, 360, {0, 360}}, 10.0f)};
  Sim sim(world);
  sim.step(9);
  const auto& scans = sim.state.get<tarvensim_sensors::low::data::LidarScanState>();
  // Nine steps of 0.01 s leave the timer just short of the 0.1 s period. The tolerance covers
  // rounding from repeated float addition.
  EXPECT_NEAR(scans.elapsed.at(0), 0.09f, 1e-6f);
  sim.step();
  // The tenth step ends the period, so the timer must drop to about zero and not stay near 0.1.
  // Otherwise the rounded sum could delay the scan or shift the next one.
  EXPECT_LE(sim.state.get<tarvensim_sensors::low::data::LidarScanState>().elapsed.at(0), 1e-6f);
  const auto scan = sim.values("spin");
  // 36 columns are due per step, so ten steps must fill all 360. A column lost at a step boundary
  // would read zero and fail here.
  for (std::size_t i = 0; i < 360; ++i) {
    const Eigen::Vector3f p = point(scan, i);
    ASSERT_NEAR(std::max(std::abs(p.x()) / 2.0f, std::abs(p.y()) / 3.0f), 1.0f, 1e-4f) << "beam " << i;
  }
}

TEST(LidarWorld, ATimeStepChangeStopsSpreadingLidarsOnly) {
  // Runs once with a scan rate and once without. Only the spreading lidar depends on the timestep
  // given at build time, as its columns per step and scratch size come from it.
  for (const std::optional<float> hz : {std::optional<float>(10.0f), std::optional<float>()}) {
    vsd::World world = probe_room();
    world.sensors.lidar = {lidar("spin", "eye", s::Rings{{0}, 8, {0, 360}}, hz)};
    Sim sim(world);
    // Ten steps complete the first 10 Hz scan, so the readings kept here are real hits and not the
    // initial zeros.
    sim.step(10);
    const auto before = sim.values("spin");
    sim.model.store_mut().try_get_mut<tarvensim_core::model::options::Options>()->timestep = 0.02f;
    if (!hz) {
      sim.step();
      // A snapshot lidar carries on, and the falling probe makes its next reading differ.
      EXPECT_NE(sim.values("spin"), before);
      continue;
    }
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too. If no
    // fault comes, ADD_FAILURE reports it.
    try {
      sim.step();
      ADD_FAILURE() << "the step ran";
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_EQ(fault.message(),
                "model timestep cannot change after building a model with an in-frame-spreading lidar (built with "
                "0.01, current 0.02)");
    }
    // The refused step must leave the last published scan untouched.
    EXPECT_EQ(sim.values("spin"), before);
  }
}

TEST(LidarWorld, ParallelSegmentsMatchOneByOneCasts) {
  vsd::World world = room();
  world.hierarchy.geoms.push_back(geometry(ShapeType::Sphere, {0.3f, 0, 0}, {1, 1, 1}));
  world.hierarchy.geoms.push_back(geometry(ShapeType::Box, {0.2f, 0.3f, 0.4f}, {-1, -1, 0.5f}));
  world.hierarchy.geoms.push_back(geometry(ShapeType::Capsule, {0.1f, 0.5f, 0}, {0.5f, -2, 1}));
  // An extra turn about a skew axis keeps the beams from lining up with the walls, so an error in
  // the mount's rotation would show in the points.
  const Eigen::Quaternionf turn = level() * Eigen::Quaternionf(Eigen::AngleAxisf(0.3f, Eigen::Vector3f(1, 2, 3).normalized()));
  world.hierarchy.sites = {site("center", SiteShape::Sphere, {0.01f, 0, 0}, {0.2f, 0.1f, 1.2f}, turn)};
  // 2500 + 700 rays: four segments, split over the pool's workers.
  world.sensors.lidar = {lidar("wide", "center", s::Grid{100, 25, {-180, 180}, {-60, 60}}),
                         lidar("rings", "center", s::Rings{{-45, -10, 0, 10, 45, 80, 89}, 100, {-90, 90}})};
  world.sensors.lidar[1].cutoff = 2.5f;
  Sim sim(world);
  sim.model.store_mut().try_get_mut<tarvensim_broadphase::impls::model::BroadPhaseModel>()->report_flags.workspace = true;
  sim.step();
  const auto& plan = *sim.model.store().get<SensorModel>().batches.get<RaycastSensorBatch>()->work_plan;
  // The rays come to 3200, and 3200 / 1024 = 3.125, so three segments are full and the fourth
  // holds the remaining 128.
  EXPECT_EQ(plan.segments.size(), 4u);

  const auto& site_model = sim.model.store().get<tarvensim_sites::model::SiteModel>();
  const auto& eye = site_model.sites.at(site_model.name_to_index.at("center"));
  const auto& batch = *sim.model.store().get<SensorModel>().batches.get<RaycastSensorBatch>();
  int hits = 0;
  for (std::size_t l = 0; l < 2; ++l) {
    const auto values = sim.values(l == 0 ? "wide" : "rings");
    const auto& provider = *batch.providers[l];
    for (std::uint64_t k = 0; k < provider.len(); ++k) {
      // The site belongs to the world, so its local rotation takes beams straight to world axes.
      // The direction is normalized so that the hit distance below is in metres along the ray.
      const Eigen::Vector3f d = (eye.local_rotation * provider.beam(k).direction).normalized();
      // Casts each beam on its own, with the lidar's cutoff as the range limit, to serve as a
      // reference. The result has two layers: the outer one says whether the cast ran, the inner
      // one whether it hit something.
      const auto hit = tarvensim_raycast::raycast_low::raycast_closest(
          sim.model, sim.state, {{eye.descriptor.position, d}, batch.sensors[l].cutoff, false});
      ASSERT_TRUE(hit.has_value());
      // A miss is expected as the zero point, the same pattern that the lidar writes for a beam
      // without a hit.
      const Eigen::Vector3f expected =
          *hit ? Eigen::Vector3f(eye.descriptor.position + d * (*hit)->distance) : Eigen::Vector3f::Zero();
      hits += hit->has_value();
      ASSERT_LT((point(values, k) - expected).norm(), 1e-4f) << "lidar " << l << " beam " << k;
    }
  }
  // The room has no ceiling and the rings are short: both hits and misses occur.
  EXPECT_GT(hits, 1000);
  // 3200 is the total number of beams, so staying below it means that at least one missed and the
  // no-hit path was compared too.
  EXPECT_LT(hits, 3200);
}

TEST(LidarWorld, BuilderAddsTheRaycastBatchLastWithItsStage) {
  vsd::World world = probe_room();
  // A hinged arm below the probe: its sphere is collider 6.
  Link arm = pendulum_link("arm", {joint(JointType::Revolute, {0, 1, 0}, "elbow")});
  arm.local_translation = Eigen::Vector3f(0, 0, -0.3f);
  arm.geoms = {geometry(ShapeType::Sphere, {0.05f, 0, 0})};
  // The arm hangs under the probe as a child link, so it belongs to the probe's subtree but not to
  // the probe's own body. That is what tells ParentBody and ParentSubtree apart.
  world.hierarchy.bodies[0].link.children = {std::move(arm)};
  world.hierarchy.sites = {site("corner", SiteShape::Sphere, {0.01f, 0, 0}, {1, 1, 1})};
  world.sensors.lidar = {lidar("body", "eye", s::Explicit{{{0, 0}, {90, 0}}}),
                         lidar("tree", "eye", s::Explicit{{{0, 0}}}, std::nullopt, s::LidarExclude::ParentSubtree),
                         lidar("none", "eye", s::Explicit{{{0, 0}}}, std::nullopt, s::LidarExclude::None_),
                         lidar("world", "corner", s::Explicit{{{0, 0}}}, std::nullopt, s::LidarExclude::ParentSubtree)};
  Sim sim(world);
  const SensorModel& sensors = sim.model.store().get<SensorModel>();
  ASSERT_EQ(sensors.batches.batches.size(), 7u);
  const auto* batch = sensors.batches.get<RaycastSensorBatch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(sensors.batches.index_by_type.at(batch->type_id()), 6u);
  // The six batches before the raycast one hold no sensors here, so every offset is 0, including
  // that of the raycast batch.
  EXPECT_EQ(sensors.batch_value_offsets, (std::vector<std::uint64_t>{0, 0, 0, 0, 0, 0, 0}));
  // Two beams for "body" and one for each of the other three lidars: 5 × 3 floats = 15.
  EXPECT_EQ(sensors.num_values, 15u);
  // The probe's plate is collider 5, after the floor and the four walls; the subtree
  // adds the arm's sphere.
  EXPECT_EQ(batch->sensors[0].excluded, (std::vector<std::uint64_t>{5}));
  EXPECT_EQ(batch->sensors[1].excluded, (std::vector<std::uint64_t>{5, 6}));
  EXPECT_TRUE(batch->sensors[2].excluded.empty());
  // "world" asks for its parent's subtree, but its site is attached to the world itself. The
  // exclusion list stays empty; otherwise the lidar would see nothing at all.
  EXPECT_TRUE(batch->sensors[3].excluded.empty());
  // Every lidar gets its own frame, even on a site that sits on its link's origin.
  EXPECT_EQ(sensors.frames.size(), 4u);
  EXPECT_EQ(batch->sensors[3].frame, 3u);
  const auto& apparent = sim.model.store().get<tarvensim_sensors::model::ApparentSensorModel>();
  ASSERT_EQ(apparent.sensors.size(), 4u);
  EXPECT_EQ(apparent.sensors[3].kind, tarvensim_sensors::model::SensorKind::Lidar);
  EXPECT_EQ(apparent.sensors[3].object.kind, tarvensim_sensors::model::SensedObjectKind::Site);
  EXPECT_EQ(apparent.sensors[3].batch, 6u);
  EXPECT_EQ(apparent.sensors[3].index, 3u);

  const auto& pipelines = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>();
  std::vector<std::string_view> deps{tarven_utils::type_name<tarvensim_broadphase::impls::stage::BroadPhase>(),
                                     tarven_utils::type_name<tarvensim_sensors::low::stages::UpdateKinematicsSensorStage>()};
  // The expected names are sorted so that they can be compared as a list, without depending on the
  // order in which the stage declares its dependencies.
  std::ranges::sort(deps);
  EXPECT_EQ(stage_deps<tarvensim_sensors::low::stages::UpdateRaycastSensorStage>(pipelines.step_graph), deps);
  // The stage is absent from the forward kinematics graph, so running that graph alone does not
  // refresh the lidars; a full step does.
  EXPECT_EQ(stage_deps<tarvensim_sensors::low::stages::UpdateRaycastSensorStage>(pipelines.forward_kinematics_graph),
            std::nullopt);
}

TEST(LidarWorld, CompileErrors) {
  struct Case {
    std::string label;
    s::LidarSensor record;
    std::string message;
  };
  s::LidarSensor unnamed = lidar("", "eye", s::Grid{std::nullopt, 1, {}, {}});
  // The helper always sets a name, so it is removed here to reach the "<unnamed>" wording.
  unnamed.name.reset();
  s::LidarSensor reportrate = lidar("front", "eye", s::Explicit{{{0, 0}}});
  reportrate.reportrate = 10.0f;
  // Two kinds of message appear: failed record checks carry the lidar's name and index, while site
  // and pattern errors stand alone. For "big", 2^20 × 17 = 17825792 beams exceeds 16777216.
  const Case cases[] = {
      {"unnamed", unnamed, "Invalid sensor configuration: lidar \"<unnamed>\" at index 1 grid pattern requires either hscan or reportrate"},
      {"explicit with reportrate", reportrate,
       "Invalid sensor configuration: lidar \"front\" at index 1 explicit pattern does not support reportrate"},
      {"rate too high", lidar("fast", "eye", s::Explicit{{{0, 0}}}, 200.0f),
       "Invalid sensor configuration: lidar \"fast\" at index 1 has scan period 0.005 s shorter than timestep 0.01 s"},
      {"negative rate", lidar("back", "eye", s::Explicit{{{0, 0}}}, -5.0f),
       "Invalid sensor configuration: lidar \"back\" at index 1 must have a finite positive hz, got -5"},
      {"too many beams", lidar("big", "eye", s::Grid{std::size_t{1} << 20, 17, {}, {}}),
       "Invalid sensor configuration: lidar \"big\" at index 1 has more than 16777216 beams"},
      {"unknown site", lidar("x", "nowhere", s::Explicit{{{0, 0}}}), "invalid lidar site name: nowhere"},
      {"no rows", lidar("x", "eye", s::Grid{4, 0, {}, {}}), "lidar grid vscan must be greater than zero"},
      {"no rings", lidar("x", "eye", s::Rings{{}, 4, {}}), "lidar rings elevations must be non-empty"},
      {"no beams", lidar("x", "eye", s::Explicit{}), "lidar explicit beams must be non-empty"},
      {"mocap site", lidar("x", "marker_site", s::Explicit{{{0, 0}}}),
       "attach lidar sensor to a mocap link is not supported"},
  };
  for (const Case& c : cases) {
    // A fresh world for each case, so one bad record cannot influence the next. The mocap marker
    // is present every time, though only the last case uses its site.
    vsd::World world = probe_room();
    Link marker = pendulum_link("marker", {});
    marker.sites = {site("marker_site", SiteShape::Sphere, {0.1f, 0, 0}, {0, 0, 0.2f})};
    auto b = body(std::move(marker));
    b.mocap = true;
    world.hierarchy.bodies.push_back(std::move(b));
    // A valid lidar goes first, which puts the faulty one at index 1. The messages must name that
    // position, so an index stuck at 0 would be noticed. Its 100 Hz is the highest rate the 0.01 s
    // timestep allows.
    world.sensors.lidar = {lidar("fine", "eye", s::Explicit{{{0, 0}}}, 100.0f), c.record};
    EXPECT_EQ(compile_error(world), c.message) << c.label;
  }
}

}  // namespace
