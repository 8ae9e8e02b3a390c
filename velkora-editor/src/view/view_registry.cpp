/*
 * Looks up a view by identity and passes drawing or tab titles to it. Both functions run inside a
 * resource scope, which gives the view the world alongside the borrowed registry.
 */
#include "velkora_editor/view/view_registry.hpp"

#include <imgui.h>

#include "velkora_editor/style/editor_style.hpp"
#include "velkora_editor/style/imgui_style.hpp"

namespace velkora_editor::view {

namespace ecs = app_framework::ecs;

void draw_view(ecs::World& world, const PaneDraw& pane) {
  ecs::named_resource_scope<ViewRegistry>(world, [&](ecs::World& w, ecs::Mut<ViewRegistry> registry) {
    if (const View* view = registry.read().find(pane.identity)) {
      ViewDrawContext context{pane.identity, pane.view_id, pane.entity, pane.window, w, pane.dragging};
      view->draw_raw(context);
      return;
    }
    // Falls back to default style values, so the error still shows in a world without the style
    // resource.
    const style::EditorStyle* style = w.get_resource<style::EditorStyle>();
    const style::Color32 error = style ? style->error_color : style::EditorStyle{}.error_color;
    // The text is passed as length and pointer, so it needs no terminating null.
    ImGui::TextColored(style::to_imgui(error), "View identity `%.*s` is not registered",
                       static_cast<int>(pane.identity.text().size()), pane.identity.text().data());
  });
}

std::string view_tab_title(ecs::World& world, std::string_view title, const ViewIdentity& identity,
                           ecs::Entity entity) {
  return ecs::named_resource_scope<ViewRegistry>(world, [&](ecs::World& w, ecs::Mut<ViewRegistry> registry) {
    const View* view = registry.read().find(identity);
    // An unregistered view keeps its given title.
    return view ? view->tab_title(title, entity, w) : std::string(title);
  });
}

}  // namespace velkora_editor::view
