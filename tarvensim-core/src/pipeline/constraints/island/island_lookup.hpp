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

/// The maps from a degree of freedom to the hierarchy entry of the articulation it
/// moves: DOF → link (`dof_to_link`) → articulation (`link_articulation`) →
/// `articulation_slots` → `articulations`. Held as spans, so that a caller appending
/// between two lookups does not load them again.
struct DofEntryMaps {
  std::span<const std::uint64_t> dof_to_link;
  std::span<const std::uint64_t> link_articulation;
  std::span<const std::uint64_t> articulation_slots;
  std::span<const IslandArticulation> articulations;

  DofEntryMaps(const model::scene::LowPhyScene& scene, const ConstraintIslandHierarchy& hierarchy)
      : dof_to_link(scene.dof_to_link), link_articulation(scene.articulations.link_articulation),
        articulation_slots(hierarchy.articulation_slots), articulations(hierarchy.articulations) {}

  /// The entry of a DOF. Faults when an index is outside its table (an
  /// articulation not laid out this step included).
  const IslandArticulation& entry_of(std::uint64_t dof) const { return entry_of_articulation(articulation_of(dof)); }

  /// The scene articulation a DOF moves, the first half of `entry_of`: a caller whose
  /// DOFs mostly share an articulation looks its entry up once for the run.
  std::uint64_t articulation_of(std::uint64_t dof) const {
    return detail::lookup(link_articulation, detail::lookup(dof_to_link, dof, "degree of freedom"), "link");
  }

  /// The hierarchy entry of a scene articulation, the second half of `entry_of`.
  const IslandArticulation& entry_of_articulation(std::uint64_t articulation) const {
    const std::uint64_t slot = detail::lookup(articulation_slots, articulation, "articulation");
    if (slot >= articulations.size()) detail::lookup_fault("hierarchy entry", slot, articulations.size());
    return articulations[slot];
  }
};

}  // namespace tarvensim_core::pipeline::constraints::island
