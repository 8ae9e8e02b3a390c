/*
 * Clicks on two boxes in a real window and checks the selection both as component state and as
 * pixels. The fixture builds the scene; the test waits for the first complete picture, then
 * clicks, Shift-clicks and clicks the background, running frames after each step until the state
 * has changed. Expected colours are computed from the shading formula, not read from a golden, so
 * the two checks are independent. That works only while the eye, projection and light given to the
 * scene are the constants used in the calculation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Geometry>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/core_3d_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/window_screenshot.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/scene/material_binding.hpp"
#include "render_toolkit/scene/render_mesh_bundle.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/scene_selection/scene_selection_plugin.hpp"
#include "render_toolkit/selection_highlight/selection_highlight_plugin.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/spawn/mesh/spawn_visual_mesh.hpp"
#include "velkora_editor_testing/editor_window.hpp"

namespace render_toolkit::scene_selection {
namespace {

namespace af = app_framework;
using velkora_editor_testing::pixel;
using velkora_editor_testing::Rgb;

constexpr int kWidth = 256, kHeight = 192;
// Used both for the light in the scene and in the expected radiance, so the two cannot drift
// apart.
constexpr float kIlluminance = 2.0f;
const Eigen::Vector3f kEye(0, 0, 4);
// The field of view is π/4, or 45°. The camera and pixel_of share this projection, so a computed
// pixel lies where the camera draws the point.
const app_framework::render::Projection kProjection{app_framework::render::PerspectiveProjection{0.7853982f, 0.1f, 100.0f}};
/// The front faces' centres of the boxes of worlds 0 and 1 (half size 0.4, at x = ∓0.6).
const Eigen::Vector3f kRedFace(-0.6f, 0, 0.4f), kBlueFace(0.6f, 0, 0.4f);

/// Linear radiance of a front face (normal +Z) of the standard material of linear
/// `base` seen from the eye, lit by the directional light shining along −Z:
///   L = (base / π + D · V · F) · (n · l) · E, with n = l = +Z,
///   D = α² / (π ((n·h)²(α² − 1) + 1)²), V = 0.5 / ((n·l)√((n·v)²(1 − α²) + α²) + (n·v)√((n·l)²(1 − α²) + α²)),
///   F = F0 + (f90 − F0)(1 − v·h)⁵, α = 0.5² (perceptual roughness 0.5), F0 = 0.16 · 0.5², f90 = 16.5 · F0.
Eigen::Vector3f lit_front_face(const Eigen::Vector3f& base, const Eigen::Vector3f& point) {
  // The light direction equals the normal, so n · l is 1 throughout. For the red box's face v is
  // (-0.6, 0, 0.4) to the eye, about (0.164, 0, 0.986), and h lies halfway between v and the
  // normal, which makes n · h and v · h equal, about 0.997.
  const Eigen::Vector3f n = Eigen::Vector3f::UnitZ(), l = n, v = (kEye - point).normalized(), h = (l + v).normalized();
  const float a2 = 0.25f * 0.25f, nov = n.dot(v), nol = 1.0f, noh = n.dot(h), voh = v.dot(h);
  const float pi = std::numbers::pi_v<float>;
  // The denominator of D, factored to use fewer products. With α² = 0.0625 and n · h ≈ 0.997 it is
  // about 0.069, which gives D ≈ 4.19.
  const float f = (noh * a2 - noh) * noh + 1.0f;
  const float d = a2 / (pi * f * f);
  const float vis = 0.5f / (nol * std::sqrt((nov - a2 * nov) * nov + a2) + nov * std::sqrt((nol - a2 * nol) * nol + a2));
  // F0 is 0.04 and f90 is 0.66, so the clamp changes nothing for this material.
  const float f0 = 0.16f * 0.25f, f90 = std::clamp(16.5f * f0, 0.0f, 1.0f);
  // With v · h so close to 1 the fifth power all but vanishes, and the Fresnel term stays at about
  // 0.04.
  const float fresnel = f0 + (f90 - f0) * std::pow(1.0f - voh, 5.0f);
  // The specular part, about 4.19 · 0.253 · 0.04 ≈ 0.042, is added equally to each channel. The
  // highlight green (0.2, 0.9, 0.3) on the red box's face thus becomes about (0.212, 0.658,
  // 0.276).
  return (base / pi + Eigen::Vector3f::Constant(d * vis * fresnel)) * nol * kIlluminance;
}

/// The window's sRGB pixel of a linear colour.
Rgb srgb_pixel(const Eigen::Vector3f& linear) {
  Rgb out;
  // Nothing is clamped here: even a base of 1 reaches only about 0.72 under this light. The green
  // example above comes out near (127, 212, 143).
  for (int c = 0; c < 3; ++c) out[c] = static_cast<int>(std::lround(af::render::linear_to_srgb(linear[c]) * 255.0f));
  return out;
}

::testing::AssertionResult near(const Rgb& actual, const Rgb& expected) {
  // Two steps per channel absorb the rounding differences between this calculation and the GPU's.
  // The first channel beyond that fails, and the message shows both whole colours.
  for (int c = 0; c < 3; ++c)
    if (std::abs(actual[c] - expected[c]) > 2)
      return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                           << ") is not within 2 of (" << expected[0] << ", " << expected[1] << ", "
                                           << expected[2] << ")";
  return ::testing::AssertionSuccess();
}

/// Two worlds, each a scene root with one box (half size 0.4), red in world 0 at x = −0.6
/// and blue in world 1 at x = 0.6, spawned through the mesh spawner with a per-world
/// material and their selection tags; a system camera at (0, 0, 4) looking down −Z that
/// sees both worlds, a 2-lux directional light along −Z, no ambient light; selection and
/// the default highlight.
class SelectionRender : public ::testing::Test {
protected:
  void SetUp() override {
    af::window::WindowPlugin windows;
    windows.primary_window->title = "selection render test";
    windows.primary_window->resolution = af::window::WindowResolution::logical(kWidth, kHeight);
    windows.primary_window->present_mode = af::window::PresentMode::AutoNoVsync;
    af::render::RenderCreation creation;
    creation.application_name = "render_toolkit_window_tests";
    creation.validation = true;
    app.add_plugins(af::input::InputPlugin{})
        .add_plugins(windows)
        .add_plugins(af::window::glfw::WindowShellPlugin{})
        .add_plugins(af::asset::AssetPlugin{})
        .add_plugins(af::render::RenderPlugin(creation))
        .add_plugins(af::image::ImagePlugin{})
        .add_plugins(af::transform::TransformPlugin{})
        .add_plugins(af::pbr::PbrPlugin{})
        .add_plugins(af::render::AntiAliasingPlugin{})
        .add_plugins(SceneSelectionPlugin{})
        .add_plugins(selection_highlight::DefaultSelectionHighlightPlugin{});
    af::ecs::World& world = app.world();
    primary = std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(world).single());
    world.resource<af::pbr::AmbientLight>().brightness = 0.0f;

    af::render::Camera camera;
    camera.target = af::render::WindowTarget{primary};
    camera.clear_color = af::render::LinearRgba{0, 0, 0, 1};
    // The camera has a position but no rotation, and pixel_of relies on that by subtracting the
    // eye alone. Tone mapping and dithering are off and the exposure multiplier is 1, so a pixel
    // is just the sRGB form of the radiance that lit_front_face computes.
    world.spawn(camera, af::render::Camera3d{}, af::transform::Transform::from_xyz(kEye.x(), kEye.y(), kEye.z()),
                kProjection, af::render::Tonemapping::None, af::render::DebandDither::Disabled,
                af::render::Exposure::from_multiplier(1.0f), spawn::camera::SystemCamera{},
                render_layers_utils::default_system_render_layers(2, 8));
    af::pbr::DirectionalLight light;
    light.illuminance = kIlluminance;
    // No transform is given, so the light keeps its unrotated direction along -Z, which is the l =
    // +Z of the formula.
    world.spawn(light);

    af::asset::AssetServer& server = world.resource<af::asset::AssetServer>();
    std::vector<std::unique_ptr<shader::BoxedMaterialHandle>> per_world;
    // The position in this list is the world index: red goes to world 0 and blue to world 1. The
    // order must match the x offsets chosen in the loop below.
    for (const af::render::LinearRgba color : {af::render::LinearRgba{0.8f, 0.1f, 0.1f, 1}, af::render::LinearRgba{0.1f, 0.1f, 0.8f, 1}})
      per_world.push_back(shader::add_boxed_material(server, shader::make_boxed_material(af::pbr::StandardMaterial::from_color(color))));
    const scene::MaterialBinding binding = scene::MaterialBinding::per_world(std::move(per_world));
    const auto box = server.add(af::mesh::cuboid({0.4f, 0.4f, 0.4f}));
    af::ecs::CommandQueue queue;
    af::ecs::Commands commands(world, queue);
    for (std::size_t w = 0; w < 2; ++w) {
      // The root is spawned directly because its entity is needed at once for the tags and as the
      // parent. It also carries the offset that puts the box at x = -0.6 or 0.6.
      const af::ecs::Entity root =
          world.spawn(scene::SceneMeta{}, af::transform::Transform::from_xyz(w == 0 ? -0.6f : 0.6f, 0, 0));
      const scene::RenderMeshBundle bundle{box, binding, std::nullopt, scene::SelectionTags{{root, 0}, {w, 0, 0}, {1}}};
      spawn::mesh::VisualMeshes visual;
      visual.bundles = {bundle};
      spawn::mesh::spawn_visual_mesh(visual, commands, root, w);
    }
    // The spawner only records commands; until they are applied here the world has the two roots
    // but no boxes.
    queue.apply(world);
  }
  // Also runs when an assertion has ended the test early, so validation errors are reported then
  // too.
  void TearDown() override { velkora_editor_testing::expect_no_validation_errors(app); }

  /// The window pixel that shows world point `p`.
  Eigen::Vector2i pixel_of(const Eigen::Vector3f& p) const {
    const Eigen::Matrix4f clip_from_view = kProjection.clip_from_view(kWidth, kHeight);
    // The point relative to the eye is already in view space. For the red face that is (-0.6, 0,
    // -3.6), giving w = 3.6 and an x of about -0.302 after the division.
    const Eigen::Vector4f clip = clip_from_view * (p - kEye).homogeneous();
    const Eigen::Vector2f ndc = clip.head<2>() / clip.w();
    // The y axis is flipped because pixel rows count downwards. The red face's centre lands at
    // (89, 96) and the blue one's at (166, 96).
    return {static_cast<int>(std::floor((ndc.x() * 0.5f + 0.5f) * kWidth)),
            static_cast<int>(std::floor((0.5f - ndc.y() * 0.5f) * kHeight))};
  }
  // The qualified name is required, since this member hides the free function. ASSERT_EQ returns
  // from the wrapper only, not from the test that calls it.
  void xdotool(const std::vector<std::string>& args) { ASSERT_EQ(app_framework_testing::xdotool(args), 0); }
  void click_at(const Eigen::Vector2i& at) {
    // Needs xid, which the test sets once the window has been drawn.
    xdotool({"mousemove", "--window", std::to_string(*xid), "--sync", std::to_string(at.x()), std::to_string(at.y())});
    // The cursor reaches the window's pointer before the button does.
    ASSERT_TRUE(app_framework_testing::frames_until(app, [&] {
      const auto& cursor = app.world().get<af::window::Window>(primary)->cursor_position;
      return cursor && cursor->x == at.x() && cursor->y == at.y();
    }));
    // Sends press and release together and returns before the app has seen either, so callers must
    // run frames until the effect shows.
    xdotool({"click", "1"});
  }
  bool is_selected(const Eigen::Vector3f& face) {
    for (const auto& [selection, transform] :
         af::ecs::query<std::tuple<ScenePickSelection, af::transform::GlobalTransform>>(app.world()).items())
      if (std::abs(transform.affine.translation().x() - face.x()) < 1e-4f) return selection.selected;
    return false;
  }
  bool shift_held() {
    // Reads the left key only, the one that xdotool's "shift" presses.
    return app.world().resource<af::input::ButtonInput<af::input::KeyCode>>().pressed(af::input::KeyCode::ShiftLeft);
  }

  af::app::App app;
  af::ecs::Entity primary;
  std::optional<unsigned long> xid;
};

TEST_F(SelectionRender, AClickTurnsTheRedBoxGreenAShiftClickAddsTheBlueOneAndTheBackgroundClearsBoth) {
  // Until both boxes are drawn: the pipelines compile on a worker, which takes a while
  // the first time.
  const auto& stats = af::render::render_app(app).world().resource<af::pbr::PbrRenderStats>();
  // The limit keeps a pipeline that never becomes ready from hanging the run. The loop ends in
  // either case, and the two assertions after it tell which condition was not met.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!(stats.queued_items > 0 && stats.skipped_items == 0) && std::chrono::steady_clock::now() < give_up)
    ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  ASSERT_GT(stats.queued_items, 0u);
  ASSERT_EQ(stats.skipped_items, 0u);
  xid = af::window::glfw::x11_window(app.world(), primary);
  ASSERT_TRUE(xid);
  // X11 sends key events to the focused window, so without this the Shift key would not reach the
  // app.
  xdotool({"windowfocus", "--sync", std::to_string(*xid)});
  // The background point is in row 12, well above the boxes, whose front faces begin near row 70.
  const Eigen::Vector2i red = pixel_of(kRedFace), blue = pixel_of(kBlueFace), background{kWidth / 2, 12};
  const Eigen::Vector3f red_own(0.8f, 0.1f, 0.1f), blue_own(0.1f, 0.1f, 0.8f), green(0.2f, 0.9f, 0.3f);
  // A lambda that returns a value cannot use ASSERT macros, so a missing picture is reported with
  // EXPECT and handed back empty; callers assert on the result before reading pixels.
  const auto shot = [&](const char* golden) {
    std::optional<af::image::Image> picture = app_framework_testing::window_screenshot(app, primary);
    EXPECT_TRUE(picture) << golden;
    if (picture) {
      EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "render-toolkit", golden));
    }
    return picture;
  };

  click_at(red);
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return is_selected(kRedFace); }));
  const auto first = shot("selection_red_clicked");
  ASSERT_TRUE(first);
  // Green is the highlight's colour, not the box's own, and the blue box must still show its own
  // colour.
  EXPECT_TRUE(near(pixel(*first, red.x(), red.y()), srgb_pixel(lit_front_face(green, kRedFace)))) << "the red box is green";
  EXPECT_TRUE(near(pixel(*first, blue.x(), blue.y()), srgb_pixel(lit_front_face(blue_own, kBlueFace))));

  xdotool({"keydown", "shift"});
  // The click must come after the app has seen Shift, or it would count as a plain click and
  // replace the selection.
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return shift_held(); }));
  click_at(blue);
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return is_selected(kBlueFace); }));
  xdotool({"keyup", "shift"});
  // Shift has to be up in the app's view before the background click, so that this click is a
  // plain one.
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return !shift_held(); }));
  EXPECT_TRUE(is_selected(kRedFace)) << "Shift added the blue box";
  const auto both = shot("selection_shift_clicked");
  ASSERT_TRUE(both);
  EXPECT_TRUE(near(pixel(*both, red.x(), red.y()), srgb_pixel(lit_front_face(green, kRedFace))));
  EXPECT_TRUE(near(pixel(*both, blue.x(), blue.y()), srgb_pixel(lit_front_face(green, kBlueFace))));

  click_at(background);
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return !is_selected(kRedFace) && !is_selected(kBlueFace); }));
  const auto cleared = shot("selection_cleared");
  ASSERT_TRUE(cleared);
  // Both boxes must be back to their own per-world materials, which shows that the highlight
  // replaced them only for as long as the selection lasted.
  EXPECT_TRUE(near(pixel(*cleared, red.x(), red.y()), srgb_pixel(lit_front_face(red_own, kRedFace))));
  EXPECT_TRUE(near(pixel(*cleared, blue.x(), blue.y()), srgb_pixel(lit_front_face(blue_own, kBlueFace))));
  EXPECT_EQ(pixel(*cleared, background.x(), background.y()), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace render_toolkit::scene_selection
