#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"

namespace tarvensim_core::pipeline::constraints::island {

namespace detail {

/// "{what} {index} out of range ({size})", formatted out of line.
[[noreturn, gnu::cold, gnu::noinline]] void lookup_fault(std::string_view what, std::uint64_t index,
                                                         std::uint64_t size);

/// map[index], faulting with `lookup_fault` outside the map. Inline with the
/// lookups below: a damper row or a united DOF made a call per map.
inline std::uint64_t lookup(std::span<const std::uint64_t> map, std::uint64_t index, std::string_view what) {
  if (index >= map.size()) lookup_fault(what, index, map.size());
  return map[index];
}

}  // namespace detail

/// The scene articulation moved by a degree of freedom: DOF → link (`dof_to_link`)
/// → articulation (`link_articulation`). Faults when an index is outside its map.
inline std::uint64_t articulation_of_dof(const model::scene::LowPhyScene& scene, std::uint64_t dof) {
  const std::uint64_t link = detail::lookup(scene.dof_to_link, dof, "degree of freedom");
  return detail::lookup(scene.articulations.link_articulation, link, "link");
}

/// The hierarchy entry of the articulation moved by a degree of freedom:
/// articulation → `articulation_slots` → `articulations`. Faults when an index is
/// outside its table (an articulation not laid out this step included).
inline const IslandArticulation& island_articulation_of_dof(const model::scene::LowPhyScene& scene,
                                                            const ConstraintIslandHierarchy& hierarchy,
                                                            std::uint64_t dof) {
  const std::uint64_t slot =
      detail::lookup(hierarchy.articulation_slots, articulation_of_dof(scene, dof), "articulation");
  if (slot >= hierarchy.articulations.size()) {
    detail::lookup_fault("hierarchy entry", slot, hierarchy.articulations.size());
  }
  return hierarchy.articulations[slot];
}

}  // namespace tarvensim_core::pipeline::constraints::island
