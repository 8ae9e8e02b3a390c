/*
 * Builds the layout for a service whose options bring none of their own: a horizontal split with
 * two tabbed views on the left and the viewport on the right.
 */
#include "tarven_render/service/default_layout.hpp"

#include <string>
#include <utility>

#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/view/view.hpp"
#include "velkora_editor/viewport/viewport.hpp"

namespace tarven_render::service {

namespace {

namespace ws = velkora_editor::workspace;
namespace view = velkora_editor::view;

ws::ViewerLayout left_view(std::string title, const char* identity, bool visible) {
  view::ViewComponents components;
  // Visibility travels as a component of the view, so a hidden panel is still part of the layout.
  components.insert(view::ViewVisibility{visible});
  return ws::ViewerLayout(
      ws::ViewLeaf{std::move(title), view::ViewIdentity(identity), view::ViewId::next(), std::move(components)});
}

}  // namespace

ws::ViewerLayout default_layout(bool left_panel_vis) {
  // One flag governs both tabs; they are shown or hidden together.
  ws::ViewerLayout left_tabs(ws::Tabs{{left_view("Scenes", kScenesIdentity, left_panel_vis),
                                       left_view("Gizmos", kGizmosIdentity, left_panel_vis)}});
  ws::ViewerLayout viewport = view::new_view<velkora_editor::viewport::Viewport>();
  return ws::ViewerLayout(
      ws::Horizontal{{ws::ViewerLayout(ws::Vertical{{std::move(left_tabs)}}), ws::ViewerLayout(ws::Vertical{{std::move(viewport)}})}});
}

}  // namespace tarven_render::service
