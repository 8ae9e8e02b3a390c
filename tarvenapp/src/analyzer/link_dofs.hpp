#pragma once

// Which DOF velocities belong to which link.

#include <cstdint>
#include <optional>
#include <vector>

#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::analyzer {

struct DofRange {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};

/// Per link (up to the smaller of the link list and the low-level link maps): the DOF
/// velocities from the first DOF of its first joint to the first DOF of its last joint
/// plus that joint's DOF count (3 for a ball joint, else 1); the six of a floating base
/// for its root link; none for a link without either.
std::vector<std::optional<DofRange>> link_dof_ranges(const tarvensim_hl::model::SceneTreeViewer& view);

}  // namespace tarvenapp::analyzer
