#pragma once

// The high-level scene tree: one collapsible node per link of the named model, from
// the root link of every body, its body drawn by draw_link_body.

#include <cstdint>

#include "tarvenapp/ui/scene_tree/draw_context.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::ui::scene_tree {

struct HighTreeDrawer {
  tarvensim_hl::model::SceneTreeViewer viewer;

  /// `draw_link` for the root link of every body, in body order (in the body text the
  /// panel sets around the tree).
  void draw(DrawContext& context) const;
  /// The node of link `link`: header "{icon} {name}" (🔷 with child links, 🔹 without);
  /// while open, its body (draw_link_body).
  void draw_link(std::uint64_t link, DrawContext& context) const;
};

}  // namespace tarvenapp::ui::scene_tree
