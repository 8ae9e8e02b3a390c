/*
 * Registers the gizmo inspector with the editor as a view when the app builds the plugin.
 */
#include "tarven_render/gui/render_gui_plugin.hpp"

#include "tarven_render/gui/mini_gizmos_inspector.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace tarven_render::gui {

void RenderGuiPlugin::build(app_framework::app::App& app) { velkora_editor::view::register_view<MiniGizmosInspector>(app); }

}  // namespace tarven_render::gui
