/*
 * Renders a tiled workspace with an image viewport, an unbound viewport and two tabs, then selects
 * a tab, closes it and drags a splitter, with a screenshot after each step. A GUI system draws the
 * workspace each frame and stores the tab centres; the test reads those centres to aim the mouse
 * and the workspace state to see that a click has worked. The image is a checkerboard, so its
 * place and scale can be checked from single pixels computed from the recorded viewport frame,
 * independently of the goldens.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework_testing/frames_until.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/window_screenshot.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "velkora_editor_testing/editor_window.hpp"
#include "velkora_editor_testing/tab_geometry.hpp"
#include "support/workspace_app.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/inspector/inspector.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;

namespace af = app_framework;
namespace ecs = af::ecs;
namespace tiles = af::tiles;
namespace vp = velkora_editor::viewport;

// The colours differ clearly in each channel, and from the clear colour, so a sample from a wrong
// cell or from beside the image cannot pass.
constexpr Rgb kLight{230, 180, 40}, kDark{40, 70, 160};

/// 64×64 sRGB texels in 8-pixel cells, light where column + row is even.
af::image::Image checkerboard() {
  // The four bytes are one texel to fill with; the loop below overwrites them all.
  af::image::Image image =
      af::image::Image::filled(64, 64, af::render::TextureFormat::Rgba8UnormSrgb, std::vector<std::byte>(4));
  for (std::size_t y = 0; y < 64; ++y)
    for (std::size_t x = 0; x < 64; ++x) {
      // Integer division turns a texel into its cell. Texel (20, 28) is in column 2, row 3; the
      // sum 5 is odd, so it is dark. Texel (4, 4) is in cell (0, 0) and light.
      const Rgb& c = (x / 8 + y / 8) % 2 == 0 ? kLight : kDark;
      for (std::size_t k = 0; k < 3; ++k) image.data[(y * 64 + x) * 4 + k] = std::byte(c[k]);
      image.data[(y * 64 + x) * 4 + 3] = std::byte(255);
    }
  return image;
}

TEST(WorkspaceRender, TabsPanesAndACameraImageBeforeAndAfterClicksAndASplitterDrag) {
  af::app::App app;
  const ecs::Entity primary = add_editor_window(app, "workspace render test");
  register_workspace_kinds(app);
  app.init_resource<velkora_editor::editor::Editor>();
  app.init_resource<velkora_editor::inspector::InspectorControls>();
  ecs::World& world = app.world();
  // The window's camera came first: it has the primary GUI context.
  af::render::Camera image_camera;
  // Inactive, so that the camera does not render over the checkerboard it targets and the pane
  // shows the texels as made.
  image_camera.is_active = false;
  image_camera.target = af::render::ImageTarget{world.resource<af::asset::Assets<af::image::Image>>().add(checkerboard())};
  const ecs::Entity camera = world.spawn(image_camera);

  const ws::ViewerLayout image_view = vp::camera(vp::Viewport::builder(), camera).into_layout();
  // The layouts stay in named variables because their ids are the keys by which the test later
  // finds the binding, the tiles and the current view.
  const ws::ViewerLayout unbound = declare_viewport(), log = declare<TestLog>(), scenes = declare<Recording>();
  // The image viewport is on the left; on the right the unbound viewport stands above the tabs.
  // The workspace is shared because the GUI system draws it while the test reads its state.
  auto workspace = std::make_shared<ws::ViewerWorkspace>(*ws::ViewerWorkspace::from_layout(
      ws::ViewerLayout(ws::Horizontal{{image_view, ws::ViewerLayout(ws::Vertical{{unbound, ws::ViewerLayout(ws::Tabs{{log, scenes}})}})}}),
      world));
  auto centres = std::make_shared<std::map<tiles::TileId, ImVec2>>();
  app.add_systems(af::gui::GuiPrimaryContextPass,
                  af::app::system("workspace", [primary, workspace, centres](ecs::World& w) {
                    // Position and size apply to the next Begin. At the origin, and without
                    // padding, the workspace covers the 640×480 window, so tile coordinates can be
                    // used directly as mouse and screenshot coordinates.
                    ImGui::SetNextWindowPos(ImVec2(0, 0));
                    ImGui::SetNextWindowSize(ImVec2(640, 480));
                    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
                    // Having no background leaves the clear colour visible beside the fitted
                    // image, where check samples it.
                    ImGui::Begin("Workspace", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
                    // Begin has already taken the padding, so it is popped at once and does not
                    // reach windows begun inside the workspace.
                    ImGui::PopStyleVar();
                    workspace->draw(primary, w);
                    *centres = tab_centres(*workspace, w);
                    ImGui::End();
                  }).after("apply_default_style"));

  for (int i = 0; i < 3; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  const std::optional<unsigned long> xid = af::window::glfw::x11_window(world, primary);
  ASSERT_TRUE(xid);
  ASSERT_EQ(app_framework_testing::xdotool({"windowfocus", "--sync", std::to_string(*xid)}), 0);
  const auto move = [&](ImVec2 at) {
    ASSERT_EQ(app_framework_testing::xdotool({"mousemove", "--window", std::to_string(*xid), "--sync",
                                              std::to_string(int(at.x)), std::to_string(int(at.y))}),
              0);
  };
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  };
  // The entity bound to the image viewport; it is looked up once and used for each check and for
  // the drag.
  const ecs::Entity image_entity = *workspace->state.bindings.at(id_of(image_view));

  // The checker cell in column 2, row 3 (dark), found from the recorded frame: the image
  // fills the pane's shorter side and is centred on it.
  const auto check = [&](const af::image::Image& shot, const std::string& golden) {
    EXPECT_TRUE(app_framework_testing::matches_golden(shot, "velkora-editor", golden));
    // Read anew in each check, since the splitter drag changes the rectangle.
    const vp::ViewportFrame& frame = *world.get<vp::ViewportFrame>(image_entity);
    // Screen pixels per texel. A pane 256 wide and 400 high at the origin gives s = 4 and centre
    // (128, 200); the dark sample is then at (80, 184), the light one at (16, 88).
    const float s = std::min(frame.rect.width(), frame.rect.height()) / 64;
    const tiles::Vec2 c = frame.rect.center();
    const float x = c.x - 32 * s + 20 * s, y = c.y - 32 * s + 28 * s;  // (2.5, 3.5) cells of 8
    EXPECT_EQ(pixel(shot, int(x), int(y)), kDark) << golden << " at " << x << "," << y;
    EXPECT_EQ(pixel(shot, int(c.x - 32 * s + 4 * s), int(c.y - 32 * s + 4 * s)), kLight) << golden << ": cell (0, 0)";
    // Beside the fitted image the pane is unpainted: the clear colour, sRGB (10, 10, 10).
    const float side = frame.rect.width() > frame.rect.height() ? frame.rect.min.x + 2 : c.x;
    // The free strip lies along the longer side: a wide pane is sampled 2 pixels from its left
    // edge at mid height, a tall one 2 pixels below its top at mid width. In the 256 by 400 pane
    // that is (128, 2).
    const float top = frame.rect.width() > frame.rect.height() ? c.y : frame.rect.min.y + 2;
    EXPECT_EQ(pixel(shot, int(side), int(top)), (Rgb{10, 10, 10})) << golden;
  };
  const std::optional<af::image::Image> before = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(before);
  check(*before, "workspace");

  // Goes from the view's id to its tile, and from the tile to the centre recorded by the last
  // frame.
  move(centres->at(workspace->state.tile_index.at(id_of(scenes))));
  ASSERT_EQ(app_framework_testing::xdotool({"click", "1"}), 0);
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return workspace->state.current_view == id_of(scenes); }));
  // Takes the pointer off the tab, so that hover does not show in the screenshot.
  move({630, 470});
  frames(2);
  const std::optional<af::image::Image> selected = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(selected);
  check(*selected, "workspace_second_tab");

  // Looked up again rather than kept from the first click, as the centres are rewritten each
  // frame. Button 2, the middle one, closes the tab.
  move(centres->at(workspace->state.tile_index.at(id_of(scenes))));
  ASSERT_EQ(app_framework_testing::xdotool({"click", "2"}), 0);
  ASSERT_TRUE(
      app_framework_testing::frames_until(app, [&] { return !workspace->state.tile_index.contains(id_of(scenes)); }));
  move({630, 470});
  frames(2);
  const std::optional<af::image::Image> closed = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(closed);
  check(*closed, "workspace_tab_closed");

  // The splitter between the image viewport and the rest, dragged 100 points right.
  const tiles::Rect left = world.get<vp::ViewportFrame>(image_entity)->rect;
  // Rounded up because move cuts off fractions: an edge at 318.5 gives 319, while cutting would
  // give 318, still inside the viewport.
  const ImVec2 grip(std::ceil(left.max.x), left.center().y);
  move(grip);
  frames(2);
  ASSERT_EQ(app_framework_testing::xdotool({"mousedown", "1"}), 0);
  // Press, both moves and release each get frames of their own, so that ImGui sees a held button
  // travel rather than a single jump.
  frames(3);
  move({grip.x + 50, grip.y});
  frames(3);
  move({grip.x + 100, grip.y});
  frames(3);
  ASSERT_EQ(app_framework_testing::xdotool({"mouseup", "1"}), 0);
  // The drag covers 100 points, and 90 is enough to pass, which leaves room for rounding. A
  // viewport 300 wide has to become wider than 390.
  ASSERT_TRUE(app_framework_testing::frames_until(
      app, [&] { return world.get<vp::ViewportFrame>(image_entity)->rect.width() > left.width() + 90; }));
  move({630, 470});
  frames(2);
  const std::optional<af::image::Image> dragged = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(dragged);
  check(*dragged, "workspace_split_dragged");

  // Comes last, so that it covers the frames of all the steps above.
  expect_no_validation_errors(app);
}

}  // namespace velkora_editor_test
