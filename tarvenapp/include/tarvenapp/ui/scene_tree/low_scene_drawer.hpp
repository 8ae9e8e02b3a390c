#pragma once

// The low-level scene tree: one collapsible node per link of the physics scene, from
// link 0 (the world), each with its joint row, its collider rows and its child links.

#include <cstdint>

#include "tarvenapp/ui/scene_tree/draw_context.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvenapp::ui::scene_tree {

struct LowSceneDrawer {
  /// The node "Link-{link}"; while open: with "Joints" its joint row "{type}-{joint}",
  /// with "Geometries" a row "{shape}-{collider}" per collider, then the child links.
  void draw_link(const tarvensim_core::model::scene::LowPhyScene& scene, std::uint64_t link,
                 DrawContext& context) const;
};

}  // namespace tarvenapp::ui::scene_tree
