/*
 * Checks how scene descriptions become entities: light poses and components, cameras' global
 * transforms and aspect, ambient light, and visual meshes with their materials and tags. The pure
 * functions are called directly, while spawning goes through a command queue that changes the
 * world only when it is applied. Most poses use a quarter turn about z and a small offset, so that
 * a wrong order of rotation, translation or scale shows up in the numbers. Lights and meshes are
 * then found again as children of the entity they were meant for.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "render_toolkit/selection_highlight/highlightable.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/spawn/camera/track.hpp"
#include "render_toolkit/spawn/light/light.hpp"
#include "render_toolkit/spawn/mesh/spawn_visual_mesh.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace render_toolkit::spawn {
namespace {

using namespace app_framework;
using transform::Transform;
namespace vsd = velkora_scene_descriptor::visuals;
constexpr float pi = std::numbers::pi_v<float>;

// Leaves the direction as given, unnormalised, so tests can pass long, tiny or zero vectors. The
// position (1, 2, 3) is what later tests expect as the offset.
vsd::Light light_towards(Eigen::Vector3f direction) {
  vsd::Light light;
  light.position = {1, 2, 3};
  light.direction = direction;
  return light;
}

TEST(LightTransform, TurnsMinusZOntoTheDirection) {
  const auto down = light::get_light_transform(light_towards({0, 0, -1}));
  ASSERT_TRUE(down);
  EXPECT_TRUE(down->rotation.isApprox(Eigen::Quaternionf::Identity()));
  EXPECT_EQ(down->translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(down->scale, Eigen::Vector3f::Ones());

  // The opposite of -Z can be reached by a half turn about any axis across it, so the test checks
  // the angle and the turned vector, not one particular quaternion.
  const auto up = light::get_light_transform(light_towards({0, 0, 5}));
  ASSERT_TRUE(up);
  EXPECT_NEAR(up->rotation.angularDistance(Eigen::Quaternionf::Identity()), pi, 1e-5f) << "turned by 180°";
  EXPECT_TRUE((up->rotation * Eigen::Vector3f(0, 0, -1)).isApprox(Eigen::Vector3f(0, 0, 1)));

  // The length of 2 must not matter; only the direction decides the rotation.
  const auto x = light::get_light_transform(light_towards({2, 0, 0}));
  ASSERT_TRUE(x);
  EXPECT_TRUE((x->rotation * Eigen::Vector3f(0, 0, -1)).isApprox(Eigen::Vector3f(1, 0, 0)));

  const auto zero = light::get_light_transform(light_towards({0, 0, 0}));
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error(), "invalid direction: [0, 0, 0]");
  // A direction this short is refused like a zero one, since it cannot be normalised reliably.
  EXPECT_FALSE(light::get_light_transform(light_towards({1e-7f, 0, 0})));
}

TEST(GlobalTransform, ComposesTheLocalTransformsOfTheAncestors) {
  ecs::World world;
  Transform root = Transform::from_xyz(0, 0, 1);
  root.rotation = Eigen::AngleAxisf(pi / 2, Eigen::Vector3f::UnitZ());
  const ecs::Entity parent = world.spawn(root);
  Transform scaled = Transform::from_xyz(1, 0, 0);
  scaled.scale = Eigen::Vector3f::Constant(2);
  const ecs::Entity body = world.spawn(scaled, transform::ChildOf{parent});

  // The given transform is local to `body`, so the result goes through `body` and then `parent`;
  // the scale and the turn each come from a different ancestor.
  const auto global = camera::get_global_transform(Transform::from_xyz(1, 0, 0), body, world);
  ASSERT_TRUE(global);
  // In the body: (1, 0, 0) · 2 + (1, 0, 0) = (3, 0, 0); turned by 90° about z: (0, 3, 0); + (0, 0, 1).
  EXPECT_TRUE(global->translation.isApprox(Eigen::Vector3f(0, 3, 1)));
  EXPECT_TRUE(global->scale.isApprox(Eigen::Vector3f::Constant(2)));
  EXPECT_TRUE(global->rotation.isApprox(root.rotation));

  const ecs::Entity bare = world.spawn(transform::ChildOf{parent});
  // Makes sure the entity has a parent link but no transform, so the walk up must end in an error
  // instead of quietly assuming identity.
  world.remove<Transform>(bare);
  const auto missing = camera::get_global_transform(Transform{}, bare, world);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Parent transform not found");
}

TEST(WindowCamera, KeepsTheAspectOfItsSizeOrOne) {
  // Without a size there is nothing to divide, and the ratio falls back to 1.
  EXPECT_EQ(camera::WindowCamera{}.aspect_ratio(), 1.0f);
  EXPECT_EQ((camera::WindowCamera{.owner = std::nullopt, .aspect_size = Eigen::Vector2f(640, 480)}.aspect_ratio()),
            640.0f / 480.0f);
}

/// A world root and two bodies, "base" at (0, 0, 1) turned 90° about z and "target".
struct LightScene {
  LightScene() {
    root = world.spawn(Transform{});
    Transform pose = Transform::from_xyz(0, 0, 1);
    pose.rotation = Eigen::AngleAxisf(pi / 2, Eigen::Vector3f::UnitZ());
    base = world.spawn(pose, transform::ChildOf{root});
    target = world.spawn(Transform::from_xyz(5, 0, 0), transform::ChildOf{root});
  }
  // Hangs all given lights under `base` on render layer 4. The list is taken by value, so its
  // lights can be moved out.
  light::SpawnLightsCommand command(std::vector<vsd::Light> lights, bool shadows = true) {
    light::SpawnLightsCommand c;
    for (auto& l : lights) c.lights_by_parent[base].push_back({std::move(l), render::RenderLayers::layer(4)});
    // Names are resolved through this map, so a light can aim only at "base" or "target"; another
    // name is an error.
    c.bodies_by_name = {{"base", base}, {"target", target}};
    c.root = root;
    c.shadows = shadows;
    return c;
  }
  void spawn(light::SpawnLightsCommand c) {
    ecs::CommandQueue queue;
    // Queuing only stores the command. The lights exist, and errors are logged, once the queue is
    // applied.
    ecs::Commands(world, queue).queue(std::move(c));
    queue.apply(world);
  }
  std::vector<ecs::Entity> children(ecs::Entity e) const {
    const auto* c = world.get<transform::Children>(e);
    // An entity without children may lack the component altogether, which counts as an empty list.
    return c ? c->entities : std::vector<ecs::Entity>{};
  }
  // Filters by light component, because `root` also has the two bodies as children and they must
  // not be counted.
  std::vector<ecs::Entity> lights_under(ecs::Entity e) const {
    std::vector<ecs::Entity> out;
    for (const ecs::Entity c : children(e))
      if (world.get<pbr::SpotLight>(c) || world.get<pbr::PointLight>(c) || world.get<pbr::DirectionalLight>(c))
        out.push_back(c);
    return out;
  }
  ecs::World world;
  ecs::Entity root, base, target;
};

// A fixed light stays a child of its body with a local pose. A tracking one is put under the root
// at its global pose and gets a `Track`, so its body's movement does not reach it through the
// hierarchy as well.
TEST(SpawnLights, PlacementByMode) {
  vsd::Light fixed = light_towards({0, 0, -1});
  vsd::Light track = light_towards({0, 0, -1});
  track.mode = vsd::TrackTrack{};
  vsd::Light aimed = light_towards({0, 0, -1});
  aimed.mode = vsd::TrackTargetBody{"target"};
  struct Case {
    const char* what;
    vsd::Light light;
    bool under_root;
    std::optional<camera::Track> track;
  };
  // Used only for entity ids in the table below; the lights are spawned in a fresh scene per case.
  LightScene s;
  const Eigen::Vector3f offset(1, 2, 3);
  const std::vector<Case> cases{
      {"Fixed", fixed, false, std::nullopt},
      {"Track", track, true, camera::Track{std::nullopt, s.base, offset, 0, 0, true}},
      {"TargetBody", aimed, true, camera::Track{s.base, s.target, offset, 0, 0, true}},
  };
  for (const Case& c : cases) {
    LightScene scene;
    scene.spawn(scene.command({c.light}));
    const auto lights = scene.lights_under(c.under_root ? scene.root : scene.base);
    ASSERT_EQ(lights.size(), 1u) << c.what;
    const ecs::Entity l = lights.front();
    const Transform& t = *scene.world.get<Transform>(l);
    if (c.under_root) {
      // (1, 2, 3) in the base's frame: turned 90° about z to (−2, 1, 3), then + (0, 0, 1).
      EXPECT_TRUE(t.translation.isApprox(Eigen::Vector3f(-2, 1, 4))) << c.what;
      // The light points along -Z, so its own rotation is identity and what remains is the turn of
      // the base.
      EXPECT_TRUE(t.rotation.isApprox(scene.world.get<Transform>(scene.base)->rotation)) << c.what;
    } else {
      // Local to the base, the light's position is stored untouched, so exact equality holds.
      EXPECT_EQ(t.translation, offset);
    }
    const auto* tr = scene.world.get<camera::Track>(l);
    ASSERT_EQ(tr != nullptr, c.track.has_value()) << c.what;
    if (tr) {
      camera::Track expected = *c.track;
      // Translates the ids of the table's scene into those of this one. A light that tracks its
      // own body has the base as target and no anchor; one aimed at another body has the base as
      // anchor.
      expected.target = expected.target == s.base ? scene.base : scene.target;
      if (expected.anchor) expected.anchor = scene.base;
      EXPECT_EQ(*tr, expected) << c.what;
    }
    EXPECT_EQ(*scene.world.get<render::RenderLayers>(l), render::RenderLayers::layer(4));
  }
}

TEST(SpawnLights, ARectLightBecomesAWideSpotAndColoursAreLinearWithAlphaOne) {
  LightScene s;
  vsd::Light rect = light_towards({0, 0, -1});
  // Intensity 1 is expected to come out as 5π, about 15.7, in a cone with an inner angle of 80°
  // and an outer one of 85°, both stored in radians.
  rect.type_ = vsd::RectLight{{.intensity = 1.0f}};
  rect.color = {0.5f, 0.25f, 1.0f};
  s.spawn(s.command({rect}));
  const auto lights = s.lights_under(s.base);
  ASSERT_EQ(lights.size(), 1u);
  const auto* spot = s.world.get<pbr::SpotLight>(lights.front());
  ASSERT_NE(spot, nullptr);
  EXPECT_NEAR(spot->intensity, 5 * pi, 1e-4f);
  EXPECT_NEAR(spot->outer_angle, 85 * pi / 180, 1e-5f);
  EXPECT_NEAR(spot->inner_angle, 80 * pi / 180, 1e-5f);
  // The channels pass through unchanged, with no sRGB conversion: 0.5 stays 0.5.
  EXPECT_EQ(spot->color, (render::LinearRgba{0.5f, 0.25f, 1.0f, 1.0f}));
}

TEST(SpawnLights, ShadowsNeedTheCommandsSwitchAndTheLightsOwn) {
  // Goes through all four combinations; only true with true may give shadows.
  for (const bool command_shadows : {false, true}) {
    for (const bool cast : {false, true}) {
      LightScene s;
      vsd::Light l = light_towards({0, 0, -1});
      l.type_ = vsd::PointLight{};
      l.cast_shadows = cast;
      s.spawn(s.command({l}, command_shadows));
      const auto lights = s.lights_under(s.base);
      ASSERT_EQ(lights.size(), 1u);
      EXPECT_EQ(s.world.get<pbr::PointLight>(lights.front())->shadows_enabled, command_shadows && cast);
    }
  }
}

TEST(SpawnLights, ALightThatCannotBePlacedIsLoggedAndSkipped) {
  LightScene s;
  // The two bad lights come before the good one, so a spawn that stopped at the first error would
  // leave no light at all.
  vsd::Light bad_direction = light_towards({0, 0, 0});
  vsd::Light unknown = light_towards({0, 0, -1});
  unknown.mode = vsd::TrackTargetBody{"nowhere"};
  vsd::Light good = light_towards({0, 0, -1});
  // Must exist before `spawn`, which applies the command and so writes the messages.
  tarven_log_testing::LogCapture log;
  s.spawn(s.command({bad_direction, unknown, good}));
  EXPECT_EQ(s.lights_under(s.base).size(), 1u) << "the good light is spawned";
  // The light with the unknown target would have gone under the root, so a zero here shows that
  // nothing half finished was left there.
  EXPECT_EQ(s.lights_under(s.root).size(), 0u);
  EXPECT_NE(log.text().find("error|invalid direction: [0, 0, 0]"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("error|Target body not found: nowhere"), std::string::npos) << log.text();
}

TEST(AmbientLight, TheScenesColourAndBrightnessNotForLightmappedMeshes) {
  ecs::World world;
  ecs::CommandQueue queue;
  ecs::Commands commands(world, queue);
  light::update_ambient_light(commands, {.brightness = 300.0f, .color = {0.5f, 0.25f, 0.125f}});
  // The resource appears only now; the call above just queued it.
  queue.apply(world);
  const auto* ambient = world.get_resource<pbr::AmbientLight>();
  ASSERT_NE(ambient, nullptr);
  // The scene's colour has three channels, and alpha is filled in as 1.
  EXPECT_EQ(ambient->color, (render::LinearRgba{0.5f, 0.25f, 0.125f, 1.0f}));
  EXPECT_EQ(ambient->brightness, 300.0f);
  EXPECT_FALSE(ambient->affects_lightmapped_meshes);
}

class VisualMeshTest : public ::testing::Test {
protected:
  VisualMeshTest() {
    app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
    // Materials and meshes must be registered as asset types before the asset server can take any;
    // the plug-ins above do not get relied on for that.
    asset::init_asset<pbr::StandardMaterial>(app);
    asset::init_asset<app_framework::mesh::Mesh>(app);
  }
  // Adds the material to the asset server and returns a handle whose type is hidden, the form in
  // which mesh bundles hold their materials.
  std::unique_ptr<shader::BoxedMaterialHandle> material(render::LinearRgba color) {
    return shader::add_boxed_material(server(), shader::make_boxed_material(pbr::StandardMaterial::from_color(color)));
  }
  asset::AssetServer& server() { return app.world().resource<asset::AssetServer>(); }
  app::App app;
};

TEST_F(VisualMeshTest, EveryBundleBecomesAChildWithItsWorldsLayerAndMaterial) {
  std::vector<std::unique_ptr<shader::BoxedMaterialHandle>> per_world;
  per_world.push_back(material({1, 0, 0, 1}));
  per_world.push_back(material({0, 0, 1, 1}));
  // The ids are noted now because `per_world` is moved into a binding below.
  const auto blue = per_world[1]->id();
  const auto shared = material({0, 1, 0, 1});
  const auto green = shared->id();
  ecs::World& world = app.world();
  const ecs::Entity scene = world.spawn();
  const ecs::Entity body = world.spawn(Transform{});

  mesh::VisualMeshes visual;
  visual.group = 2;
  visual.translation = {0, 0, 1};
  visual.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(pi / 2, Eigen::Vector3f::UnitZ()));
  visual.local = Transform::from_xyz(1, 0, 0);
  // A scale other than 1 shows whether it is wrongly applied to the pose as well.
  visual.local.scale = Eigen::Vector3f::Constant(3);
  const auto mesh_handle = server().add(app_framework::mesh::Mesh{});
  scene::RenderMeshBundle plain{mesh_handle, scene::MaterialBinding::per_world(std::move(per_world))};
  // The bundle gets a clone, so `shared` keeps its own handle.
  scene::RenderMeshBundle extras{mesh_handle, scene::MaterialBinding::shared(shared->clone())};
  extras.visibility_range = app_framework::mesh::VisibilityRange{{0, 1}, {9, 10}};
  // The 4 is the visual index, expected in both the pick index and the batchable mesh, and the 7
  // is the segmentation tag.
  extras.selection = scene::SelectionTags{{scene, 4}, {1, 4, 2}, {7}};
  extras.no_frustum_culling = true;
  extras.not_shadow_caster = true;
  // `plain` appears on both sides of `extras`, so the checks also show that options and material
  // of one bundle do not leak into the next.
  visual.bundles = {plain, extras, plain};

  ecs::CommandQueue queue;
  ecs::Commands commands(world, queue);
  // The last argument is the world index: it picks entry 1, the blue one, from the per-world
  // materials. The count is known at once, although the entities appear only when the queue is
  // applied.
  EXPECT_EQ(mesh::spawn_visual_mesh(visual, commands, body, 1), 3u);
  queue.apply(world);

  const auto children = world.get<transform::Children>(body)->entities;
  ASSERT_EQ(children.size(), 3u);
  for (const ecs::Entity child : children) {
    const Transform& t = *world.get<Transform>(child);
    // The local (1, 0, 0) turns by 90° about z to (0, 1, 0), and adding (0, 0, 1) gives (0, 1, 1).
    // The scale of 3 stays on the child and does not stretch this offset.
    EXPECT_TRUE(t.translation.isApprox(Eigen::Vector3f(0, 1, 1)));
    EXPECT_TRUE(t.rotation.isApprox(visual.rotation));
    EXPECT_EQ(t.scale, Eigen::Vector3f::Constant(3)) << "the pose has scale 1";
    EXPECT_EQ(*world.get<render::RenderLayers>(child), render::RenderLayers::layer(10)) << "world 1, group 2";
    EXPECT_EQ(world.get<app_framework::mesh::Mesh3d>(child)->handle.id(), mesh_handle.id());
  }
  // Turns the typed id into an untyped one, so that it can be compared with the ids of the boxed
  // handles.
  const auto material_of = [&](ecs::Entity e) {
    return asset::UntypedAssetId::of(world.get<pbr::MeshMaterial3d<pbr::StandardMaterial>>(e)->handle.id());
  };
  // Children follow the order of the bundles. The shared green one ignores the world index.
  EXPECT_EQ(material_of(children[0]), blue);
  EXPECT_EQ(material_of(children[1]), green);
  EXPECT_EQ(material_of(children[2]), blue);

  const ecs::Entity e = children[1];
  // The range's second pair is its end margin, so {9, 10} must arrive there and not in the start
  // margin.
  EXPECT_EQ(world.get<app_framework::mesh::VisibilityRange>(e)->end_margin, (std::pair{9.0f, 10.0f}));
  EXPECT_EQ(*world.get<scene_selection::VisualEntityIndex>(e), (scene_selection::VisualEntityIndex{scene, 4}));
  EXPECT_EQ(*world.get<scene_selection::ScenePickSelection>(e), scene_selection::ScenePickSelection{});
  EXPECT_NE(world.get<selection_highlight::Highlightable>(e), nullptr);
  EXPECT_EQ(world.get<batch_render::BatchableMesh>(e)->visual_index, 4u);
  EXPECT_EQ(world.get<basic_render::SegmentationTag>(e)->tag, 7u);
  EXPECT_NE(world.get<app_framework::mesh::NoFrustumCulling>(e), nullptr);
  EXPECT_NE(world.get<app_framework::mesh::NotShadowCaster>(e), nullptr);

  // The plain bundle sets none of the options, so their components must be absent, not present
  // with default values.
  const ecs::Entity p = children[0];
  EXPECT_EQ(world.get<app_framework::mesh::VisibilityRange>(p), nullptr);
  EXPECT_EQ(world.get<scene_selection::ScenePickSelection>(p), nullptr);
  EXPECT_EQ(world.get<selection_highlight::Highlightable>(p), nullptr);
  EXPECT_EQ(world.get<app_framework::mesh::NoFrustumCulling>(p), nullptr);
  EXPECT_EQ(world.get<app_framework::mesh::NotShadowCaster>(p), nullptr);
}

}  // namespace
}  // namespace render_toolkit::spawn
