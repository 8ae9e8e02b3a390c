// The statistics, metrics, sensors, flags and files panels registered as views: each adds
// its Add Panel entry under its title, one instance at a time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_framework/app/app.hpp"
#include "tarvenapp/ui/files/files.hpp"
#include "tarvenapp/ui/flags/flags_inspector.hpp"
#include "tarvenapp/ui/metrics/metrics_inspector.hpp"
#include "tarvenapp/ui/sensors/sensors_panel.hpp"
#include "tarvenapp/ui/statistics/statistics_inspector.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace tarvenapp::ui {
namespace {

// Registers five panel types as views on a bare app and reads back the two registries this fills.
// The Add Panel list is compared whole, so titles, identities, the allow_multiple flag and the
// order of the register_view calls all count. The view registry is then asked for each identity by
// itself.
TEST(ModelPanelRegistration, EachViewAddsItsAddPanelEntryUnderItsTitle) {
  app_framework::app::App app;
  velkora_editor::view::register_view<statistics::StatisticsInspector>(app);
  velkora_editor::view::register_view<metrics::MetricsInspector>(app);
  velkora_editor::view::register_view<sensors::Sensors>(app);
  velkora_editor::view::register_view<flags::FlagsInspector>(app);
  velkora_editor::view::register_view<files::Files>(app);
  // Copies the three compared fields out of a registry item, with the identity as a string of its
  // own, so that one defaulted == can check the list in a single comparison.
  struct Entry {
    std::string title, identity;
    bool allow_multiple;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  for (const auto& item : app.world().resource<velkora_editor::add_panel::AddPanelRegistry>().items)
    entries.push_back({item.title, std::string(item.identity.text()), item.allow_multiple});
  EXPECT_EQ(entries, (std::vector<Entry>{{"Statistics", "tarven::statistics", false},
                                         {"Metrics", "tarven::metrics", false},
                                         {"Sensors", "tarven::sensors", false},
                                         {"Simulation Flags", "tarven::simulation_flags", false},
                                         {"Files", "tarven::files", false}}));
  const auto& views = app.world().resource<velkora_editor::view::ViewRegistry>();
  // A menu entry alone does not show that its view can be looked up, so the same five identities
  // are tried here, and a failure prints the one not found.
  for (const char* identity : {"tarven::statistics", "tarven::metrics", "tarven::sensors", "tarven::simulation_flags",
                                "tarven::files"})
    EXPECT_TRUE(views.find(velkora_editor::view::ViewIdentity(identity))) << identity;
}

}  // namespace
}  // namespace tarvenapp::ui
