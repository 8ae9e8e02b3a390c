/*
 * Gathers the view state's options into a fresh draw context and draws the tree from the low-level
 * scene or the high-level model. The rows reach the selection through the context's state.
 */
#include "tarvenapp/ui/scene_tree/tree_contents.hpp"

#include "tarvenapp/ui/scene_tree/draw_context.hpp"
#include "tarvenapp/ui/scene_tree/high_tree_drawer.hpp"
#include "tarvenapp/ui/scene_tree/low_scene_drawer.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::ui::scene_tree {

void draw_tree_contents(SceneTreeViewState& state, const tarvensim_core::model::Model& model) {
  DrawContext context{.depth = 0,
                      .state = state,
                      .unique_name = state.unique_name,
                      .geometries = state.geometries,
                      .joints = state.joints,
                      .expand_all = state.expand_all};
  if (state.low_level) {
    const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
    // Starts at link 0 alone, so only that link and its descendants are shown. The scene needs at
    // least one link, as draw_link looks up index 0 at once.
    LowSceneDrawer{}.draw_link(scene, 0, context);
    return;
  }
  HighTreeDrawer{tarvensim_hl::model::SceneTreeViewer(model)}.draw(context);
}

}  // namespace tarvenapp::ui::scene_tree
