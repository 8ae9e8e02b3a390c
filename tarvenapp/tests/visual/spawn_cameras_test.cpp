// Scene cameras: one entity per camera record with the components of its kind.

#include <gtest/gtest.h>

#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/order_independent_transparency.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/name.hpp"
#include "app_framework/transform/visibility.hpp"
#include "batch_render/types.hpp"
#include "render_toolkit/depth_utils/depth_render_settings.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/ssao/settings.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"
#include "support/camera_app.hpp"
#include "support/camera_models.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarvenapp/visual/camera/camera_projection.hpp"
#include "tarvenapp/visual/camera/spawn_cameras.hpp"

namespace {

using namespace tarvenapp::visual::camera;
using tarvenapp_test::camera_record;
using tarvenapp_test::CameraScene;
using tarvenapp_test::image_target;
namespace af = app_framework;
namespace rt = render_toolkit;
using Entity = af::ecs::Entity;

// Each test describes cameras in a CameraScene, turns it into a model, and runs spawn_cameras
// inside one with_commands call on the fixture's app. It then reads the components of the returned
// entities straight from the app's world, so the commands must have been applied by the time
// with_commands returns. Results are matched to records by position: the entity at index i belongs
// to record i. The fixture's app lives for a whole test, so a test that spawns several times adds
// to one world and has to look at the entities returned by the call it is checking.
class SpawnCamerasTest : public ::testing::Test {
protected:
  // The optional arguments are the inputs that individual tests vary: the world slot, the three
  // effect switches and the environment maps. The returned entities are plain ids, so they stay
  // usable after the model and settings built here are gone.
  std::vector<Entity> spawn(const CameraScene& scene, WorldSlot slot = {}, bool ssao = false, bool ssgi = false,
                            bool oit = false, std::optional<EnvironmentMapSource> environment = std::nullopt) {
    // The model stays a named local because the camera data fetched below is read from its store
    // while the spawn runs.
    const auto model = tarvenapp_test::camera_model(scene);
    // The first nullopt is the skybox, which no test of scene cameras supplies. The scene is
    // converted afresh on each call, so a test may change it and spawn again.
    ShareCameraSetting settings = ShareCameraSetting::new_(model, std::nullopt, environment, ssao, ssgi, oit);
    const auto& cameras = model.store().get<tarvensim::plugins::camera::CameraModel>();
    return app.with_commands([&](af::ecs::Commands& commands) {
      return spawn_cameras(commands, cameras, app.images(), app.window, settings, app.root, slot);
    });
  }
  template <class C>
  bool has(Entity e) {
    return app.world().has<C>(e);
  }
  tarvenapp_test::CameraApp app;
};

TEST_F(SpawnCamerasTest, OneEntityPerRecordNamedFromTheRecordOrItsIndex) {
  CameraScene scene;
  // Named and unnamed records alternate so that an unnamed record's number can be told apart from
  // a running count of unnamed ones.
  scene.cameras = {camera_record("front"), camera_record(std::nullopt), camera_record("side"),
                   camera_record(std::nullopt)};
  const std::vector<Entity> cameras = spawn(scene);
  // The size is asserted because the loop below indexes names by camera position and would run
  // past its four entries if more came back.
  ASSERT_EQ(cameras.size(), 4u);
  // The number is the record's index in the list: the second unnamed camera sits at index 3 and
  // becomes "Unnamed 3", not "Unnamed 2".
  const char* names[] = {"front", "Unnamed 1", "side", "Unnamed 3"};
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    EXPECT_EQ(app.get<af::transform::Name>(cameras[i])->value, names[i]);
    EXPECT_EQ(app.get<af::transform::ChildOf>(cameras[i])->parent, app.root);
    EXPECT_TRUE(has<rt::spawn::camera::SceneCamera>(cameras[i]));
    EXPECT_TRUE(has<af::render::Camera3d>(cameras[i]));
    EXPECT_TRUE(has<af::pbr::ClusterConfig>(cameras[i]));
    EXPECT_TRUE(has<af::transform::InheritedVisibility>(cameras[i]));
    EXPECT_EQ(*app.get<CameraEnabled>(cameras[i]), CameraEnabled{true});
    EXPECT_EQ(app.get<batch_render::BatchableCamera>(cameras[i])->camera_index, i);
  }
  // The world still holds the four cameras from above, so the check is on the returned list and
  // not on the world's contents.
  EXPECT_TRUE(spawn(CameraScene{}).empty()) << "a model without cameras spawns none";
}

TEST_F(SpawnCamerasTest, ImageCamerasStartActiveWindowCamerasInactive) {
  CameraScene scene;
  scene.cameras = {camera_record("image", image_target(320, 240)), camera_record("window")};
  const std::vector<Entity> cameras = spawn(scene);
  const auto* image_camera = app.get<af::render::Camera>(cameras[0]);
  EXPECT_TRUE(image_camera->is_active);
  EXPECT_TRUE(image_camera->hdr);
  // std::get throws when the variant holds another alternative, so this line also checks that the
  // camera targets an image.
  const auto& image = std::get<af::render::ImageTarget>(image_camera->target);
  // The handle is resolved through the app's image store, which shows that a target image of the
  // record's width was really added there.
  EXPECT_EQ(app.images().get(image.handle.id())->width, 320u);
  // The WindowCamera component separates the two kinds: the image camera lacks it, while the
  // window camera below carries it with no owner yet.
  EXPECT_FALSE(has<rt::spawn::camera::WindowCamera>(cameras[0]));

  const auto* window_camera = app.get<af::render::Camera>(cameras[1]);
  EXPECT_FALSE(window_camera->is_active);
  EXPECT_TRUE(window_camera->hdr);
  EXPECT_EQ(std::get<af::render::WindowTarget>(window_camera->target).window, app.window);
  EXPECT_EQ(app.get<rt::spawn::camera::WindowCamera>(cameras[1])->owner, std::nullopt);
}

TEST_F(SpawnCamerasTest, ResolutionSetsTheBatchSizeAndAWindowCamerasAspect) {
  // x and y are the record's resolution, batch_w and batch_h the size expected on BatchableCamera,
  // and aspect the size expected on WindowCamera. The batch size takes a given resolution
  // unchanged, even when a side is 0. The aspect is set just for the row whose sides are both
  // non-zero and fit in 32 bits. The row with 1 << 32 is one past the largest 32-bit value, and
  // its low 32 bits are all zero. The last row shows that the flag, not a zero size, selects the
  // 64 by 64 fallback.
  const struct {
    bool has_resolution;
    std::uint64_t x, y;
    std::size_t batch_w, batch_h;
    std::optional<Eigen::Vector2f> aspect;
  } cases[] = {
      {true, 640, 480, 640, 480, Eigen::Vector2f(640, 480)},
      {true, 0, 480, 0, 480, std::nullopt},
      {true, 640, 0, 640, 0, std::nullopt},
      {true, std::uint64_t{1} << 32, 480, std::size_t{1} << 32, 480, std::nullopt},
      {false, 0, 0, 64, 64, std::nullopt},
  };
  // Each row adds one more camera to the same world, so the entity returned by this spawn is the
  // one examined.
  for (const auto& c : cases) {
    CameraScene scene;
    scene.cameras = {camera_record("window")};
    scene.cameras[0].has_resolution = c.has_resolution;
    scene.cameras[0].resolution_x = c.x;
    scene.cameras[0].resolution_y = c.y;
    const Entity camera = spawn(scene).front();
    const auto* batch = app.get<batch_render::BatchableCamera>(camera);
    EXPECT_EQ(batch->width, c.batch_w) << c.x << "x" << c.y;
    EXPECT_EQ(batch->height, c.batch_h) << c.x << "x" << c.y;
    // Both sides are optionals, so a missing aspect and a wrong aspect both fail here.
    EXPECT_EQ(app.get<rt::spawn::camera::WindowCamera>(camera)->aspect_size, c.aspect) << c.x << "x" << c.y;
  }
}

TEST_F(SpawnCamerasTest, DepthOnlyRecordsShowTheirDepthAndTheOthersDrawSplats) {
  CameraScene scene;
  // The two records share a target size and differ in depth_only, so any difference between the
  // entities checked below comes from that flag.
  scene.cameras = {camera_record("colour", image_target(8, 8)), camera_record("depth", image_target(8, 8))};
  scene.cameras[1].depth_only = true;
  const std::vector<Entity> cameras = spawn(scene);
  // These components do not depend on depth_only: both kinds run without multisampling, with
  // temporal anti-aliasing starting from a reset, and with all four prepasses.
  for (const Entity camera : cameras) {
    EXPECT_EQ(*app.get<af::render::Msaa>(camera), af::render::Msaa::Off);
    EXPECT_EQ(*app.get<rt::taa::TemporalAntiAliasing>(camera), rt::taa::TemporalAntiAliasing{.reset = true});
    EXPECT_TRUE(has<af::render::DepthPrepass>(camera));
    EXPECT_TRUE(has<af::render::NormalPrepass>(camera));
    EXPECT_TRUE(has<af::render::MotionVectorPrepass>(camera));
    EXPECT_TRUE(has<af::render::DeferredPrepass>(camera));
  }
  EXPECT_EQ(app.get<batch_render::BatchableCamera>(cameras[0])->product, batch_render::BatchOutputFormat::Rgb);
  EXPECT_FALSE(has<rt::depth_utils::DepthRenderSettings>(cameras[0]));
  // Asserted because the next line dereferences the component, which is a null pointer when the
  // entity lacks it.
  ASSERT_TRUE(has<af::gsplat::GaussianCamera>(cameras[0]));
  EXPECT_TRUE(app.get<af::gsplat::GaussianCamera>(cameras[0])->warmup) << "the marker's default";
  EXPECT_FALSE(has<af::gsplat::GaussianCamera>(cameras[1]));

  // The product is compared by its underlying number, so reordering the enumerators of
  // BatchOutputFormat would make this fail even if the camera code is unchanged.
  EXPECT_EQ(static_cast<int>(app.get<batch_render::BatchableCamera>(cameras[1])->product), 3);
  EXPECT_EQ(app.get<rt::depth_utils::DepthRenderSettings>(cameras[1])->color_scale, 1.0f);
}

TEST_F(SpawnCamerasTest, ProjectionAndDistancesFollowTheRecord) {
  CameraScene scene;  // R = |(2, 2, 2)|
  // Scene-wide distances are factors of the world radius R. With R = √12 ≈ 3.464, near becomes
  // 0.01 × 3.464 ≈ 0.0346 and far becomes 50 × 3.464 ≈ 173.2.
  scene.visual.z_near = 0.01f;
  scene.visual.z_far = 50.0f;
  scene.cameras = {camera_record("set", 0, 90.0f), camera_record("unset"), camera_record("ortho")};
  // Distances given on the record are used as they stand: 0.3 and 12 come out unscaled by R,
  // unlike the scene-wide factors.
  scene.cameras[0].znear = 0.3f;
  scene.cameras[0].zfar = 12.0f;
  scene.cameras[2].orthographic = true;
  const std::vector<Entity> cameras = spawn(scene);
  const float r = std::sqrt(12.0f);
  const auto& set = std::get<af::render::PerspectiveProjection>(app.get<af::render::Projection>(cameras[0])->kind);
  // The record's field of view is in degrees and the projection's is in radians, so 90 becomes
  // π/2.
  EXPECT_FLOAT_EQ(set.fov, std::numbers::pi_v<float> / 2);
  EXPECT_FLOAT_EQ(set.near, 0.3f);
  EXPECT_FLOAT_EQ(set.far, 12.0f);
  const auto& unset = std::get<af::render::PerspectiveProjection>(app.get<af::render::Projection>(cameras[1])->kind);
  EXPECT_FLOAT_EQ(unset.near, 0.01f * r);
  EXPECT_FLOAT_EQ(unset.far, 50.0f * r);
  EXPECT_TRUE(std::holds_alternative<af::render::OrthographicProjection>(app.get<af::render::Projection>(cameras[2])->kind));

  // With near clipping disabled the near distance is a fixed 0.001. Record 0 is used for the check
  // because it has its own znear of 0.3, which the flag must override, and the value is not
  // multiplied by R either.
  scene.visual.disable_near_clip = true;
  const auto& unclipped = std::get<af::render::PerspectiveProjection>(app.get<af::render::Projection>(spawn(scene)[0])->kind);
  EXPECT_FLOAT_EQ(unclipped.near, 0.001f) << "whatever the record says";
}

TEST_F(SpawnCamerasTest, CamerasSeeTheirWorldsLayers) {
  CameraScene scene;
  scene.cameras = {camera_record("a"), camera_record("b")};
  // The slot's first value is the world index, seen again below in WorldId and world_index. The
  // second value enters the layer calculation.
  const std::vector<Entity> cameras = spawn(scene, WorldSlot{2, 3});
  constexpr std::size_t groups[] = {0, 1, 2};
  const af::render::RenderLayers expected =
      rt::render_layers_utils::calculate_scence_camera_render_layers(groups, 2, 3, 8);
  // The literal list pins the helper's result, since comparing the cameras with the helper alone
  // would still pass if its formula changed. The three groups give 2 × 8 = 16 to 18, and again (2
  // + 3) × 8 = 40 to 42.
  EXPECT_EQ(expected.layers(), (std::vector<std::size_t>{16, 17, 18, 40, 41, 42}));
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    EXPECT_EQ(*app.get<af::render::RenderLayers>(cameras[i]), expected);
    EXPECT_EQ(app.get<rt::spawn::camera::WorldId>(cameras[i])->value, 2u);
    const auto* batch = app.get<batch_render::BatchableCamera>(cameras[i]);
    EXPECT_EQ(batch->world_index, 2u);
    // The camera index counts within the world: it is 0 and 1 here although the world index is 2.
    EXPECT_EQ(batch->camera_index, i);
  }
}

TEST_F(SpawnCamerasTest, ScreenSpaceEffectsFollowTheSwitches) {
  // The fourth row turns on both ssao and ssgi, which is where their precedence shows. The others
  // switch on one effect at most.
  const struct {
    bool ssao, ssgi, oit;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
  for (const auto& c : cases) {
    CameraScene scene;
    scene.cameras = {camera_record("a")};
    const Entity camera = spawn(scene, {}, c.ssao, c.ssgi, c.oit).front();
    const auto* ssao = app.get<rt::ssao::ScreenSpaceAmbientOcclusion>(camera);
    // Global illumination takes precedence over ambient occlusion. With both switches on, the
    // camera gets the ssgi component and no ssao component, so ssao appears in the second row
    // alone.
    EXPECT_EQ(ssao != nullptr, c.ssao && !c.ssgi) << "ssao " << c.ssao << " ssgi " << c.ssgi;
    // The settings are read only when the component exists, because the rows without it yield a
    // null pointer.
    if (ssao) {
      EXPECT_EQ(ssao->quality_level.slice_count(), 9u) << "Ultra";
      EXPECT_EQ(ssao->radius, 0.7285f);
      EXPECT_EQ(ssao->constant_object_thickness, 0.25f);
    }
    const auto* ssgi = app.get<rt::ssgi::ScreenSpaceGlobalIllumination>(camera);
    EXPECT_EQ(ssgi != nullptr, c.ssgi);
    if (ssgi) {
      EXPECT_EQ(*ssgi, rt::ssgi::ScreenSpaceGlobalIllumination{});
    }
    // The double-buffered depth prepass comes with global illumination and with neither of the
    // other two switches.
    EXPECT_EQ(has<af::render::DepthPrepassDoubleBuffer>(camera), c.ssgi);
    const auto* oit = app.get<af::pbr::OrderIndependentTransparencySettings>(camera);
    EXPECT_EQ(oit != nullptr, c.oit);
    if (oit) {
      // The extra parentheses are needed because the preprocessor does not treat braces as
      // grouping and would split the macro's arguments at the commas inside them.
      EXPECT_EQ(*oit, (af::pbr::OrderIndependentTransparencySettings{8, 4.0f, 0.0f}));
    }
  }
}

TEST_F(SpawnCamerasTest, EnvironmentLightAndToneMappingFromTheScene) {
  CameraScene scene;
  scene.cameras = {camera_record("a")};
  scene.visual.env_map_intensity = 700.0f;
  scene.visual.tonemapping.method = velkora_scene_descriptor::visuals::ToneMappingMethod::Aces;
  // The two maps use different handle kinds on purpose: diffuse is a strong handle and specular a
  // weak one made from an id. The checks below show that spawning keeps each kind as it was, so a
  // weak handle is not turned into one that holds its image.
  const auto diffuse = app.images().add(af::image::Image{});
  const auto specular = af::asset::Handle<af::image::Image>::weak(app.images().add(af::image::Image{}).id());
  const Entity camera = spawn(scene, {}, false, false, false, EnvironmentMapSource{diffuse, specular}).front();
  const auto* light = app.get<af::pbr::EnvironmentMapLight>(camera);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->diffuse_map.id(), diffuse.id());
  EXPECT_TRUE(light->diffuse_map.is_strong()) << "a strong handle is shared";
  EXPECT_EQ(light->specular_map.id(), specular.id());
  EXPECT_FALSE(light->specular_map.is_strong());
  EXPECT_EQ(light->intensity, 700.0f);
  EXPECT_TRUE(light->affects_lightmapped_mesh_diffuse);
  // Z up: the light's +Y is the scene's +Z.
  EXPECT_TRUE((light->rotation * Eigen::Vector3f::UnitY()).isApprox(Eigen::Vector3f::UnitZ(), 1e-6f));
  // The scene's Aces method maps to the engine's AcesFitted variant.
  EXPECT_EQ(*app.get<af::render::Tonemapping>(camera), af::render::Tonemapping::AcesFitted);

  // None_ adds no Tonemapping component at all, rather than one with a neutral value. This spawn
  // also passes no environment maps, hence no light.
  scene.visual.tonemapping.method = velkora_scene_descriptor::visuals::ToneMappingMethod::None_;
  const Entity plain = spawn(scene).front();
  EXPECT_FALSE(has<af::pbr::EnvironmentMapLight>(plain));
  EXPECT_FALSE(has<af::render::Tonemapping>(plain));
}

TEST_F(SpawnCamerasTest, ACompiledModelGivesEveryModuleTheCamerasRead) {
  // The model comes from arm_model and not from a CameraScene, so the fixture's spawn helper does
  // not apply and the steps are written out. This checks that a compiled model carries the data
  // that both the settings and spawn_cameras read.
  const tarvensim_core::model::Model model = tarvenapp_test::arm_model();
  const ShareCameraSetting settings = ShareCameraSetting::new_(model, std::nullopt, std::nullopt, false, false, false);
  EXPECT_EQ(settings.up_axis, Eigen::Vector3f::UnitZ());
  // Only the sign is checked. The radius scales the near and far distances of records that set
  // none, so a radius of zero would collapse both to zero.
  EXPECT_GT(settings.world_radius(), 0.0f);
  const std::vector<Entity> cameras = app.with_commands([&](af::ecs::Commands& commands) {
    return spawn_cameras(commands, model.store().get<tarvensim::plugins::camera::CameraModel>(), app.images(),
                         app.window, settings, app.root, WorldSlot{});
  });
  ASSERT_EQ(cameras.size(), 1u);
  EXPECT_EQ(app.get<af::transform::Name>(cameras[0])->value, "overview");
  EXPECT_FALSE(app.get<af::render::Camera>(cameras[0])->is_active) << "a compiled camera draws into the window";
}

}  // namespace
