#pragma once

// The body of an open link node of the high-level tree: its joint rows, its geometry
// rows, then its child link nodes.

#include "tarvenapp/ui/scene_tree/draw_context.hpp"
#include "tarvenapp/ui/scene_tree/high_tree_drawer.hpp"
#include "tarvensim_hl/model/link/link_view.hpp"

namespace tarvenapp::ui::scene_tree {

/// With "Joints" a selectable row "🔗{name}" per joint of the link's joint range, with
/// "Geometries" a row "🔶{name}" per own geometry, each shown selected while its node is
/// in the selection and handing a click to `handle_selection_click`; then every child
/// link through `drawer.draw_link`. The context is one level deeper meanwhile. An index
/// beyond the model's lists faults with the index text.
void draw_link_body(const tarvensim_hl::model::link::LinkView& link, const HighTreeDrawer& drawer,
                    DrawContext& context);

}  // namespace tarvenapp::ui::scene_tree
