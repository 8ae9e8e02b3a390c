#pragma once

#include <cstdint>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"

namespace tarvensim_core::pipeline::constraints::island {

/// The scene articulation moved by a degree of freedom: DOF → link (`dof_to_link`)
/// → articulation (`link_articulation`). Faults when an index is outside its map.
std::uint64_t articulation_of_dof(const model::scene::LowPhyScene& scene, std::uint64_t dof);

/// The hierarchy entry of the articulation moved by a degree of freedom:
/// articulation → `articulation_slots` → `articulations`. Faults when an index is
/// outside its table (an articulation not laid out this step included).
const IslandArticulation& island_articulation_of_dof(const model::scene::LowPhyScene& scene,
                                                     const ConstraintIslandHierarchy& hierarchy, std::uint64_t dof);

}  // namespace tarvensim_core::pipeline::constraints::island
