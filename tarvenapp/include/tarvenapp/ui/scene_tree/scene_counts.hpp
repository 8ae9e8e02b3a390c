#pragma once

// The lines of the scene tree's "Counts" window.

#include <string>
#include <vector>

#include "tarvensim_core/model/model.hpp"

namespace tarvenapp::ui::scene_tree {

/// With `low_level`: "Links: {}", "Joints: {}", "Colliders: {}" of the physics scene
/// (its links include link 0, the world; "Data not found: …" without the scene).
/// Otherwise "Bodies: {}", "Links: {}", "FloatingBases: {}", "Joints: {}",
/// "Geometries: {}" of the named model.
std::vector<std::string> scene_count_lines(const tarvensim_core::model::Model& model, bool low_level);

/// The lines as labels, one per line, in the current window.
void draw_scene_counts(bool low_level, const tarvensim_core::model::Model& model);

}  // namespace tarvenapp::ui::scene_tree
