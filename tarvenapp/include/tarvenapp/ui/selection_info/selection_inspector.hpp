#pragma once

// The "Selection" panel: what is selected, picked in the viewport or clicked in the
// scene hierarchy, with the model data of the selected links and geometries.

#include "app_framework/app/app.hpp"
#include "tarvensim_hl/model/collider/geometry_view.hpp"
#include "tarvensim_hl/model/link/link_view.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::selection_info {

struct SelectionInspector final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::selection";
  static constexpr const char* default_title = "Selection";

  /// The Add Panel entry "Selection".
  void on_register(app_framework::app::App& app) const override;
  /// "Selected ({count})", then per entry "type: {kind}" and a separator; a link's and a
  /// geometry's model sections; for a picked mesh the collapsed "Renderable Info", its
  /// geometry and, when the geometry has one, its link. Without a model the model
  /// sections are left out; with one, entries whose index the model does not have (left
  /// from an earlier model) are skipped.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

/// The open section "Link": the link's rows in a striped grid named by its index.
void draw_link(const tarvensim_hl::model::link::LinkView& link);
/// The open section "Geometry": the geometry's rows in a striped grid "geom_{index}".
void draw_geom(const tarvensim_hl::model::collider::GeometryView& geom);
/// The open section "Colliders": per collider a striped grid "collider_{index}" with its
/// index and shape, or "Empty" when the geometry has none.
void draw_colliders(const tarvensim_hl::model::collider::GeometryView& geom);

}  // namespace tarvenapp::ui::selection_info
