// The viewer's ImGui parts without a GPU: the loading overlay covers the window while
// shown or while a scene loads, with its two lines of text; the help button opens the
// guide page and logs a failure to do so.

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/system_config.hpp"
#include "velkora_editor_testing/gui_app.hpp"
#include "tarvenapp_testing/gui_text_log.hpp"
#include "velkora_editor_testing/hover_item.hpp"
#include "support/stand_in_opener.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_viewer/viewer/loading_overlay.hpp"
#include "tarven_viewer/viewer/toolbar_buttons.hpp"
#include "tarven_viewer/viewer/web_viewer_guide.hpp"

namespace tarven_viewer::viewer {
namespace {

namespace af = app_framework;
using tarvenapp::io::vsd::SceneLoadingState;

struct OverlayApp : velkora_editor_testing::GuiApp {
  OverlayApp()
      : GuiApp([](af::app::App& app) {
          app.init_resource<ViewerLoadingOverlay>();
          // Running after "panel" means another window has been drawn earlier in the frame, which
          // gives the check for the front-most window something to compare with.
          app.add_systems(af::gui::GuiPrimaryContextPass,
                          af::app::system("draw_loading_overlay", &draw_loading_overlay).after("panel"));
        }) {}

  /// The overlay window when it was drawn in the last frame.
  ImGuiWindow* overlay_window() {
    // ImGui keeps a window's record after it stops being drawn, so finding it by name is not
    // enough; `Active` tells whether it was begun in the latest frame.
    ImGuiWindow* window = velkora_editor_testing::find_window(*this, "##viewer_loading_overlay");
    return window != nullptr && window->Active ? window : nullptr;
  }
};

TEST(LoadingOverlay, CoversTheWindowWhileShownOrWhileASceneLoads) {
  struct Case {
    const char* name;
    bool shown;
    std::optional<SceneLoadingState> loading;
    bool drawn;
  };
  // "hidden" and "shown" insert no loading state at all, so the draw system also has to work when
  // that resource is absent. "idle" has the resource, but in a state that must not bring up the
  // overlay.
  for (const Case& c : {Case{"hidden", false, std::nullopt, false}, Case{"idle", false, SceneLoadingState::Idle, false},
                        Case{"shown", true, std::nullopt, true},
                        Case{"loading", false, SceneLoadingState::Loading, true}}) {
    // A new app for each case keeps window records and resources of one case out of the next.
    OverlayApp app;
    app.app.world().resource<ViewerLoadingOverlay>().overlay_shown = c.shown;
    if (c.loading) app.app.insert_resource(*c.loading);
    app.app.update();
    ImGuiWindow* overlay = app.overlay_window();
    ASSERT_EQ(overlay != nullptr, c.drawn) << c.name;
    // The assertion above has already matched this against `c.drawn`, so a null window here is the
    // expected result and has no geometry to check.
    if (!overlay) continue;
    // The whole screen, in front of the window drawn before it.
    const ImGuiContext& gui = velkora_editor_testing::current_gui(app);
    EXPECT_EQ(overlay->Pos.x, 0.0F) << c.name;
    EXPECT_EQ(overlay->Pos.y, 0.0F) << c.name;
    EXPECT_EQ(overlay->Size.x, gui.IO.DisplaySize.x) << c.name;
    EXPECT_EQ(overlay->Size.y, gui.IO.DisplaySize.y) << c.name;
    // ImGui keeps this list in display order from back to front, so its last entry is the window
    // on top.
    EXPECT_EQ(gui.Windows.back(), overlay) << c.name;
  }
}

TEST(LoadingOverlay, ShowsTheLoadingTextsCentredBelowTheSpinner) {
  velkora_editor_testing::GuiApp app;
  // The panel function is stored in the app and runs during `update`; shared ownership lets it and
  // the test body use the same string.
  auto text = std::make_shared<std::string>();
  // The last line's horizontal centre, and the window's.
  auto centres = std::make_shared<std::pair<float, float>>();
  *app.panel = [text, centres](af::ecs::World&) {
    // Text capture must start before the content is drawn and be finished before the string is
    // read, so both calls stay inside the same panel run.
    tarvenapp_testing::log_drawn_text_into(*text);
    draw_loading_overlay_content();
    ImGui::LogFinish();
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    *centres = {velkora_editor_testing::last_item_centre().x, window->Pos.x + window->Size.x / 2};
  };
  app.app.update();
  const auto title = text->find("Loading scene");
  const auto hint = text->find("Switching scenes may take a few seconds in the browser.");
  ASSERT_NE(title, std::string::npos) << *text;
  ASSERT_NE(hint, std::string::npos) << *text;
  // The log follows drawing order, so a smaller offset means that the title was drawn before the
  // hint.
  EXPECT_LT(title, hint);
  EXPECT_NEAR(centres->first, centres->second, 1.0F);
}

TEST(ViewerToolbarButtons, AClickOpensTheGuidePageAndAFailureIsAWarning) {
  struct Case {
    int exit_status;
    bool warned;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    const tarven_viewer_test::StandInOpener opener(c.exit_status);
    // With LANG unset the guide falls back to the English page, whatever language the machine
    // running the test uses.
    const tarven_viewer_test::ScopedEnv lang("LANG", std::nullopt);
    velkora_editor_testing::GuiApp app;
    auto centre = std::make_shared<ImVec2>();
    auto hovered = std::make_shared<bool>(false);
    *app.panel = [centre, hovered](af::ecs::World& world) {
      ViewerToolbarButtons{}.draw(world);
      *centre = velkora_editor_testing::last_item_centre();
      *hovered = ImGui::IsItemHovered();
    };
    // This first frame serves to learn where the button lies; the pointer can be moved there only
    // afterwards.
    app.app.update();
    const tarven_log_testing::LogCapture log;
    app.move_to(*centre);
    ASSERT_TRUE(*hovered);
    // ImGui gives its first tooltip window this internal name.
    EXPECT_NE(velkora_editor_testing::find_window(app, "##Tooltip_00"), nullptr) << "the hover text";
    EXPECT_TRUE(opener.recorded().empty()) << "hovering opens nothing";
    app.click(*centre);
    // The recorded arguments are compared for the successful case; the failing one is judged by
    // its warning.
    if (c.exit_status == 0) {
      EXPECT_EQ(opener.recorded(), (std::vector<std::string>{"1", std::string(kEnglishGuideAddress)}));
    }
    // The warning depends on the script's exit status, so the click has to wait for the opener to
    // end before it can report anything.
    const bool warned = log.text().find("|warning|Failed to open web viewer guide: open returned a non-zero exit status") !=
                        std::string::npos;
    EXPECT_EQ(warned, c.warned) << log.text();
  }
}

}  // namespace
}  // namespace tarven_viewer::viewer
