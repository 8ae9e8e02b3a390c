#pragma once

// The whole scene tree of the panel's scroll area.

#include "tarvenapp/ui/scene_tree/scene_tree_view_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvenapp::ui::scene_tree {

/// With "Low Level" the physics scene's tree from link 0, the world ("Data not found: …"
/// without the scene); otherwise the named model's tree. The tree sees the view's
/// switches as they are now; its clicks go to `state`.
void draw_tree_contents(SceneTreeViewState& state, const tarvensim_core::model::Model& model);

}  // namespace tarvenapp::ui::scene_tree
