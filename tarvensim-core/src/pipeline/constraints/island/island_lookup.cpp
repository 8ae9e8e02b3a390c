#include "pipeline/constraints/island/island_lookup.hpp"

#include <span>
#include <string_view>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints::island {

namespace {

std::uint64_t lookup(std::span<const std::uint64_t> map, std::uint64_t index, std::string_view what) {
  if (index >= map.size()) tarven_utils::fault(fmt::format("{} {} out of range ({})", what, index, map.size()));
  return map[index];
}

}  // namespace

std::uint64_t articulation_of_dof(const model::scene::LowPhyScene& scene, std::uint64_t dof) {
  const std::uint64_t link = lookup(scene.dof_to_link, dof, "degree of freedom");
  return lookup(scene.articulations.link_articulation, link, "link");
}

const IslandArticulation& island_articulation_of_dof(const model::scene::LowPhyScene& scene,
                                                     const ConstraintIslandHierarchy& hierarchy, std::uint64_t dof) {
  const std::uint64_t slot = lookup(hierarchy.articulation_slots, articulation_of_dof(scene, dof), "articulation");
  if (slot >= hierarchy.articulations.size()) {
    tarven_utils::fault(fmt::format("hierarchy entry {} out of range ({})", slot, hierarchy.articulations.size()));
  }
  return hierarchy.articulations[slot];
}

}  // namespace tarvensim_core::pipeline::constraints::island
