/*
 * Registers test view kinds on a fresh app and checks what ends up in the world's ViewRegistry and
 * AddPanelRegistry resources. One register_view call feeds both, because it runs the kind's
 * on_register and the test kinds add their Add Panel entry from there. The fault tests compare the
 * whole message, so rewording a message in the editor breaks them. The last two tests leave a
 * needed resource out and expect a fault that names it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tarven_testing/fault_message.hpp"
#include "support/test_views.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor_test {

namespace app = app_framework::app;
using velkora_editor::add_panel::AddPanelRegistry;
using velkora_editor::add_panel::register_add_panel;
using velkora_editor::view::register_view;
using velkora_editor::view::ViewIdentity;
using velkora_editor::view::ViewRegistry;

TEST(ViewRegistry, RegistrationFaultsAsATable) {
  struct Case {
    const char* name;
    std::function<void(app::App&)> register_twice;
    std::string fault;
  };
  // The second case calls register_view once, and that already adds the `builtin::log` entry
  // through on_register, so the explicit call is the duplicate. Its new title "Log again" does not
  // help: entries are told apart by identity.
  const Case cases[] = {
      {"a kind twice", [](app::App& a) { register_view<TestViewport>(register_view<TestViewport>(a)); },
       "failed to register View: View identity `builtin::viewport` is already registered"},
      {"an Add Panel entry twice",
       [](app::App& a) { register_add_panel<TestLog>(register_view<TestLog>(a), "Log again", false); },
       "failed to register Add Panel item: Add Panel item `builtin::log` is registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::App app;
    // The counters are static members that outlive the app, so counts from an earlier case or test
    // would leak in here. With both at zero, the sum below is 1 whichever kind the case registers.
    TestViewport::registrations = TestLog::registrations = 0;
    EXPECT_EQ(fault_message([&] { c.register_twice(app); }), c.fault);
    EXPECT_EQ(TestViewport::registrations + TestLog::registrations, 1) << "on_register ran once";
    // The refused registration leaves no second entry behind.
    EXPECT_EQ(app.world().resource<AddPanelRegistry>().items.size(), 1u);
  }
}

TEST(ViewRegistry, RegisteringMakesTheRegistryAndTheAddPanelEntriesInOrder) {
  app::App app;
  register_view<TestViewport>(app);
  ASSERT_EQ(app.world().resource<ViewRegistry>().size(), 1u);
  register_view<TestLog>(app);
  // Bound by reference to the live list, so the entry registered at the end of this test shows up
  // in the last size check.
  const auto& items = app.world().resource<AddPanelRegistry>().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].title, "Viewport");
  EXPECT_TRUE(items[0].allow_multiple);
  EXPECT_EQ(items[1].identity, ViewIdentity("builtin::log"));
  EXPECT_FALSE(items[1].allow_multiple);
  // Calling the factory twice must declare two separate instances: the ids differ while the
  // identity stays that of the kind.
  const auto first = items[0].factory(), second = items[0].factory();
  EXPECT_NE(first.leaf()->id, second.leaf()->id);
  EXPECT_EQ(first.leaf()->identity, second.leaf()->identity);
  // A different identity under a repeated title is accepted, and the registry does not
  // ask whether a view kind stands behind an entry.
  register_add_panel<Recording>(app, "Log", false);
  EXPECT_EQ(items.size(), 3u);
}

TEST(ViewRegistry, LooksUpByTextAndReplacesOnInsert) {
  app::App app;
  register_view<TestLog>(app);
  ViewRegistry& registry = app.world().resource<ViewRegistry>();
  const velkora_editor::view::View* registered = registry.find(ViewIdentity::owned("builtin::log"));
  ASSERT_NE(registered, nullptr) << "an owned text finds the static identity";
  // The replacement is allocated while the registry still has the first view, so the two cannot
  // share an address. Afterwards the old pointer is compared but never dereferenced, as insert may
  // have released its view.
  registry.insert(ViewIdentity::owned("builtin::log"), std::make_shared<const TestLog>());
  EXPECT_EQ(registry.size(), 1u);
  EXPECT_NE(registry.find(ViewIdentity("builtin::log")), registered);
}

TEST(ViewRegistry, AnUnregisteredIdentityKeepsItsTitleAsTabText) {
  app::App app;
  register_view<TestLog>(app);
  const app_framework::ecs::Entity entity = app.world().spawn_empty();
  // No kind is registered under `tarven::joint`, so there is no view to ask and the title passed
  // in comes back unchanged instead of a fault.
  EXPECT_EQ(velkora_editor::view::view_tab_title(app.world(), "Joint #2", ViewIdentity("tarven::joint"), entity),
            "Joint #2");
  EXPECT_EQ(velkora_editor::view::view_tab_title(app.world(), "Log", ViewIdentity("builtin::log"), entity), "Log");
  EXPECT_TRUE(app.world().contains_resource<ViewRegistry>()) << "lent out and put back";
}

// Registering a first kind is what creates the ViewRegistry, and this app registers none. Asking
// for a tab title and drawing a view must both report that, even though the title passed in could
// have served as a fallback.
TEST(ViewRegistry, PaneOperationsWithoutARegistryFaultNamingIt) {
  app::App app;
  const std::string expected = "Resource does not exist: velkora_editor::view::ViewRegistry";
  EXPECT_EQ(
      fault_message([&] { velkora_editor::view::view_tab_title(app.world(), "Log", ViewIdentity("builtin::log"), {}); }),
      expected);
  EXPECT_EQ(fault_message([&] {
              velkora_editor::view::draw_view(
                  app.world(), {ViewIdentity("builtin::log"), velkora_editor::view::ViewId(1), {}, {}, false});
            }),
            expected);
}

TEST(View, TheDefaultDrawingFaultsNamingAMissingEditorStyle) {
  app::App app;
  const Recording view;
  velkora_editor::view::ViewDrawContext context{
      ViewIdentity(Recording::identity), velkora_editor::view::ViewId(1), {}, {}, app.world(), false};
  // Calling draw_raw on the view itself needs no ViewRegistry, so the first resource found missing
  // is the style.
  EXPECT_EQ(fault_message([&] { view.draw_raw(context); }), "Resource does not exist: velkora_editor::style::EditorStyle");
}

}  // namespace velkora_editor_test
