// The gizmos panel: rows that appear with their switch, the hints, the line style of the
// default gizmo group, and which resources count as changed.

#include "tarvenapp/ui/gizmos/gizmos.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app_framework/gizmos/config.hpp"
#include "support/item_finder.hpp"
#include "support/panel_app.hpp"
#include "support/sim_state.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/ui/gizmos/gizmo_frames.hpp"

namespace tarvenapp::ui::gizmos {
namespace {

namespace af = app_framework;
using af::gizmos::DashedLine;
using af::gizmos::DefaultGizmoConfigGroup;
using af::gizmos::GizmoConfig;
using af::gizmos::GizmoConfigStore;
using tarvenapp::gizmos::GizmosSettings;
using velkora_editor::editor::PlayState;

// A gizmos panel with both resources it edits, the settings at their defaults and the line config
// as given.
struct GizmosApp : tarvenapp_test::PanelApp {
  explicit GizmosApp(GizmoConfig config = {})
      : PanelApp(tarvensim::TarvenSim{}, tarvenapp_test::editor(PlayState::Editor, false), std::make_shared<Gizmos>(),
                 [&](af::app::App& app) {
                   // Both resources have to be there before the first frame is drawn, as the panel
                   // faults without either; hence the setup callback and not the constructor's
                   // body.
                   app.insert_resource(GizmosSettings{});
                   GizmoConfigStore store;
                   // The store is keyed by type name; `line_config` finds this entry through the
                   // same group type.
                   store.insert(tarven_utils::type_name<DefaultGizmoConfigGroup>(), config);
                   app.insert_resource(std::move(store));
                 }) {}

  GizmosSettings& settings() { return app.world().resource<GizmosSettings>(); }
  const GizmoConfig& line_config() { return app.world().resource<GizmoConfigStore>().config<DefaultGizmoConfigGroup>(); }
  bool shows(const std::string& text) const { return frame().text.find(text) != std::string::npos; }
  // Reads the tick of the last change to resource R, which has to exist, since the result is
  // dereferenced unchecked.
  template <class R>
  af::ecs::Tick changed_tick() {
    return app.world().resource_ticks<R>()->changed;
  }
};

TEST(GizmosPanel, DependentRowsAreShownOnlyWhileTheirSwitchIsOn) {
  struct Case {
    const char* row;
    bool GizmosSettings::*flag;
  };
  // "ConvexHull" is listed twice because either collider switch on its own is enough to show that
  // row.
  const Case cases[] = {
      {"Contact Scale", &GizmosSettings::draw_contacts},
      {"Frustum Scale", &GizmosSettings::draw_camera_frustum},
      {"ConvexHull", &GizmosSettings::draw_collider},
      {"ConvexHull", &GizmosSettings::draw_static_collider},
  };
  for (const Case& c : cases) {
    // A new app per case, so that the flag under test is the one switch turned on.
    GizmosApp app;
    EXPECT_FALSE(app.shows(c.row)) << c.row << "\n" << app.frame().text;
    app.settings().*c.flag = true;
    // The flag is set behind the panel's back, so the text changes with the next frame drawn.
    app.app.update();
    EXPECT_TRUE(app.shows(c.row)) << c.row << "\n" << app.frame().text;
  }
}

TEST(GizmosPanel, TheContactsSwitchTurnsTheOverlayOnAndShowsItsScale) {
  GizmosApp app;
  // The item is searched for by its id along a vertical line half a frame height into the bar,
  // which runs through the switch.
  const std::optional<ImVec2> at =
      tarvenapp_test::find_item(app, "##Contacts", app.bar_left("Contacts") + ImGui::GetFrameHeight() / 2);
  ASSERT_TRUE(at.has_value());
  app.click(*at);
  // One more frame, so that the row depending on the switch is drawn with its new value.
  app.app.update();
  EXPECT_TRUE(app.settings().draw_contacts);
  EXPECT_FALSE(app.settings().draw_axes) << "the row above keeps its own switch";
  EXPECT_TRUE(app.shows("Contact Scale")) << app.frame().text;
}

TEST(GizmosPanel, AHoveredLabelShowsItsHintAndRowsWithoutOneShowNone) {
  struct Case {
    const char* label;
    int row;
    const char* hint;
  };
  // Every row is one line of widgets: the switch is a frame high. The rows with hints
  // show that the pointer finds its row.
  const Case cases[] = {
      {"Axes", 0, nullptr},
      {"InitBound", 3, nullptr},
      {"BoundingVolume", 5, "Only for BVH broadphase"},
      {"BVH", 6, "Level 0 to 5+, Red to Green"},
  };
  // Each case looks for all of these, so a hint that belongs to another row is noticed as well as
  // a missing one.
  const char* const hints[] = {"Contact: plane-Yellow, other-Red, none-Green", "Only for BVH broadphase",
                               "Level 0 to 5+, Red to Green", "Grid in broadphase", "Base linear velocity: Purple",
                               "Show camera field", "Draw sites"};
  for (const Case& c : cases) {
    GizmosApp app;
    app.move_to(app.row_point(c.row, 4));
    // The hint is drawn in a frame that already knows the new pointer position.
    app.app.update();
    for (const char* hint : hints)
      EXPECT_EQ(app.shows(hint), c.hint != nullptr && std::string(hint) == c.hint)
          << c.label << ": " << hint << "\n" << app.frame().text;
  }
}

TEST(GizmosPanel, ADashedStyleOfOtherScalesIsShownInFullAndMatchesNoEntry) {
  GizmoConfig config;
  // An entry stands for exact scales: 2 and 1 match none, while 5 and 3 are entry 2. The config is
  // still dashed, so its scales are shown rather than an entry being picked for it.
  config.line_style = DashedLine{2.0f, 1.0f};
  GizmosApp app(config);
  EXPECT_TRUE(app.shows("Dashed { gap_scale: 2.0, line_scale: 1.0 }")) << app.frame().text;
  EXPECT_EQ(chosen_line_style_entry(DashedLine{2.0f, 1.0f}), std::nullopt);
  EXPECT_EQ(chosen_line_style_entry(DashedLine{5.0f, 3.0f}), 2u);
  EXPECT_EQ(chosen_line_style_entry(af::gizmos::DottedLine{}), 1u);
  EXPECT_EQ(chosen_line_style_entry(af::gizmos::SolidLine{}), 0u);
}

TEST(GizmosPanel, TheSettingsChangeInEveryFrameDrawnAndTheLineStoreOnlyWithAnEdit) {
  GizmosApp app;
  // Taken after the frames drawn during construction, so the comparison below covers just the
  // three that follow.
  const af::ecs::Tick store_before = app.changed_tick<GizmoConfigStore>();
  for (int i = 0; i < 3; ++i) {
    const af::ecs::Tick settings_before = app.changed_tick<GizmosSettings>();
    app.app.update();
    // A change tick records that a resource was accessed for writing, not that its value differs:
    // the settings are marked in each frame although they still equal the defaults afterwards.
    EXPECT_NE(app.changed_tick<GizmosSettings>(), settings_before) << "frame " << i;
  }
  EXPECT_EQ(app.changed_tick<GizmoConfigStore>(), store_before) << "drawn, not edited";
  EXPECT_EQ(app.settings(), GizmosSettings{}) << "drawing edits nothing";

  // The pointer goes 10 points into the bar, which lies within the combo box.
  const std::optional<ImVec2> combo = tarvenapp_test::find_item(app, "##line_type", app.bar_left("Line Type") + 10);
  ASSERT_TRUE(combo.has_value());
  app.click(*combo);
  app.app.update();  // the list is placed in the frame after it opens
  const ImGuiWindow* list = velkora_editor_testing::find_window(app, "##Combo_", true);
  ASSERT_NE(list, nullptr);
  const float pitch = ImGui::GetTextLineHeightWithSpacing();
  // Two pitches down is the third entry, index 2: the dashed style with scales 5 and 3, as
  // `chosen_line_style_entry` numbers it.
  app.click(ImVec2(list->Pos.x + 10, list->DC.CursorStartPos.y + 2 * pitch + ImGui::GetTextLineHeight() / 2));
  EXPECT_EQ(app.line_config().line_style, (af::gizmos::GizmoLineStyle{DashedLine{5.0f, 3.0f}}));
  EXPECT_NE(app.changed_tick<GizmoConfigStore>(), store_before);
  // The choice is shown by a frame drawn after the list has closed.
  app.app.update();
  EXPECT_TRUE(app.shows("Dashed { gap_scale: 5.0, line_scale: 3.0 }")) << app.frame().text;
}

TEST(GizmosPanel, WithoutItsResourcesDrawingFaultsNamingTheMissingOne) {
  struct Case {
    std::function<void(af::ecs::World&)> remove;
    const char* message;
  };
  const Case cases[] = {
      {[](af::ecs::World& w) { w.remove_resource<GizmosSettings>(); },
       "Resource does not exist: tarvenapp::gizmos::GizmosSettings"},
      {[](af::ecs::World& w) { w.remove_resource<GizmoConfigStore>(); },
       "Resource does not exist: app_framework::gizmos::GizmoConfigStore"},
  };
  for (const Case& c : cases) {
    GizmosApp app;
    // Removed after construction, because the constructor itself draws the panel and needs both
    // resources.
    c.remove(app.app.world());
    try {
      app.app.update();
      // Without this line a frame that raises no fault would pass unnoticed. It records a failure
      // and doesn't throw, so the handler below isn't entered.
      ADD_FAILURE() << "no fault: " << c.message;
    } catch (const tarven_utils::Fault& fault) {
      // The message has to name the type in full, which tells the two missing resources apart.
      EXPECT_EQ(fault.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace tarvenapp::ui::gizmos
