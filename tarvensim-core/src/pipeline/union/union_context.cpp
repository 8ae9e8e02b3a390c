/*
 * Turns what plug-ins couple, given as links or degrees of freedom, into unions of articulations
 * in two forests: one for constraint islands, one for effective-mass groups. Lookups fault on an
 * articulation index that does not fit 32 bits.
 */
#include "tarvensim_core/pipeline/union/union_context.hpp"

#include <limits>

#include "pipeline/constraints/island/island_lookup.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::union_ {

namespace {

std::uint32_t narrow_articulation(std::uint64_t articulation) {
  if (articulation > std::numeric_limits<std::uint32_t>::max()) {
    tarven_utils::fault("articulation index exceeds u32::MAX");
  }
  return static_cast<std::uint32_t>(articulation);
}

const model::scene::LowPhyScene& scene_of(const model::Model& model) {
  return query::query<const model::scene::LowPhyScene&>(model.store());
}

}  // namespace

void UnionContext::unite_two_link_constraint(std::uint64_t link_a, std::uint64_t link_b) {
  // Link 0 is the world: two bodies that both touch it do not have to be solved together, so
  // nothing is united.
  if (link_a == 0 || link_b == 0) return;
  unite_islands(articulation_of_link(link_a), articulation_of_link(link_b));
}

std::uint32_t UnionContext::articulation_of_dof(std::uint64_t dof) const {
  return narrow_articulation(constraints::island::articulation_of_dof(scene_of(model), dof));
}

std::uint32_t UnionContext::articulation_of_link(std::uint64_t link) const {
  const auto& link_articulation = scene_of(model).articulations.link_articulation;
  if (link >= link_articulation.size()) {
    tarven_utils::fault(fmt::format("link {} out of range ({})", link, link_articulation.size()));
  }
  return narrow_articulation(link_articulation[link]);
}

void UnionContext::unite_islands(std::uint32_t a, std::uint32_t b) { constraint_data.island_forest.unite(a, b); }

// Uniting in both forests keeps each mass group inside one island; with the group forest alone, a
// group could be split between two islands.
void UnionContext::unite_mass_group(std::uint32_t a, std::uint32_t b) {
  constraint_data.island_forest.unite(a, b);
  constraint_data.group_forest.unite(a, b);
}

}  // namespace tarvensim_core::pipeline::union_
