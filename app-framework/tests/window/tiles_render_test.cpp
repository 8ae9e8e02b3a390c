#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/tiles/tree_ui.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/hang_limit.hpp"
#include "app_framework_testing/x11_driver.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::tiles;
using namespace std::chrono_literals;

struct Swatch {
  std::string title;
  ImU32 fill;
};

constexpr ImU32 kBar = IM_COL32(30, 40, 70, 255);
constexpr ImU32 kActiveTab = IM_COL32(200, 120, 40, 255);
constexpr ImU32 kHoveredTab = IM_COL32(40, 160, 90, 255);
constexpr ImU32 kIdleTab = IM_COL32(70, 70, 80, 255);
constexpr ImU32 kStroke = IM_COL32(220, 60, 60, 255);

/// Panes filled with their colour; tabs, bar and splitters in colours and sizes of its own.
class SwatchBehavior final : public Behavior<Swatch> {
public:
  UiResponse pane_ui(TileId, Swatch& pane) override {
    const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImGui::GetWindowDrawList()->AddRectFilled(min, ImVec2(min.x + size.x, min.y + size.y), pane.fill);
    return UiResponse::None;
  }
  std::string tab_title_for_pane(const Swatch& pane) override { return pane.title; }
  TabResponse on_tab_button(const Tiles<Swatch>& tiles, TileId tile, TabResponse response) override {
    tabs[tiles.get_pane(tile)->title] = response;
    return response;
  }
  ImU32 tab_bg_color(const Tiles<Swatch>&, TileId, const TabState& state) override {
    return state.active ? kActiveTab : state.hovered ? kHoveredTab : kIdleTab;
  }
  ImU32 tab_text_color(const Tiles<Swatch>&, TileId, const TabState& state) override {
    return state.active ? IM_COL32(20, 20, 20, 255) : IM_COL32(230, 230, 230, 255);
  }
  ImU32 tab_bar_color() override { return kBar; }
  float tab_bar_height() override { return 30; }
  float tab_title_spacing() override { return 10; }
  float gap_width() override { return 5; }
  Stroke resize_stroke(ResizeState state) override {
    return state == ResizeState::Idle ? Stroke{2, kStroke} : Stroke{3, IM_COL32(255, 255, 255, 255)};
  }
  SimplificationOptions simplification_options() override { return SimplificationOptions::all(); }

  std::map<std::string, TabResponse> tabs;
};

Tree<Swatch> three_way_split() {
  Tiles<Swatch> tiles;
  const auto pane = [&](const char* title, ImU32 fill) { return tiles.insert_pane(Swatch{title, fill}); };
  const TileId left = tiles.insert_tab_tile({pane("Scene", IM_COL32(60, 90, 140, 255)), pane("Log", IM_COL32(0, 0, 0, 255))});
  const TileId middle = tiles.insert_tab_tile({pane("Viewport", IM_COL32(90, 140, 60, 255))});
  const TileId right =
      tiles.insert_tab_tile({pane("Inspector", IM_COL32(140, 60, 90, 255)), pane("Files", IM_COL32(0, 0, 0, 255))});
  const TileId root = tiles.insert_horizontal_tile({left, middle, right});
  return Tree<Swatch>("workspace", std::move(tiles), root);
}

TEST(TilesRender, AThreeWaySplitWithTabsAndAHoveredTabInTheBehaviorsColours) {
  app::App app;
  window::WindowPlugin windows;
  windows.primary_window->title = "tiles render test";
  windows.primary_window->resolution = window::WindowResolution::logical(640, 480);
  windows.primary_window->present_mode = window::PresentMode::AutoNoVsync;
  render::RenderCreation creation;
  creation.application_name = "app_framework_window_tests";
  creation.validation = true;
  app.add_plugins(input::InputPlugin{})
      .add_plugins(windows)
      .add_plugins(window::glfw::WindowShellPlugin{})
      .add_plugins(render::RenderPlugin(creation))
      .add_plugins(gui::GuiPlugin{});
  const ecs::Entity primary =
      std::get<0>(ecs::query<ecs::Entity, ecs::With<window::PrimaryWindow>>(app.world()).single());
  render::Camera camera;
  camera.target = render::WindowTarget{primary};
  app.world().spawn(camera);
  auto tree = std::make_shared<Tree<Swatch>>(three_way_split());
  auto behavior = std::make_shared<SwatchBehavior>();
  app.add_systems(gui::GuiPrimaryContextPass, app::system("workspace", [tree, behavior] {
                    ImGui::SetNextWindowPos(ImVec2(0, 0));
                    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
                    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
                    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
                    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 255));
                    ImGui::Begin("Workspace", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
                    ImGui::PopStyleColor();
                    ImGui::PopStyleVar(2);
                    tiles::ui(*tree, *behavior);
                    ImGui::End();
                  }));

  for (int i = 0; i < 3; ++i) ASSERT_EQ(window::glfw::run_window_frame(app), std::nullopt);
  const std::optional<unsigned long> xid = window::glfw::x11_window(app.world(), primary);
  ASSERT_TRUE(xid);
  ASSERT_EQ(app_framework_testing::xdotool({"windowfocus", "--sync", std::to_string(*xid)}), 0);
  const Rect files = behavior->tabs.at("Files").rect;
  const Vec2 over = files.center();
  ASSERT_EQ(app_framework_testing::xdotool({"mousemove", "--window", std::to_string(*xid), "--sync",
                                     std::to_string(int(over.x)), std::to_string(int(over.y))}),
            0);
  const auto give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
  while (!behavior->tabs.at("Files").hovered && std::chrono::steady_clock::now() < give_up)
    ASSERT_EQ(window::glfw::run_window_frame(app), std::nullopt);
  ASSERT_TRUE(behavior->tabs.at("Files").hovered);

  std::optional<image::Image> shot;
  const ecs::Entity request = app.world().spawn(render::Screenshot{render::WindowTarget{primary}});
  ecs::observe<render::ScreenshotCaptured>(app.world(), request,
                                           [&](const ecs::Trigger<render::ScreenshotCaptured>& t, ecs::Commands&) {
                                             shot = t.event.image;
                                           });
  const auto shot_give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
  while (!shot && std::chrono::steady_clock::now() < shot_give_up)
    ASSERT_EQ(window::glfw::run_window_frame(app), std::nullopt);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(app_framework_testing::matches_golden(*shot, "app-framework", "tiles_three_way_split"));

  const auto pixel = [&](float x, float y) {
    const std::size_t i = (std::size_t(y) * shot->width + std::size_t(x)) * 4;
    return std::array<int, 3>{int(shot->data[i]), int(shot->data[i + 1]), int(shot->data[i + 2])};
  };
  const auto colour = [](ImU32 c) {
    return std::array<int, 3>{int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)};
  };
  // 640 pixels less two 5-pixel gaps: three columns of 210 at 0, 215 and 430, with bars 30 tall.
  EXPECT_EQ(pixel(320, 250), colour(IM_COL32(90, 140, 60, 255))) << "the Viewport pane";
  EXPECT_EQ(pixel(100, 250), colour(IM_COL32(60, 90, 140, 255))) << "the Scene pane";
  EXPECT_EQ(pixel(530, 250), colour(IM_COL32(140, 60, 90, 255))) << "the Inspector pane";
  EXPECT_EQ(pixel(400, 15), colour(kBar)) << "the middle bar right of its tab";
  EXPECT_EQ(pixel(2, 2), colour(kActiveTab)) << "Scene's tab";
  const Rect log = behavior->tabs.at("Log").rect;
  EXPECT_EQ(log.min, (Vec2{log.min.x, 0}));
  EXPECT_EQ(pixel(log.min.x + 2, 2), colour(kIdleTab)) << "Log's tab";
  EXPECT_EQ(pixel(files.min.x + 2, 2), colour(kHoveredTab)) << "Files' tab, hovered";
  // The idle splitters' 2-pixel strokes down the middles of the gaps, x = 212.5 and 427.5.
  EXPECT_EQ(pixel(212, 250), colour(kStroke));
  EXPECT_EQ(pixel(427, 250), colour(kStroke));

  render::RenderDevice& device = render::render_device(render::render_app(app).world());
  device.wait_idle();
  for (const std::string& error : device.take_validation_errors()) ADD_FAILURE() << "Vulkan validation: " << error;
}

}  // namespace
