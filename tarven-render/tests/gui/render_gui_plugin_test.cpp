/*
 * Checks what `RenderGuiPlugin` registers in an app, and that the render delegate adds the plugin
 * for a windowed service but not for a headless one. The registry contents are read straight from
 * the app's world after the plugin is added.
 */
#include "tarven_render/gui/render_gui_plugin.hpp"

#include <gtest/gtest.h>

#include "support/service_script.hpp"
#include "tarven_render/gui/mini_gizmos_inspector.hpp"
#include "tarven_render/service/render_delegate.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace tarven_render::gui {
namespace {

namespace af = app_framework;

TEST(RenderGuiPlugin, RegistersTheGizmoPanelAsAViewListedUnderGizmos) {
  af::app::App app;
  app.add_plugins(RenderGuiPlugin{});
  const velkora_editor::view::ViewIdentity identity("tarven-render::gizmos");
  const auto* view = app.world().resource<velkora_editor::view::ViewRegistry>().find(identity);
  // The cast gives null both for a view that was not found and for one of another type, so this
  // one check covers both.
  EXPECT_NE(dynamic_cast<const MiniGizmosInspector*>(view), nullptr);
  const auto& items = app.world().resource<velkora_editor::add_panel::AddPanelRegistry>().items;
  // An assertion, because the next lines index the first item.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "Gizmos");
  EXPECT_EQ(items[0].identity, identity);
  EXPECT_FALSE(items[0].allow_multiple);
}

TEST(RenderGuiPlugin, OnlyAWindowedServiceAddsIt) {
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    af::app::App app;
    service::RenderDelegate(test::make_channels().service, headless, false).configure_engine_app(app);
    EXPECT_EQ(app.is_plugin_added<RenderGuiPlugin>(), !headless);
  }
}

}  // namespace
}  // namespace tarven_render::gui
