// The viewer as `tarven-view` opens it, under Xvfb with xdotool: a fixture in the
// interactive layout, playing on a manual clock. The scene controls' shortcut, a file
// clicked in the Files panel, a node clicked in the Scene Hierarchy and a scene camera
// opened in a second viewport, each a list of scripted steps.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app_framework/app/system_config.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/tiles/tiles.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "render_toolkit/scene_selection/visual_entity_index.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/image_crop.hpp"
#include "support/step_runner.hpp"
#include "support/taa_off.hpp"
#include "velkora_editor_testing/tab_geometry.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/scene_progress/scene_switch_progress.hpp"
#include "tarvenapp/ui/camera/camera_options.hpp"
#include "tarvenapp/view/run_view.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/panels/file_explorer.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::view {
namespace {

namespace af = app_framework;
namespace xt = app_framework_testing;
using tarvenapp_test::crop;
using tarvenapp_test::Step;
using tarvenapp_test::StepRunner;

std::filesystem::path fixtures(const char* folder) {
  const char* testdata = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::absolute(std::filesystem::path(testdata ? testdata : "../testdata") / "tarvenapp" / folder);
}

std::filesystem::path panels_folder() { return fixtures("panels"); }

/// Where the last frame drew what the steps click: each tab's centre by its title, the
/// top-left of the Files panel's body, the scene tree's first node.
struct Seen {
  std::map<std::string, ImVec2> tabs;
  std::optional<ImVec2> files_body;
  std::optional<ImVec2> first_tree_node;
  /// Each pane's rectangle by its title.
  std::map<std::string, af::tiles::Rect> panes;
  float row_pitch = 0.0f;
  /// The first viewport's leftmost toolbar item ("camera.select"), the open pop-up menu,
  /// and the metrics the menu's rows follow.
  std::optional<ImRect> camera_item;
  std::optional<ImRect> popup;
  float text_height = 0.0f, frame_height = 0.0f, spacing_y = 0.0f, padding_y = 0.0f, padding_x = 0.0f;
};

void note_geometry(af::ecs::World& world, Seen& seen) {
  const auto& editor = world.resource<velkora_editor::editor::Editor>();
  if (!editor.gui || !editor.gui->workspace) return;
  const auto& workspace = *editor.gui->workspace;
  const auto& tiles = workspace.tree.tiles;
  seen.tabs.clear();
  seen.panes.clear();
  std::optional<af::tiles::Rect> files_pane;
  for (const auto& [tile, centre] : velkora_editor_testing::tab_centres(workspace, world))
    if (const auto* pane = tiles.get_pane(tile)) {
      seen.tabs[pane->title] = centre;
      if (const auto rect = tiles.rect(tile)) seen.panes[pane->title] = *rect;
      if (pane->title == "Files") files_pane = tiles.rect(tile);
    }
  seen.row_pitch = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
  seen.files_body.reset();
  seen.first_tree_node.reset();
  seen.camera_item.reset();
  seen.popup.reset();
  seen.text_height = ImGui::GetTextLineHeight();
  seen.frame_height = ImGui::GetFrameHeight();
  seen.spacing_y = ImGui::GetStyle().ItemSpacing.y;
  seen.padding_x = ImGui::GetStyle().WindowPadding.x;
  seen.padding_y = ImGui::GetStyle().WindowPadding.y;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (!w->WasActive) continue;
    const std::string_view name(w->Name);
    const ImVec2 body(w->Pos.x + w->WindowPadding.x, w->Pos.y + w->WindowPadding.y);
    // The body drawn inside the Files tile: the Files panel's once its tab is the active
    // one (the Log shares the tile).
    const ImVec2 centre(w->Pos.x + w->Size.x / 2, w->Pos.y + w->Size.y / 2);
    if (files_pane && name.find("view_body") != std::string_view::npos && centre.x > files_pane->min.x &&
        centre.x < files_pane->max.x && centre.y > files_pane->min.y && centre.y < files_pane->max.y)
      seen.files_body = body;
    if (name.find("scene_tree_frame") != std::string_view::npos)
      seen.first_tree_node = ImVec2(body.x + 40, body.y + ImGui::GetFrameHeight() / 2);
    const ImRect rect(w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y));
    if (name.find("/strip") != std::string_view::npos && name.find("/item") != std::string_view::npos &&
        (!seen.camera_item || rect.Min.x < seen.camera_item->Min.x))
      seen.camera_item = rect;
    if (name.starts_with("##Popup")) seen.popup = rect;
  }
}

/// How the viewer runs: playing or stopped, whether each frame takes 100 ms at least (as
/// lavapipe's frames of a playing humanoid do), so that fast input falls into one frame,
/// and the test's own systems.
struct Run {
  bool play = true;
  bool slow_frames = false;
  std::function<void(af::app::App&)> configure;
};

/// The viewer of `tarven-view MODEL --play --fixed-dt 1/60`, run through `steps`, with
/// the frame geometry noted into `seen` after the editor drew.
void run_viewer(StepRunner& runner, std::shared_ptr<Seen> seen, const std::filesystem::path& model, Run run = {}) {
  ViewArgs args;
  args.model = model.string();
  args.play = run.play;
  tarvenapp_test::DelegateScript script = runner.script();
  script.configure = [seen, run](af::app::App& app) {
    app.insert_resource(af::app::TimeUpdateStrategy{std::chrono::nanoseconds(16'666'667)});
    if (run.slow_frames)
      app.add_systems(af::app::Update, af::app::system("slow_frame", [] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                      }));
    app.add_systems(af::gui::GuiPrimaryContextPass,
                    af::app::system("note_geometry", [seen](af::ecs::World& world) { note_geometry(world, *seen); })
                        .after("main_gui"));
    if (run.configure) run.configure(app);
  };
  app::TarvenApp(view_settings(args), tarvenapp_test::scripted(std::move(script))).run();
}

bool spawned(af::ecs::World& world) {
  const auto& sim = world.resource<tarvensim::TarvenSim>();
  return sim.model && !sim.instances.instances.empty();
}

std::size_t count(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

/// `xdotool args...` with "WINDOW" standing for the window's id.
auto xdo(std::vector<std::string> args) {
  return [args](af::ecs::World&, unsigned long window) {
    std::vector<std::string> call = args;
    for (std::string& arg : call)
      if (arg == "WINDOW") arg = std::to_string(window);
    xt::xdotool(call);
  };
}

/// Moves the pointer to `at`; the GUI sees a click only in a later frame than the move.
auto move_to(const ImVec2& at) {
  return xdo({"mousemove", "--window", "WINDOW", "--sync", std::to_string(static_cast<int>(at.x)),
              std::to_string(static_cast<int>(at.y))});
}

/// Ready after `n` more frames than the last time it was ready.
struct Frames {
  int counted = 0;
  auto after(int n) {
    return [this, n](af::ecs::World&, unsigned long) {
      if (++counted < n) return false;
      counted = 0;
      return true;
    };
  }
};

constexpr const char* kReset = "tarvenapp::command|info|Resetting all scenes";

TEST(InteractiveViewWindow, LeftControlAndEResetTheWorldsOnceWhileHeldOtherwiseNothing) {
  tarven_log_testing::LogCapture capture;
  Frames frames;
  std::vector<std::size_t> resets;
  bool right_alone = false;
  const auto note_resets = [&](af::ecs::World&, unsigned long) { resets.push_back(count(capture.text(), kReset)); };
  const auto then = [](auto first, auto second) {
    return [=](af::ecs::World& world, unsigned long window) {
      first(world, window);
      second(world, window);
    };
  };
  StepRunner runner({
      {"the chain playing", [&](af::ecs::World& world, unsigned long) { return spawned(world); },
       then(xdo({"windowfocus", "--sync", "WINDOW"}), xdo({"keydown", "Control_L"}))},
      {"left control held", frames.after(2), xdo({"keydown", "e"})},
      {"e held for twenty frames", frames.after(20), then(xdo({"keyup", "e"}), xdo({"keyup", "Control_L"}))},
      {"both released", frames.after(5), then(note_resets, xdo({"keydown", "e"}))},
      {"e held first", frames.after(3), xdo({"keydown", "Control_L"})},
      {"then left control", frames.after(10), then(xdo({"keyup", "Control_L"}), xdo({"keyup", "e"}))},
      // xdotool presses left Control along with the right one; letting the left one go
      // leaves the right one alone held.
      {"released again", frames.after(5),
       then(note_resets, then(xdo({"keydown", "Control_R"}), xdo({"keyup", "Control_L"})))},
      {"right control held alone", frames.after(2), [&](af::ecs::World& world, unsigned long window) {
         const auto& keys = world.resource<af::input::ButtonInput<af::input::KeyCode>>();
         right_alone = keys.pressed(af::input::KeyCode::ControlRight) && !keys.pressed(af::input::KeyCode::ControlLeft);
         xdo({"keydown", "e"})(world, window);
       }},
      {"right control and e held", frames.after(10), then(xdo({"keyup", "e"}), xdo({"keyup", "Control_R"}))},
      {"released at last", frames.after(5), note_resets},
  });
  run_viewer(runner, std::make_shared<Seen>(), panels_folder() / "chain.xml");
  ASSERT_EQ(runner.timed_out, "");
  EXPECT_TRUE(right_alone);
  EXPECT_EQ(resets, (std::vector<std::size_t>{1, 1, 1}));
}

TEST(InteractiveViewWindow, AFileClickedInTheFilesPanelIsLoadedAsTheScene) {
  // The explorer starts at the working directory: the fixtures' folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(panels_folder());
  tarven_log_testing::LogCapture capture;
  auto seen = std::make_shared<Seen>();
  Frames frames;
  std::optional<std::filesystem::path> first_file;
  StepRunner runner({
      {"the chain shown with the Files tab",
       [&](af::ecs::World& world, unsigned long) { return spawned(world) && seen->tabs.contains("Files"); },
       [&](af::ecs::World& world, unsigned long window) {
         xt::xdotool({"windowfocus", "--sync", std::to_string(window)});
         move_to(seen->tabs.at("Files"))(world, window);
       }},
      {"the pointer on the Files tab", frames.after(3), xdo({"click", "1"})},
      {"the Files panel listing the folder",
       [&](af::ecs::World& world, unsigned long) {
         const auto& tree = world.resource<velkora_editor::panels::FileExplorer>().tree;
         return seen->files_body && tree.children && !tree.children->empty();
       },
       [&](af::ecs::World& world, unsigned long window) {
         // Rows: "..", the folder itself, then its entries; the first entry is row 2.
         first_file = world.resource<velkora_editor::panels::FileExplorer>().tree.children->front().path;
         move_to({seen->files_body->x + 60, seen->files_body->y + 2.5f * seen->row_pitch})(world, window);
       }},
      {"the pointer on the first file", frames.after(3), xdo({"click", "1"})},
      {"the clicked file spawned",
       [&](af::ecs::World&, unsigned long) {
         return count(capture.text(), "WorldModel and 1 instances spawned") == 2;
       },
       [](af::ecs::World&, unsigned long) {}},
  });
  run_viewer(runner, seen, panels_folder() / "chain.xml");
  std::filesystem::current_path(before);
  ASSERT_EQ(runner.timed_out, "");
  ASSERT_TRUE(first_file);
  EXPECT_EQ(first_file->filename(), "box_on_plane.xml");
  EXPECT_EQ(count(capture.text(), "Loading VSD from: " + (panels_folder() / "box_on_plane.xml").string()), 1u);
}

/// The highlight flags of the spawned meshes, as (link, selected) per mesh.
std::vector<std::pair<std::size_t, bool>> mesh_flags(af::ecs::World& world) {
  namespace sel = render_toolkit::scene_selection;
  const tarvensim_hl::model::SceneTreeViewer viewer(*world.resource<tarvensim::TarvenSim>().model);
  std::vector<std::pair<std::size_t, bool>> flags;
  af::ecs::query<std::tuple<sel::VisualEntityIndex, sel::ScenePickSelection>>(world).for_each(
      [&](const sel::VisualEntityIndex& index, const sel::ScenePickSelection& flag) {
        flags.emplace_back(*viewer.apparent().geoms.at(index.geometry).owner, flag.selected);
      });
  return flags;
}

/// Where the free camera shows `point` in the window, in pixels from the top left, for
/// its viewport at (x0, y0) of w × h pixels: clip = P·V⁻¹·p, x = x0 + (ndc_x + 1)/2·w,
/// y = y0 + (1 − ndc_y)/2·h.
std::optional<std::pair<int, int>> on_screen(af::ecs::World& world, const Eigen::Vector3f& point) {
  const auto cameras = af::ecs::query<std::tuple<af::render::Camera, af::render::Projection, af::transform::GlobalTransform>,
                                      af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(world)
                           .items();
  if (cameras.size() != 1 || !std::get<0>(cameras.front()).viewport) return std::nullopt;
  const auto& [camera, projection, global] = cameras.front();
  const af::render::Viewport& viewport = *camera.viewport;
  const auto width = static_cast<float>(viewport.width), height = static_cast<float>(viewport.height);
  const Eigen::Vector4f clip =
      projection.clip_from_view(width, height) * global.affine.inverse().matrix() * point.homogeneous();
  const Eigen::Vector2f ndc = clip.head<2>() / clip.w();
  return std::pair{static_cast<int>(viewport.x) + static_cast<int>((ndc.x() + 1.0f) / 2.0f * width),
                   static_cast<int>(viewport.y) + static_cast<int>((1.0f - ndc.y()) / 2.0f * height)};
}

/// Asks for a picture of the primary window, delivered into `into`.
void request_window_picture(af::ecs::World& world, std::shared_ptr<std::optional<af::image::Image>> into) {
  const auto [window] = af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(world).single();
  const af::ecs::Entity shot = world.spawn(af::render::Screenshot{af::render::WindowTarget{window}});
  af::ecs::observe<af::render::ScreenshotCaptured>(
      world, shot,
      [into](const af::ecs::Trigger<af::render::ScreenshotCaptured>& t, af::ecs::Commands&) { *into = t.event.image; });
}

std::array<int, 3> rgb(const af::image::Image& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
  return {std::to_integer<int>(image.data[i]), std::to_integer<int>(image.data[i + 1]),
          std::to_integer<int>(image.data[i + 2])};
}

TEST(InteractiveViewWindow, ClickingTheBaseNodeOfTheSceneHierarchyTurnsThatLinksMeshesGreen) {
  auto seen = std::make_shared<Seen>();
  auto before = std::make_shared<std::optional<af::image::Image>>();
  auto after = std::make_shared<std::optional<af::image::Image>>();
  Frames frames;
  std::optional<std::pair<int, int>> base;
  std::vector<std::pair<std::size_t, bool>> flags;
  StepRunner runner({
      {"the chain shown with the Scene Hierarchy tab",
       [&](af::ecs::World& world, unsigned long) { return spawned(world) && seen->tabs.contains("Scene Hierarchy"); },
       [&](af::ecs::World& world, unsigned long window) {
         xt::xdotool({"windowfocus", "--sync", std::to_string(window)});
         move_to(seen->tabs.at("Scene Hierarchy"))(world, window);
       }},
      {"the pointer on the tab", frames.after(3), xdo({"click", "1"})},
      {"the tree shown", [&](af::ecs::World&, unsigned long) { return seen->first_tree_node.has_value(); },
       [&](af::ecs::World& world, unsigned long) {
         // The base box's centre, at (0, 0, 1) while the chain hangs at rest.
         base = on_screen(world, Eigen::Vector3f(0, 0, 1));
         request_window_picture(world, before);
       }},
      {"the picture before", [&](af::ecs::World&, unsigned long) { return before->has_value(); },
       [&](af::ecs::World& world, unsigned long window) { move_to(*seen->first_tree_node)(world, window); }},
      {"the pointer on the base node", frames.after(3), xdo({"click", "1"})},
      {"the base highlighted",
       [&](af::ecs::World& world, unsigned long) {
         for (const auto& [link, selected] : mesh_flags(world))
           if (link == 0 && selected) return true;
         return false;
       },
       [&](af::ecs::World& world, unsigned long) { flags = mesh_flags(world); }},
      {"the highlight drawn", frames.after(10),
       [&](af::ecs::World& world, unsigned long) { request_window_picture(world, after); }},
      {"the picture after", [&](af::ecs::World&, unsigned long) { return after->has_value(); },
       [](af::ecs::World&, unsigned long) {}},
  });
  run_viewer(runner, seen, panels_folder() / "chain.xml");
  ASSERT_EQ(runner.timed_out, "");
  ASSERT_FALSE(flags.empty());
  for (const auto& [link, selected] : flags) EXPECT_EQ(selected, link == 0) << link;
  ASSERT_TRUE(base);
  const auto [x, y] = *base;
  const std::array<int, 3> plain = rgb(**before, x, y), lit = rgb(**after, x, y);
  // The highlight's base colour is linear (0.2, 0.9, 0.3): green dominates once lit.
  EXPECT_GT(lit[1], lit[0] + 40) << plain[0] << " " << plain[1] << " " << plain[2];
  EXPECT_GT(lit[1], lit[2] + 40);
  EXPECT_LT(plain[1], plain[0] + 40);
}

/// Where the "↗" of the menu row of `camera` lies: the menu is "No Camera", then for the
/// window outputs and then the image outputs a separator (1 high), a heading and one row
/// (a frame high) per camera, each item followed by the item spacing; the button is the
/// row's last square.
std::optional<ImVec2> new_viewport_button(const Seen& seen, const std::vector<ui::camera::CameraOption>& options,
                                          af::ecs::Entity camera) {
  if (!seen.popup) return std::nullopt;
  float y = seen.popup->Min.y + seen.padding_y + seen.text_height + seen.spacing_y;
  for (const bool images : {false, true}) {
    if (std::ranges::none_of(options, [&](const auto& option) { return option.is_image_output == images; })) continue;
    y += 1 + seen.spacing_y + seen.text_height + seen.spacing_y;
    for (const auto& option : options) {
      if (option.is_image_output != images) continue;
      if (option.camera == camera)
        return ImVec2(seen.popup->Max.x - seen.padding_x - seen.frame_height / 2, y + seen.frame_height / 2);
      y += seen.frame_height + seen.spacing_y;
    }
  }
  return std::nullopt;
}

/// The camera each viewport shows, in entity order.
std::vector<std::optional<af::ecs::Entity>> viewport_cameras(af::ecs::World& world) {
  std::vector<std::optional<af::ecs::Entity>> cameras;
  for (const auto& [binding] : af::ecs::query<std::tuple<velkora_editor::viewport::ViewportCameraBinding>,
                                              af::ecs::With<velkora_editor::viewport::ViewportState>>(world)
                                   .items())
    cameras.push_back(binding.current_camera());
  return cameras;
}

TEST(InteractiveViewWindow, TheNewViewportButtonOfASceneCameraOpensItInASecondViewportBesideTheFirst) {
  auto seen = std::make_shared<Seen>();
  auto picture = std::make_shared<std::optional<af::image::Image>>();
  Frames frames;
  std::optional<af::ecs::Entity> scene_camera;
  std::vector<std::optional<af::ecs::Entity>> shown;
  std::optional<ImVec2> new_tab;
  StepRunner runner({
      {"the block shown with the viewport's camera menu",
       [&](af::ecs::World& world, unsigned long) { return spawned(world) && seen->camera_item.has_value(); },
       [&](af::ecs::World& world, unsigned long window) {
         xt::xdotool({"windowfocus", "--sync", std::to_string(window)});
         move_to(seen->camera_item->GetCenter())(world, window);
       }},
      {"the pointer on the camera menu", frames.after(3), xdo({"click", "1"})},
      {"the menu open", [&](af::ecs::World&, unsigned long) { return seen->popup.has_value(); },
       [&](af::ecs::World& world, unsigned long window) {
         const auto options = ui::camera::camera_options(world);
         for (const auto& option : options)
           if (option.label == "side") scene_camera = option.camera;
         ASSERT_TRUE(scene_camera);
         const std::optional<ImVec2> button = new_viewport_button(*seen, options, *scene_camera);
         ASSERT_TRUE(button);
         move_to(*button)(world, window);
       }},
      {"the pointer on the scene camera's new-viewport button", frames.after(3), xdo({"click", "1"})},
      {"two viewports", [&](af::ecs::World& world, unsigned long) { return viewport_cameras(world).size() == 2; },
       [&](af::ecs::World& world, unsigned long) { shown = viewport_cameras(world); }},
      // The loading overlay, laid out in the first viewport, goes 0.45 s after the load,
      // with the progress state.
      {"the loading overlay gone",
       [](af::ecs::World& world, unsigned long) {
         return !world.contains_resource<tarvenapp::scene_progress::SceneSwitchProgressState>();
       },
       [](af::ecs::World&, unsigned long) {}},
      {"both laid out", frames.after(10),
       [&](af::ecs::World& world, unsigned long) {
         if (seen->tabs.contains("Viewport #1")) new_tab = seen->tabs.at("Viewport #1");
         request_window_picture(world, picture);
       }},
      {"the picture", [&](af::ecs::World&, unsigned long) { return picture->has_value(); },
       [](af::ecs::World&, unsigned long) {}},
  });
  // The cameras come with the scene's spawn: taken off in every frame, TAA draws none.
  const auto taa_off = [](af::app::App& app) {
    app.add_systems(af::app::Update, af::app::system("take_temporal_anti_aliasing_off", [](af::ecs::World& world) {
                      tarvenapp_test::take_temporal_anti_aliasing_off(world);
                    }));
  };
  run_viewer(runner, seen, fixtures("view") / "box_camera.xml", {.configure = taa_off});
  ASSERT_EQ(runner.timed_out, "");
  EXPECT_NE(std::ranges::find(shown, scene_camera), shown.end()) << "a viewport shows the scene camera";
  ASSERT_TRUE(new_tab) << "the new viewport's tab";
  // 256 × 256 pixels right of the new viewport's tab: the first viewport's block above its
  // tab bar, below it the new one's toolbar and its camera's view of the block (the
  // changing frame statistics of the first one stay above and left).
  const auto left = static_cast<std::uint32_t>(new_tab->x + 90), top = static_cast<std::uint32_t>(new_tab->y - 120);
  ASSERT_GE((*picture)->width, left + 256);
  ASSERT_GE((*picture)->height, top + 256);
  EXPECT_TRUE(app_framework_testing::matches_golden(crop(**picture, left, top, 256), "tarvenapp", "view_second_viewport"));
  // The tab bar right of the tab is the window fill, sRGB (30, 30, 30): decoded to linear
  // ((30/255 + 0.055) / 1.055)^2.4 = 0.0130 and encoded back by the sRGB window,
  // 1.055 · 0.0130^(1/2.4) − 0.055 = 30/255.
  EXPECT_EQ(rgb(**picture, static_cast<int>(new_tab->x) + 150, static_cast<int>(new_tab->y)),
            (std::array<int, 3>{30, 30, 30}));
}

/// The frames that began while the scene loaded (not yet spawned, or its loading overlay
/// still shown), and how many of them the window loop began only after waiting for
/// input: its mode reactive and no redraw asked for since the frame before.
struct LoadingFrames {
  int loading = 0;
  int waited = 0;
  std::size_t redraw_cursor = 0;
  bool first = true;
};

/// Run at the start of each frame, in First, as the window loop has just decided whether
/// to wait for it.
void note_loading_frame(af::ecs::World& world, LoadingFrames& frames) {
  const bool redraw_asked =
      !world.resource<af::ecs::Messages<af::window::RequestRedraw>>().read(frames.redraw_cursor).empty();
  // No frame came before the first one to ask for it.
  if (std::exchange(frames.first, false)) return;
  if (spawned(world) && !world.contains_resource<tarvenapp::scene_progress::SceneSwitchProgressState>()) return;
  ++frames.loading;
  const auto& settings = world.resource<af::window::WindowLoopSettings>();
  bool focused = false;
  af::ecs::query<af::window::Window>(world).for_each([&](const af::window::Window& w) { focused |= w.focused; });
  const af::window::UpdateMode& mode = focused ? settings.focused_mode : settings.unfocused_mode;
  if (!mode.continuous && !redraw_asked) ++frames.waited;
}

TEST(InteractiveViewWindow, WithoutPlayNoFrameWaitsForInputWhileTheSceneLoads) {
  // Stopped, the window loop waits up to five seconds for input between frames; while a
  // scene loads every frame asks for the next, so the first picture comes without input.
  auto frames = std::make_shared<LoadingFrames>();
  StepRunner runner({
      {"the scene spawned and the loading overlay gone",
       [](af::ecs::World& world, unsigned long) {
         return spawned(world) && !world.contains_resource<tarvenapp::scene_progress::SceneSwitchProgressState>();
       },
       [](af::ecs::World&, unsigned long) {}},
  });
  const auto note = [frames](af::app::App& app) {
    app.add_systems(af::app::First, af::app::system("note_loading_frame", [frames](af::ecs::World& world) {
                      note_loading_frame(world, *frames);
                    }));
  };
  run_viewer(runner, std::make_shared<Seen>(), panels_folder() / "chain.xml", {.play = false, .configure = note});
  std::printf("%d frames while the scene loaded, %d of them after a wait for input\n", frames->loading, frames->waited);
  ASSERT_EQ(runner.timed_out, "");
  EXPECT_GT(frames->loading, 0);
  EXPECT_EQ(frames->waited, 0);
}

/// An openbox on the display for the test's lifetime.
struct WindowManager {
  WindowManager() : process(xt::start_window_manager()) {}
  ~WindowManager() {
    if (process > 0) xt::stop_process(process);
  }
  int process;
};

TEST(InteractiveViewWindow, EveryControlEChordWithinOneSlowFrameResetsAndRightControlWithENever) {
  const WindowManager manager;
  ASSERT_GT(manager.process, 0) << "openbox did not come up";
  tarven_log_testing::LogCapture capture;
  const std::string right_control = std::to_string(xt::keycode("Control_R"));
  ASSERT_NE(right_control, "0");
  const auto resets = [&] { return count(capture.text(), kReset); };
  const auto chord = xdo({"keydown", "Control_L", "key", "e", "keyup", "Control_L"});
  Frames frames;
  std::size_t after_right = 0;
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i) names.push_back(fmt::format("reset {} logged", i));
  std::vector<Step> steps{{"the chain playing", [&](af::ecs::World& world, unsigned long) { return spawned(world); },
                           [&](af::ecs::World& world, unsigned long window) {
                             xdo({"windowfocus", "--sync", "WINDOW"})(world, window);
                             chord(world, window);
                           }}};
  for (std::size_t i = 1; i <= 10; ++i)
    steps.push_back({names[i - 1].c_str(), [&, i](af::ecs::World&, unsigned long) { return resets() == i; },
                     i < 10 ? chord
                            : xdo({"keydown", right_control, "key", "e", "keyup", right_control})});
  steps.push_back({"right Control with E, and ten frames", frames.after(10),
                   [&](af::ecs::World&, unsigned long) { after_right = resets(); }});
  StepRunner runner(std::move(steps));
  run_viewer(runner, std::make_shared<Seen>(), panels_folder() / "chain.xml", {.slow_frames = true, .configure = {}});
  EXPECT_EQ(runner.timed_out, "");
  EXPECT_EQ(resets(), 10u);
  EXPECT_EQ(after_right, 10u) << "right Control does not reset";
}

/// The system camera's distance to its focus, target radius and field of view (degrees).
struct CameraSeen {
  float distance = 0, target_radius = 0, fov = 0;
};

std::optional<CameraSeen> system_camera(af::ecs::World& world) {
  const auto cameras = af::ecs::query<std::tuple<af::camera::PanOrbitCamera, af::render::Projection, af::transform::Transform>,
                                      af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(world)
                           .items();
  if (cameras.size() != 1) return std::nullopt;
  const auto& [controller, projection, transform] = cameras.front();
  const auto* perspective = std::get_if<af::render::PerspectiveProjection>(&projection.kind);
  if (!perspective) return std::nullopt;
  return CameraSeen{(transform.translation - controller.focus).norm(), controller.target_radius,
                    perspective->fov * 57.29578f};
}

/// The centre of the first pane whose title starts with `title`.
std::optional<ImVec2> pane_centre(const Seen& seen, std::string_view title) {
  for (const auto& [name, rect] : seen.panes)
    if (name.starts_with(title)) return ImVec2(rect.center().x, rect.center().y);
  return std::nullopt;
}

TEST(InteractiveViewWindow, WheelStepsOverTheViewportZoomWithControlTheyNarrowTheViewOverTheLogNeither) {
  auto seen = std::make_shared<Seen>();
  Frames frames;
  std::optional<CameraSeen> start, zoomed, narrowed, over_log;
  const auto five_steps_up = xdo({"click", "--repeat", "5", "--delay", "30", "4"});
  StepRunner runner({
      {"the chain shown in the viewport beside the Log",
       [&](af::ecs::World& world, unsigned long) {
         return spawned(world) && pane_centre(*seen, "Viewport") && pane_centre(*seen, "Log") &&
                !world.contains_resource<tarvenapp::scene_progress::SceneSwitchProgressState>();
       },
       [&](af::ecs::World& world, unsigned long window) {
         xt::xdotool({"windowfocus", "--sync", std::to_string(window)});
         move_to(*pane_centre(*seen, "Viewport"))(world, window);
       }},
      {"the pointer over the scene", frames.after(5),
       [&](af::ecs::World& world, unsigned long window) {
         start = system_camera(world);
         five_steps_up(world, window);
       }},
      {"the camera closer",
       [&](af::ecs::World& world, unsigned long) {
         const std::optional<CameraSeen> now = system_camera(world);
         return start && now && now->distance < 0.9f * start->distance;
       },
       [&](af::ecs::World& world, unsigned long window) {
         zoomed = system_camera(world);
         xdo({"keydown", "Control_L"})(world, window);
       }},
      {"left Control held", frames.after(3), five_steps_up},
      {"the field of view changed",
       [&](af::ecs::World& world, unsigned long) {
         const std::optional<CameraSeen> now = system_camera(world);
         return zoomed && now && now->fov < zoomed->fov - 9.9f;
       },
       [&](af::ecs::World& world, unsigned long window) {
         narrowed = system_camera(world);
         xdo({"keyup", "Control_L"})(world, window);
         move_to(*pane_centre(*seen, "Log"))(world, window);
       }},
      {"the pointer over the Log", frames.after(5), five_steps_up},
      {"ten frames after the steps over the Log", frames.after(10),
       [&](af::ecs::World& world, unsigned long) { over_log = system_camera(world); }},
  });
  run_viewer(runner, seen, panels_folder() / "chain.xml");
  ASSERT_EQ(runner.timed_out, "");
  ASSERT_TRUE(start && zoomed && narrowed && over_log);
  // Five steps up: 2 degrees each, and the controller's zoom left alone.
  EXPECT_NEAR(narrowed->fov, zoomed->fov - 10, 0.01f);
  EXPECT_EQ(narrowed->target_radius, zoomed->target_radius);
  EXPECT_EQ(over_log->target_radius, narrowed->target_radius);
  EXPECT_EQ(over_log->fov, narrowed->fov);
}

}  // namespace
}  // namespace tarvenapp::view
