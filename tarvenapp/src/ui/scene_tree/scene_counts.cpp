/*
 * Builds one text line per kind of element with its count, and draws the lines as plain text. Both
 * modes start from the same model, and the flag decides whether its stored low-level scene or its
 * high-level view is counted.
 */
#include "tarvenapp/ui/scene_tree/scene_counts.hpp"

#include <imgui.h>

#include <fmt/format.h>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::ui::scene_tree {

// Low level gives three lines and high level five, with bodies and floating bases added and
// geometries in place of colliders. Links and joints appear in both modes but are counted from
// different lists, so their numbers need not agree.
std::vector<std::string> scene_count_lines(const tarvensim_core::model::Model& model, bool low_level) {
  if (low_level) {
    const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
    return {fmt::format("Links: {}", scene.links.size()), fmt::format("Joints: {}", scene.joints.size()),
            fmt::format("Colliders: {}", scene.colliders.size())};
  }
  const auto& apparent = tarvensim_hl::model::SceneTreeViewer(model).apparent();
  return {fmt::format("Bodies: {}", apparent.bodies.size()), fmt::format("Links: {}", apparent.links.size()),
          fmt::format("FloatingBases: {}", apparent.floating_bases.size()),
          fmt::format("Joints: {}", apparent.joints.size()), fmt::format("Geometries: {}", apparent.geoms.size())};
}

void draw_scene_counts(bool low_level, const tarvensim_core::model::Model& model) {
  for (const std::string& line : scene_count_lines(model, low_level)) ImGui::TextUnformatted(line.c_str());
}

}  // namespace tarvenapp::ui::scene_tree
