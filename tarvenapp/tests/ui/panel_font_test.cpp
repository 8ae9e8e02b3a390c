// The panels' text sizes drawn through the editor's fonts, and nothing changed without them.

#include "tarvenapp/ui/panel_font.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "velkora_editor_testing/gui_app.hpp"

namespace tarvenapp::ui {
namespace {

namespace af = app_framework;

// The sizes are read inside the panel callback, which runs during update, and checked once the
// frame is over.
TEST(PanelFont, BodyAndHeadingDrawAtTheirSizesAndTheDefaultReturnsAfter) {
  velkora_editor_testing::GuiApp gui;
  float body = 0, heading = 0, after = 0;
  *gui.panel = [&](af::ecs::World& world) {
    {
      // The inner braces end this font's life before the next reading. If the heading's scope did
      // not restore the font, after would read 20 and not 16.
      ScopedPanelFont font(world, PanelText::Body);
      body = ImGui::GetFontSize();
    }
    {
      ScopedPanelFont font(world, PanelText::Heading);
      heading = ImGui::GetFontSize();
    }
    after = ImGui::GetFontSize();
  };
  gui.app.update();
  EXPECT_EQ(body, 13);
  EXPECT_EQ(heading, 20);
  EXPECT_EQ(after, 16) << "the editor's default size";
}

TEST(PanelFont, WithoutTheEditorsFontsTheCurrentFontStays) {
  af::ecs::World world;
  EXPECT_EQ(panel_font(world, PanelText::Body), nullptr);
  // A bare ImGui frame needs a context, built fonts and a display size. The null IniFilename keeps
  // the test from reading or writing a settings file.
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().Fonts->Build();
  ImGui::GetIO().DisplaySize = ImVec2(64, 64);
  ImGui::NewFrame();
  const ImFont* before = ImGui::GetFont();
  {
    ScopedPanelFont font(world, PanelText::Heading);
    EXPECT_EQ(ImGui::GetFont(), before);
  }
  EXPECT_EQ(ImGui::GetFont(), before);
  ImGui::EndFrame();
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace tarvenapp::ui
