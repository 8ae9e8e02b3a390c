/*
 * Draws a view whose identity was never registered and checks, through ImGui's text log, that an
 * error label naming the identity takes its place.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "velkora_editor_testing/gui_app.hpp"
#include "support/test_views.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;

using velkora_editor::view::ViewIdentity;

TEST(ViewDrawing, AnUnregisteredIdentityShowsItsErrorLabelInstead) {
  GuiApp gui;
  velkora_editor::view::register_view<TestLog>(gui.app);
  std::string shown;
  *gui.panel = [&](app_framework::ecs::World& world) {
    // From here on ImGui also writes the text of drawn items into a buffer.
    ImGui::LogToBuffer();
    velkora_editor::view::draw_view(
        world, {ViewIdentity::owned("tarven::joint"), velkora_editor::view::ViewId(3), {}, {}, false});
    // Copied before LogFinish, which empties the buffer.
    shown = ImGui::GetCurrentContext()->LogBuffer.c_str();
    ImGui::LogFinish();
  };
  gui.app.update();
  EXPECT_EQ(shown, "View identity `tarven::joint` is not registered");
}

}  // namespace velkora_editor_test
