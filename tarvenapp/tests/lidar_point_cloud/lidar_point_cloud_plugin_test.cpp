// The lidar plug-in in an app with the simulation frame: world 0's lidar as a cloud
// entity under the world root, the settings' switches, and clouds delivered from outside
// (a simulator without worlds) replacing, re-parenting and sizing the entities.

#include "tarvenapp/lidar_point_cloud/lidar_point_cloud_plugin.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/name.hpp"
#include "app_framework/transform/visibility.hpp"
#include "support/sim_app.hpp"
#include "support/sim_models.hpp"

namespace tarvenapp::lidar_point_cloud {

using tarvensim::lidar::LidarCloud;
using tarvensim::lidar::LidarPoint;
namespace lidar_plugin_test {

namespace af = app_framework;
using af::ecs::Entity;

// Without the environment variable the path is relative, so the tests then depend on the directory
// they are started from.
std::filesystem::path testdata(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / name;
}

/// The fixture's lidar 3 m over a crate, with one world already stepped, or a simulator
/// without worlds (`with_world` false), as the render service's application has.
tarvensim::TarvenSim lidar_sim(bool with_world) {
  if (!with_world) return {};
  tarvensim::TarvenSim sim = tarvenapp_test::sim_of(
      tarvenapp_test::take(tarvensim::loader::SceneLoaderFromFile{testdata("tarvenapp/lidar_scan.json")}.try_load()));
  // The step comes before the app sees the simulator, so the first frame already has a scan to
  // show. EXPECT is used since a function that returns a value can't hold an ASSERT.
  EXPECT_TRUE(sim.step());
  return sim;
}

/// The simulation frame, the lidar plug-in and the mesh store, and `worlds` spawned
/// worlds: each a root under its scene entity, with two link entities, listed in
/// `RenderWorld`.
struct LidarApp : tarvenapp_test::SimApp {
  // The order counts: the asset plug-in goes in before the mesh store is registered, and
  // RenderWorld exists before the worlds are appended to it. Zero worlds would leave an empty
  // scene list.
  explicit LidarApp(bool with_world, std::size_t worlds = 1) : SimApp(lidar_sim(with_world)) {
    app.add_plugins(af::asset::AssetPlugin{});
    af::asset::init_asset<af::mesh::Mesh>(app);
    app.init_resource<tarvenapp::render::RenderWorld>();
    app.add_plugins(LidarPointCloudPlugin{});
    for (std::size_t w = 0; w < worlds; ++w) {
      tarvenapp::scene::SceneVisualization visuals;
      visuals.root = app.world().spawn(af::transform::Transform{});
      visuals.links = {app.world().spawn(af::transform::Transform{}), app.world().spawn(af::transform::Transform{})};
      visuals.world_index = w;
      // Root and links are noted before `visuals` is moved into its scene entity below; after the
      // move its contents can't be relied on.
      roots.push_back(visuals.root);
      links.push_back(visuals.links);
      app.world().resource<tarvenapp::render::RenderWorld>().scenes.push_back(app.world().spawn(std::move(visuals)));
    }
  }

  LidarPointCloudSettings& settings() { return app.world().resource<LidarPointCloudSettings>(); }
  RenderLidarPoints& points() { return app.world().resource<RenderLidarPoints>(); }
  std::vector<Entity> clouds() { return af::ecs::query<Entity, af::ecs::With<LidarCloudKey>>(app.world()).entities(); }
  /// The one cloud entity.
  Entity cloud() {
    const auto all = clouds();
    // Doesn't end the test on a wrong count, so the next line must cope with an empty list and
    // gives a default entity in place of reading past the end.
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? Entity{} : all.front();
  }
  // The entity must carry the component, as the pointer is dereferenced unchecked. The reference
  // leads into the world's storage, so fetch it again after a frame.
  const point_render::PointCloud& vertices(Entity e) { return *app.world().get<point_render::PointCloud>(e); }
  std::string name(Entity e) { return app.world().get<af::transform::Name>(e)->value; }
  Entity parent(Entity e) { return app.world().get<af::transform::ChildOf>(e)->parent; }

  std::vector<Entity> roots;
  std::vector<std::vector<Entity>> links;
};

// Makes every point a hit so that all are drawn with misses hidden. The number of points then
// serves as a label that tells which cloud an entity shows.
LidarCloud cloud_of(std::uint64_t sensor, std::size_t points, std::optional<std::uint64_t> link = std::nullopt) {
  LidarCloud cloud;
  cloud.sensor_index = sensor;
  cloud.link = link;
  cloud.max_distance = 10.0f;
  for (std::size_t i = 0; i < points; ++i) cloud.points.push_back({{static_cast<float>(i), 0, 0}, 1.0f, true});
  return cloud;
}

TEST(LidarPointCloudPlugin, InsertsDefaultSettingsAndNoCloudsKeepingSettingsAlreadyThere) {
  LidarApp app(false);
  EXPECT_EQ(app.settings(), (LidarPointCloudSettings{50.0f, 3.0f, true, false}));
  EXPECT_TRUE(app.points().clouds.empty());

  tarvenapp_test::SimApp other(tarvensim::TarvenSim{});
  // Each value differs from its default, and the resource is inserted before the plug-in, so a
  // plug-in that overwrote it would be caught in any field.
  other.app.insert_resource(LidarPointCloudSettings{10.0f, 2.0f, false, true});
  other.app.add_plugins(LidarPointCloudPlugin{});
  EXPECT_EQ(other.app.world().resource<LidarPointCloudSettings>(), (LidarPointCloudSettings{10.0f, 2.0f, false, true}));
}

TEST(LidarPointCloudPlugin, WorldZerosLidarIsOneCloudEntityUnderTheWorldRootWithTheModelsPointSize) {
  LidarApp app(true);
  app.frames(1);
  EXPECT_EQ(app.points().world_index, 0u);
  EXPECT_EQ(app.points().point_size_override, 4.0f) << "the fixture's own visual settings";
  EXPECT_EQ(app.points().max_color_distance_override, 6.0f);
  ASSERT_EQ(app.points().clouds.size(), 1u);
  const LidarCloud& cloud = app.points().clouds[0];

  const Entity entity = app.cloud();
  // The name is built from the world index and the sensor index, the same pair as in the key
  // checked next.
  EXPECT_EQ(app.name(entity), "Lidar Point Cloud 0:0");
  EXPECT_EQ(*app.app.world().get<LidarCloudKey>(entity), (LidarCloudKey{0, 0}));
  EXPECT_EQ(app.parent(entity), app.roots[0]);
  EXPECT_EQ(*app.app.world().get<af::render::RenderLayers>(entity), af::render::RenderLayers::layer(0));
  EXPECT_TRUE(app.app.world().has<af::mesh::NoFrustumCulling>(entity));
  EXPECT_EQ(app.app.world().get<af::transform::Visibility>(entity)->mode, af::transform::Visibility::Mode::Visible);
  const std::size_t hits = std::ranges::count_if(cloud.points, [](const LidarPoint& p) { return p.hit; });
  // Both bounds are needed: with no hits, or with hits only, the check that the hits alone are
  // drawn would prove nothing.
  ASSERT_GT(hits, 0u);
  ASSERT_LT(hits, cloud.points.size()) << "the fixture's outer rays miss";
  const auto& vertices = app.vertices(entity).points;
  ASSERT_EQ(vertices.size(), hits) << "the hits alone";
  // The model's override of 4 wins over the plug-in's default setting of 3.
  for (const auto& v : vertices) EXPECT_EQ(v.position_size[3], 4.0f);
}

TEST(LidarPointCloudPlugin, ShowingMissesAddsOnePointPerMissRedAtTheCutOff) {
  LidarApp app(true);
  app.frames(1);
  // Only the number is kept, because the next frame refills the component.
  const std::size_t hits = app.vertices(app.cloud()).points.size();
  app.settings().show_misses = true;
  app.frames(1);
  const LidarCloud& cloud = app.points().clouds[0];
  const auto& vertices = app.vertices(app.cloud()).points;
  ASSERT_EQ(vertices.size(), cloud.points.size());
  std::size_t misses = 0;
  // Vertex i belongs to cloud point i only because misses are shown and none are skipped; the size
  // check above is what makes this pairing valid.
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (cloud.points[i].hit) continue;
    ++misses;
    // The cut-off 5 is inside the colour distance 6: distance 5 is the ramp's end.
    const Eigen::Vector3f at(vertices[i].position_size[0], vertices[i].position_size[1], vertices[i].position_size[2]);
    // The lidar stands at (0, 0, 3), and a miss is drawn on its ray at the cut-off range of 5. The
    // range of the ramp is min(6, 5) = 5, so t = 1 and the colour is the last stop.
    EXPECT_NEAR((at - Eigen::Vector3f(0, 0, 3)).norm(), 5.0f, 1e-4f) << i;
    EXPECT_NEAR(vertices[i].color[1], 0.05f, 1e-6f) << i;
    EXPECT_EQ(vertices[i].color[0], 1.0f) << i;
  }
  EXPECT_EQ(hits + misses, cloud.points.size());
}

TEST(LidarPointCloudPlugin, SwitchingItOffEmptiesTheCloudsAndDespawnsTheirEntitiesInTheSameFrame) {
  LidarApp app(true);
  app.frames(2);
  ASSERT_EQ(app.clouds().size(), 1u);
  app.settings().enabled = false;
  // A single frame has to do both: empty the list and then despawn the entities that no longer
  // have a cloud. If the two ran in the opposite order, the entity would outlive its cloud by one
  // frame.
  app.frames(1);
  EXPECT_TRUE(app.points().clouds.empty());
  EXPECT_FALSE(app.points().point_size_override);
  EXPECT_TRUE(app.clouds().empty());
  app.settings().enabled = true;
  app.frames(1);
  EXPECT_EQ(app.clouds().size(), 1u);
}

TEST(LidarPointCloudPlugin, RefillsTheSameEntityEveryFrameWithANewRevision) {
  LidarApp app(true);
  app.frames(1);
  const Entity entity = app.cloud();
  // Copied as a number, since the same entity is refilled in the next frame. An increase of
  // exactly one then shows one fill per frame.
  const std::uint64_t revision = app.vertices(entity).revision;
  EXPECT_NE(revision, 0u);
  app.frames(1);
  EXPECT_EQ(app.cloud(), entity);
  EXPECT_EQ(app.vertices(entity).revision, revision + 1);
}

TEST(LidarPointCloudPlugin, WithoutAWorldDeliveredCloudsStayAndANewSensorReplacesTheOldEntity) {
  LidarApp app(false);
  app.points().set(0, {}, {cloud_of(0, 2)});
  // Two frames, so a plug-in that cleared delivered clouds for want of a world would have had time
  // to do so.
  app.frames(2);
  EXPECT_EQ(app.points().clouds.size(), 1u) << "kept: the producer has no world";
  const Entity first = app.cloud();
  EXPECT_EQ(app.name(first), "Lidar Point Cloud 0:0");
  EXPECT_EQ(app.vertices(first).points.size(), 2u);

  // Entities are matched by world and sensor. Sensor 3 is a new key, so a new entity appears, and
  // the one for sensor 0 goes as nothing delivers it any more.
  app.points().set(0, {}, {cloud_of(3, 5)});
  app.frames(1);
  EXPECT_FALSE(app.app.world().is_alive(first));
  const Entity second = app.cloud();
  EXPECT_EQ(app.name(second), "Lidar Point Cloud 0:3");
  EXPECT_EQ(*app.app.world().get<LidarCloudKey>(second), (LidarCloudKey{0, 3}));
  EXPECT_EQ(app.vertices(second).points.size(), 5u);

  // Without a simulated world nothing refills the list, so clearing it is how the producer takes
  // its clouds off the screen.
  app.points().clear();
  app.frames(1);
  EXPECT_TRUE(app.clouds().empty());
}

TEST(LidarPointCloudPlugin, ALaterCloudOfTheSameSensorWinsAndCloudsShareOneQuadMesh) {
  LidarApp app(false);
  // Sensor 1 comes twice, with 2 and then 4 points. One entity per key is allowed, so two entities
  // remain, and 4 vertices show that the later cloud won.
  app.points().set(0, {}, {cloud_of(1, 2), cloud_of(2, 1), cloud_of(1, 4)});
  app.frames(1);
  const auto entities = app.clouds();
  ASSERT_EQ(entities.size(), 2u);
  std::map<std::uint64_t, Entity> by_sensor;
  for (const Entity e : entities) by_sensor[app.app.world().get<LidarCloudKey>(e)->sensor_index] = e;
  EXPECT_EQ(app.vertices(by_sensor.at(1)).points.size(), 4u);
  EXPECT_EQ(app.app.world().get<af::mesh::Mesh3d>(by_sensor.at(1))->handle,
            app.app.world().get<af::mesh::Mesh3d>(by_sensor.at(2))->handle);
  // The store holds one mesh in all: the quad is created once and its handle shared, not made anew
  // for each cloud.
  EXPECT_EQ(app.app.world().resource<af::asset::Assets<af::mesh::Mesh>>().len(), 1u);
}

TEST(LidarPointCloudPlugin, PointSizesAreClampedToHalfAPixelAnd128) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so a plain check against both limits would let it through; the
  // last pair demands the lower limit for it.
  for (const auto& [requested, drawn] : {std::pair{0.1f, 0.5f}, {500.0f, 128.0f}, {7.0f, 7.0f}, {nan, 0.5f}}) {
    LidarApp app(false);
    app.points().set(0, {requested, std::nullopt}, {cloud_of(0, 1)});
    app.frames(1);
    EXPECT_EQ(app.vertices(app.cloud()).points.at(0).position_size[3], drawn) << requested;
  }
  LidarApp app(false);
  // With no override delivered, the size comes from the settings and has to pass the same limits.
  app.settings().point_size_px = 0.1f;
  app.points().set(0, {}, {cloud_of(0, 1)});
  app.frames(1);
  EXPECT_EQ(app.vertices(app.cloud()).points.at(0).position_size[3], 0.5f) << "the setting, clamped";
}

TEST(LidarPointCloudPlugin, CloudsGoUnderTheirWorldOnItsLayersOrUnderTheirLink) {
  LidarApp app(false, 2);
  // Three cases in world 1: no link goes under the root, link 1 under the second link entity, and
  // link 2 is past the end of the list and gets no entity at all, not even under the root.
  app.points().set(1, {}, {cloud_of(0, 1), cloud_of(1, 1, 1), cloud_of(2, 1, 2)});
  app.frames(1);
  std::map<std::uint64_t, Entity> by_sensor;
  for (const Entity e : app.clouds()) by_sensor[app.app.world().get<LidarCloudKey>(e)->sensor_index] = e;
  ASSERT_EQ(by_sensor.size(), 2u) << "link 2 is beyond the world's two links";
  EXPECT_EQ(app.parent(by_sensor.at(0)), app.roots[1]);
  EXPECT_EQ(app.parent(by_sensor.at(1)), app.links[1][1]);
  EXPECT_EQ(app.name(by_sensor.at(1)), "Lidar Point Cloud 1:1");
  // World 1 draws on layer 8, while world 0's cloud is on layer 0, so a cloud follows the layers
  // of its world.
  EXPECT_EQ(*app.app.world().get<af::render::RenderLayers>(by_sensor.at(0)), af::render::RenderLayers::layer(8));

  // Another world's clouds replace these; a world the scene list lacks gets none.
  app.points().set(7, {}, {cloud_of(0, 1)});
  // Only worlds 0 and 1 are listed, so index 7 finds no scene. The clouds of world 1 go in the
  // same frame, because the new set has replaced them.
  app.frames(1);
  EXPECT_TRUE(app.clouds().empty());
}

}  // namespace lidar_plugin_test
}  // namespace tarvenapp::lidar_point_cloud
