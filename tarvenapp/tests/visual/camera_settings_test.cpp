// The values every camera of a scene shares, the view distances, projections and render
// targets made from them.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "support/camera_models.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/visual/camera/camera_projection.hpp"
#include "tarvenapp/visual/camera/render_target.hpp"
#include "tarvenapp/visual/camera/share_camera_setting.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/world_bound.hpp"

namespace {

using namespace tarvenapp::visual::camera;
using tarvenapp_test::CameraScene;
namespace af = app_framework;
namespace vsd = velkora_scene_descriptor::visuals;

// Builds models from a CameraScene, turns them into the settings that all cameras share, and
// checks what is derived from those. ShareCameraSetting::new_ gathers values from several modules
// of the model and faults when one is absent; the distance functions then combine these settings
// with a single camera's record. Projections, the up-axis rotation and render targets are made
// from plain arguments and tested without a model. Nothing here renders: the checks read values
// and image descriptions only.
ShareCameraSetting settings_of(const CameraScene& scene, bool ssao = false, bool ssgi = false, bool oit = false) {
  return ShareCameraSetting::new_(tarvenapp_test::camera_model(scene), std::nullopt, std::nullopt, ssao, ssgi, oit);
}

TEST(ShareCameraSettingTest, TakesTheWorldBoundVisualsAndFreeCameraAngles) {
  CameraScene scene;
  // The values differ from one another, so a setting filled from the wrong source shows up.
  scene.visual.haze = std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f};
  scene.visual.z_near = 0.02f;
  scene.visual.z_far = 30.0f;
  scene.visual.env_map_intensity = 500.0f;
  scene.visual.disable_near_clip = true;
  scene.visual.tonemapping.method = vsd::ToneMappingMethod::Aces;
  scene.azimuth = 120.0f;
  scene.elevation = -20.0f;
  const ShareCameraSetting s = settings_of(scene, false, true, true);
  EXPECT_EQ(*s.world_half_extents, Eigen::Vector3f(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(*s.world_center, Eigen::Vector3f(1.0f, 0.0f, 2.0f));
  // The radius is the length of the half extents: √(4 + 4 + 4) = √12 ≈ 3.46.
  EXPECT_FLOAT_EQ(s.world_radius(), std::sqrt(12.0f));
  EXPECT_EQ(s.haze, scene.visual.haze);
  EXPECT_EQ(s.near_factor, 0.02f);
  EXPECT_EQ(s.far_factor, 30.0f);
  EXPECT_EQ(s.environment_intensity, 500.0f);
  EXPECT_EQ(s.free_azimuth, 120.0f);
  EXPECT_EQ(s.free_elevation, -20.0f);
  EXPECT_TRUE(s.disable_near_clip);
  EXPECT_TRUE(s.aces_tonemapping);
  EXPECT_TRUE(s.ssgi);
  EXPECT_TRUE(s.oit);
  scene.visual.tonemapping.method = vsd::ToneMappingMethod::None_;
  EXPECT_FALSE(settings_of(scene).aces_tonemapping);
  // Default settings have no world bound, and the radius of 1 keeps distances scaled by it from
  // collapsing to zero.
  EXPECT_EQ(ShareCameraSetting{}.world_radius(), 1.0f) << "no bound: radius 1";
}

TEST(ShareCameraSettingTest, UpAxisIsTheLowLevelScenesAxis) {
  const struct {
    std::uint64_t index;
    Eigen::Vector3f axis;
  } cases[] = {{0, Eigen::Vector3f::UnitX()}, {1, Eigen::Vector3f::UnitY()}, {2, Eigen::Vector3f::UnitZ()}};
  for (const auto& c : cases) {
    CameraScene scene;
    scene.up_axis = c.index;
    EXPECT_EQ(settings_of(scene).up_axis, c.axis) << c.index;
  }
  CameraScene scene;
  // The axes end at index 2, and 3 must fault instead of falling back to some default axis.
  scene.up_axis = 3;
  EXPECT_THROW(settings_of(scene), tarven_utils::Fault);
}

TEST(ShareCameraSettingTest, AmbientOcclusionOnlyWithoutGlobalIllumination) {
  // Stored occlusion is ssao and not ssgi: asking for both keeps global illumination and drops
  // occlusion, while ssgi itself passes through unchanged.
  const struct {
    bool ssao, ssgi, stored;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, false}, {true, true, false}};
  for (const auto& c : cases) {
    const ShareCameraSetting s = settings_of(CameraScene{}, c.ssao, c.ssgi);
    EXPECT_EQ(s.ssao, c.stored) << c.ssao << c.ssgi;
    EXPECT_EQ(s.ssgi, c.ssgi);
  }
}

TEST(ShareCameraSettingTest, MissingModulesAreFaultsNamingTheType) {
  using tarvensim::compiler::Visuals;
  using tarvensim::plugins::camera::CameraModel;
  using tarvensim_core::model::scene::LowPhyScene;
  using tarvensim_hl::model::WorldBound;
  // Each lambda captures nothing, so it converts to a plain function pointer and removes exactly
  // one module. The scene's message begins with "Data" where the others begin with "Type", so the
  // texts are compared in full.
  const struct {
    void (*remove)(tarvensim_core::model::Model&);
    const char* message;
  } cases[] = {
      {[](auto& m) { m.store_mut().template remove<CameraModel>(); },
       "Type not found: \"tarvensim::plugins::camera::CameraModel\""},
      {[](auto& m) { m.store_mut().template remove<Visuals>(); }, "Type not found: \"tarvensim::compiler::Visuals\""},
      {[](auto& m) { m.store_mut().template remove<WorldBound>(); },
       "Type not found: \"tarvensim_hl::model::WorldBound\""},
      {[](auto& m) { m.store_mut().template remove<LowPhyScene>(); },
       "Data not found: \"tarvensim_core::model::scene::LowPhyScene\""},
  };
  for (const auto& c : cases) {
    // A new model for each row, since a removed module would otherwise still be missing in the
    // next and could fault first.
    tarvensim_core::model::Model model = tarvenapp_test::camera_model(CameraScene{});
    c.remove(model);
    try {
      ShareCameraSetting::new_(model, std::nullopt, std::nullopt, false, false, false);
      // Reached only when new_ returns, so a missing fault cannot pass silently.
      ADD_FAILURE() << "no fault for " << c.message;
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_STREQ(fault.what(), c.message);
    }
  }
}

TEST(CameraDistancesTest, NearAndFarFollowTheRecordElseTheWorldRadius) {
  ShareCameraSetting s;
  // √(0 + 9 + 16) gives a whole number, which keeps the expected distances below easy to follow.
  s.world_half_extents = Eigen::Vector3f(0.0f, 3.0f, 4.0f);  // R = 5
  s.near_factor = 0.01f;
  s.far_factor = 50.0f;
  // A positive recorded distance is used as it is. Zero or a negative one means unset and gives
  // factor times radius: 0.01 · 5 = 0.05 for near, 50 · 5 = 250 for far. Disabling the near clip
  // gives 0.001 even over a recorded 0.2 and leaves far alone.
  const struct {
    bool disable_near_clip;
    float znear, zfar;
    float near, far;
  } cases[] = {
      {false, 0.2f, 20.0f, 0.2f, 20.0f},  {false, 0.0f, 0.0f, 0.05f, 250.0f}, {false, -1.0f, -1.0f, 0.05f, 250.0f},
      {true, 0.2f, 20.0f, 0.001f, 20.0f}, {true, 0.0f, 0.0f, 0.001f, 250.0f},
  };
  for (const auto& c : cases) {
    s.disable_near_clip = c.disable_near_clip;
    EXPECT_FLOAT_EQ(camera_near(s, c.znear), c.near) << c.znear << " " << c.disable_near_clip;
    EXPECT_FLOAT_EQ(scene_camera_far(s, c.zfar), c.far) << c.zfar;
    EXPECT_FLOAT_EQ(system_camera_far(s), 250.0f) << "the system camera ignores the record's far";
  }
}

TEST(CameraProjectionTest, PerspectiveTakesTheFieldOfViewOrthographicTheDefaults) {
  const af::render::Projection perspective = camera_projection(false, 90.0f, 0.5f, 40.0f);
  const auto& p = std::get<af::render::PerspectiveProjection>(perspective.kind);
  // The field of view goes in as degrees and is stored in radians: 90 becomes π/2.
  EXPECT_FLOAT_EQ(p.fov, std::numbers::pi_v<float> / 2);
  EXPECT_EQ(p.near, 0.5f);
  EXPECT_EQ(p.far, 40.0f);
  // Gets the same field of view and distances as above, but must ignore them and keep its own
  // defaults.
  const af::render::Projection orthographic = camera_projection(true, 90.0f, 0.5f, 40.0f);
  const auto& o = std::get<af::render::OrthographicProjection>(orthographic.kind);
  EXPECT_EQ(o.near, 0.0f);
  EXPECT_EQ(o.far, 1000.0f);
  EXPECT_EQ(o.scale, 1.0f);
}

TEST(CameraProjectionTest, UpAxisRotationTurnsYOntoTheUpAxis) {
  // The conversions make the list hold real vectors rather than Eigen's unit-vector expressions.
  for (const Eigen::Vector3f& up : {Eigen::Vector3f(Eigen::Vector3f::UnitX()), Eigen::Vector3f(Eigen::Vector3f::UnitY()),
                                  Eigen::Vector3f(Eigen::Vector3f::UnitZ())}) {
    const Eigen::Quaternionf u = up_axis_rotation(up);
    EXPECT_TRUE((u * Eigen::Vector3f::UnitY()).isApprox(up, 1e-6f)) << up.transpose();
    EXPECT_NEAR(u.norm(), 1.0f, 1e-6f);
  }
  // With Y already up nothing may turn, so the result must be the identity and not some spin about
  // Y.
  EXPECT_TRUE(up_axis_rotation(Eigen::Vector3f::UnitY()).isApprox(Eigen::Quaternionf::Identity()));
}

TEST(CameraRenderTargetTest, ImageWordsMakeImagesTheWindowWordTheWindow) {
  af::asset::Assets<af::image::Image> images;
  // An invented id is enough: no world exists here, and the function passes the window on without
  // looking it up.
  const af::ecs::Entity window{7, 2};

  auto [image_target, image_is_window] = create_camera_render_target(tarvenapp_test::image_target(320, 240), images, window);
  EXPECT_FALSE(image_is_window);
  const auto& target = std::get<af::render::ImageTarget>(image_target);
  EXPECT_EQ(target.scale_factor, 1.0f);
  // A strong handle keeps the image alive for as long as the target holds it.
  EXPECT_TRUE(target.handle.is_strong());
  const af::image::Image* image = images.get(target.handle.id());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 320u);
  EXPECT_EQ(image->height, 240u);
  EXPECT_EQ(image->layers, 1u);
  EXPECT_EQ(image->mip_level_count, 1u);
  EXPECT_EQ(image->format, af::render::TextureFormat::Rgba8UnormSrgb);
  EXPECT_EQ(image->view_dimension, af::render::TextureViewDimension::D2);
  // No pixels are supplied: the image is there to be drawn into.
  EXPECT_TRUE(image->data.empty());
  EXPECT_EQ(image->asset_usage, af::image::RenderAssetUsages::Both);
  // The camera draws into the image and others sample it, so both usages are needed. The mask in
  // the check lets further usages be present.
  const std::uint32_t drawn_and_sampled = af::render::TextureUsage::TextureBinding | af::render::TextureUsage::RenderAttachment;
  EXPECT_EQ(image->texture_usage & drawn_and_sampled, drawn_and_sampled);

  // The third word sets only its upper 32 bits, so one zero half is enough to mean the window.
  // Without a window the target still is a window target, holding kNoWindow.
  const struct {
    std::uint64_t word;
    std::optional<af::ecs::Entity> window;
    af::ecs::Entity drawn_into;
  } windows[] = {{0, window, window}, {0, std::nullopt, kNoWindow}, {std::uint64_t{640} << 32, window, window}};
  for (const auto& c : windows) {
    auto [window_target, is_window] = create_camera_render_target(c.word, images, c.window);
    EXPECT_TRUE(is_window) << c.word;
    EXPECT_EQ(std::get<af::render::WindowTarget>(window_target).window, c.drawn_into) << c.word;
  }
  // Only the first call, the one with an image word, may have added to the assets.
  EXPECT_EQ(images.len(), 1u) << "window targets make no image";
}

}  // namespace
