/*
 * Switches the system camera between render products by command and checks the images, depth
 * usages and status that result. Commands change the main world at once, while the override depth
 * texture lives in the render world and follows only after an update. The fixture's camera member
 * is set by mode_app, so that has to run before the helpers that read the camera.
 */
#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "basic_render/overrides.hpp"
#include "render_toolkit/render_utils/override_utils.hpp"
#include "render_toolkit/render_utils/plugin.hpp"
#include "render_toolkit/scene/despawn_all_scenes.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit::render_utils {
namespace {

using namespace app_framework;
using render::TextureUsage;

class CameraRenderModeTest : public app_framework_testing::GpuTest {
protected:
  /// A lit box seen by the system camera, which draws into a 48 × 32 image.
  app::App& mode_app() {
    app::App& app = make_app();
    app.add_plugins(transform::TransformPlugin{});
    app.add_plugins(pbr::PbrPlugin{});
    app.add_plugins(RenderUtilsPlugin{false, false});
    ecs::World& main = app.world();
    main.spawn(mesh::Mesh3d{main.resource<asset::Assets<mesh::Mesh>>().add(mesh::cuboid({0.5f, 0.5f, 0.5f}))},
               pbr::MeshMaterial3d<pbr::StandardMaterial>{main.resource<asset::Assets<pbr::StandardMaterial>>().add(
                   pbr::StandardMaterial::from_color({0.8f, 0.8f, 0.8f, 1}))},
               transform::Transform{});
    camera = spawn_system_camera(app, 48, 32);
    // The tests rely on the camera having its OverridePass once this first frame has run.
    app.update();
    return app;
  }
  // Static, and returns the entity without storing it: a second system camera can be added while
  // `camera` still names the first.
  static ecs::Entity spawn_system_camera(app::App& app, std::uint32_t width, std::uint32_t height) {
    render::Camera settings;
    // A target image of its own lets each camera have its own size, which the override images
    // follow.
    settings.target = render::ImageTarget{app_framework_testing::add_target_image(app, width, height)};
    return app.world().spawn(settings, render::Camera3d{}, render::Projection{render::PerspectiveProjection{}},
                             app_framework_testing::looking_at({2, 2, 3}, {0, 0, 0}), spawn::camera::SystemCamera{});
  }
  static void queue(app::App& app, auto command) {
    // The queue is applied before this returns, so a test can check the main world on its next
    // line without running a frame.
    ecs::CommandQueue commands;
    ecs::Commands(app.world(), commands).queue(std::move(command));
    commands.apply(app.world());
  }
  /// The usages of the override depth texture the render world made for the camera.
  std::optional<std::uint32_t> override_depth_usages(app::App& app) const {
    // Goes from the main-world camera to its render-world twin. Empty when there is no twin yet or
    // the twin has no override depth texture, so callers assert on the result before they
    // dereference it.
    const auto* twin = app.world().get<render::RenderEntity>(camera);
    const auto* depth = twin ? render::render_app(app).world().get<basic_render::OverrideDepthTexture>(twin->id) : nullptr;
    return depth ? std::optional(depth->texture.texture->descriptor().usage) : std::nullopt;
  }
  // Dereferences without a check: the camera must already have an OverridePass.
  const basic_render::OverridePass& pass(app::App& app) const { return *app.world().get<basic_render::OverridePass>(camera); }

  ecs::Entity camera;
};

TEST_F(CameraRenderModeTest, DepthBindsTheDepthTextureColourOnlyDrawsIntoItAndOtherProductsMakeNoImage) {
  app::App& app = mode_app();
  ASSERT_TRUE(app.world().has<basic_render::OverridePass>(camera));
  EXPECT_EQ(pass(app).width, 48u);

  queue(app, SwitchCameraRenderModeCmd{true, 2});
  // The camera's setting changes with the command itself; the render world's texture is checked
  // only after the update below.
  EXPECT_EQ(app.world().get<render::Camera3d>(camera)->depth_texture_usages,
            TextureUsage::RenderAttachment | TextureUsage::TextureBinding);
  ASSERT_TRUE(pass(app).depth_image);
  app.update();
  ASSERT_TRUE(override_depth_usages(app));
  EXPECT_TRUE(*override_depth_usages(app) & TextureUsage::TextureBinding);
  for (int i = 0; i < 3; ++i) app.update();

  queue(app, SwitchCameraRenderModeCmd{true, 0});
  // Going back must take the extra TextureBinding usage away again, and the depth image made for
  // the other product must go too.
  EXPECT_EQ(app.world().get<render::Camera3d>(camera)->depth_texture_usages, TextureUsage::RenderAttachment);
  app.update();
  ASSERT_TRUE(override_depth_usages(app));
  EXPECT_FALSE(*override_depth_usages(app) & TextureUsage::TextureBinding);
  EXPECT_FALSE(pass(app).color_image || pass(app).depth_image);

  queue(app, SwitchCameraRenderModeCmd{false, 3});
  // The switch is accepted and recorded although this product needs neither a colour nor a depth
  // image.
  EXPECT_EQ(app.world().resource<CameraRenderModeStatus>(), (CameraRenderModeStatus{false, 3}));
  EXPECT_FALSE(pass(app).color_image || pass(app).depth_image);
  for (int i = 0; i < 3; ++i) app.update();
}

TEST_F(CameraRenderModeTest, AResizeMakesTheProductImageOnceAndTwoSystemCamerasNone) {
  app::App& app = mode_app();
  queue(app, SwitchCameraRenderModeCmd{false, 1});
  // The command has already made the colour image, with no frame in between. Its id is the
  // baseline for telling a kept image from a new one.
  const auto first = pass(app).color_image->id();
  app.update();
  EXPECT_EQ(pass(app).color_image->id(), first) << "the same size keeps the image";

  // The resize is a swap to a larger target. The next update notices the new size and replaces the
  // image, which then takes the target's width of 64.
  app.world().get_mut<render::Camera>(camera)->get_mut().target =
      render::ImageTarget{app_framework_testing::add_target_image(app, 64, 40)};
  app.update();
  const auto second = pass(app).color_image->id();
  EXPECT_NE(second, first);
  EXPECT_EQ(app.world().resource<asset::Assets<image::Image>>().get(second)->width, 64u);
  // An image remade on every frame would show up here as a changing id.
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(pass(app).color_image->id(), second) << "made once per size change";

  // With two system cameras the switch to {true, 2} is not taken: the status stays at {false, 1}
  // and the first camera keeps its image.
  spawn_system_camera(app, 16, 16);
  queue(app, SwitchCameraRenderModeCmd{true, 2});
  app.update();
  EXPECT_EQ(app.world().resource<CameraRenderModeStatus>(), (CameraRenderModeStatus{false, 1}));
  EXPECT_EQ(pass(app).color_image->id(), second);

  // Despawning all scenes puts the mode back to {true, 0}, even though the switch before it had no
  // effect.
  queue(app, scene::DespawnAllScenes{});
  EXPECT_EQ(app.world().resource<CameraRenderModeStatus>(), (CameraRenderModeStatus{true, 0}));
}

}  // namespace
}  // namespace render_toolkit::render_utils
