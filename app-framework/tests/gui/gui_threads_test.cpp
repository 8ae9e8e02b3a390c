#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app_framework/app/app.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window_plugin.hpp"

namespace {

using namespace app_framework;

/// Runs `frames` frames of a headless app whose GUI pass draws a panel of text and counts
/// the widgets drawn while another context than the pass's own was current.
void draw_frames(const std::string& title, int frames, std::atomic<int>& foreign) {
  app::App app;
  app.add_plugins(input::InputPlugin{})
      .add_plugins(window::WindowPlugin::without_windows(window::ExitCondition::DontExit))
      .add_plugins(gui::GuiPlugin{});
  app.world().spawn(render::Camera{});
  app.add_systems(gui::GuiPrimaryContextPass, app::system("panel", [title, &foreign] {
                    ImGuiContext* own = ImGui::GetCurrentContext();
                    ImGui::Begin(title.c_str());
                    for (int row = 0; row < 40; ++row) {
                      ImGui::Text("%s row %d", title.c_str(), row);
                      if (ImGui::GetCurrentContext() != own) ++foreign;
                    }
                    ImGui::End();
                  }));
  for (int frame = 0; frame < frames; ++frame) app.update();
}

// Two render services in one process draw their GUIs on two threads. ImGui's current
// context is one process-wide pointer: unguarded, one thread's pass switched it under the
// other's widgets (ImGui then aborted with "No current context").
TEST(GuiThreads, TwoAppsDrawTheirPassesOnTwoThreadsAtOnce) {
  std::atomic<int> foreign = 0;
  std::thread first(draw_frames, "first", 300, std::ref(foreign));
  std::thread second(draw_frames, "second", 300, std::ref(foreign));
  first.join();
  second.join();
  EXPECT_EQ(foreign.load(), 0);
}

}  // namespace
