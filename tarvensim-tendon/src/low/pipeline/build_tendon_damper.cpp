/*
 * Gives each tendon damper to the implicit damping builder as a direction over dofs, with the node
 * weights as its entries. Since such damping couples the articulations a tendon spans,
 * build_effective_mass_group puts them into one mass group.
 */
#include "tarvensim_tendon/low/pipeline/build_tendon_damper.hpp"

#include <ranges>

#include "low/pipeline/tendon_nodes.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_tendon::low::pipeline {

namespace damping = tarvensim_core::pipeline::implicit_damping_force;

bool BuildTendonDamper::is_active(const tarvensim_core::model::Model& model) const {
  return !tarvensim_core::query::query<const tarvensim_core::model::options::Options&>(model.store()).disable_damping;
}

void BuildTendonDamper::build_implicit_damping_forces(damping::ImplicitDampingContext& ctx) const {
  const auto& model = tarvensim_core::query::query<const model::TendonModel&>(ctx.model.store());
  for (const model::TendonDamper& damper : model.tendon_dampers) {
    const auto direction =
        tendon_at(model, damper.tendon_index).nodes | std::views::transform([](const model::DofTendonNode& node) {
          return damping::DampingEntry{node.dof_vel_index, node.weight};
        });
    // The direction is a lazy view over the model's nodes, so it reads them only when iterated and
    // holds no copy.
    ctx.builder.add(direction, damper.damping);
  }
}

void BuildTendonDamper::build_effective_mass_group(tarvensim_core::pipeline::union_::UnionContext& ctx) const {
  const auto& model = tarvensim_core::query::query<const model::TendonModel&>(ctx.model.store());
  for (const model::TendonDamper& damper : model.tendon_dampers) {
    const auto& nodes = tendon_at(model, damper.tendon_index).nodes;
    // front() below needs at least one node.
    if (nodes.empty()) continue;
    // Uniting every other node with the first is enough to join them all: nodes on articulations
    // 4, 7 and 9 give the pairs (4, 7) and (4, 9).
    const std::uint32_t first = ctx.articulation_of_dof(nodes.front().dof_vel_index);
    for (std::size_t k = 1; k < nodes.size(); ++k) {
      ctx.unite_mass_group(first, ctx.articulation_of_dof(nodes[k].dof_vel_index));
    }
  }
}

}  // namespace tarvensim_tendon::low::pipeline
