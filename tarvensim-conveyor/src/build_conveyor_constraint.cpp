/*
 * Joins islands through conveyor contacts, combining three sources: the surfaces from the model's
 * store, the per-collider contact lists from the pipeline data and the contacts from the world.
 * The lists hold indices into the contact set, so both must belong to the same narrow phase. Only
 * the island structure in `ctx` is changed.
 */
#include "tarvensim_conveyor/build_conveyor_constraint.hpp"

#include "tarven_utils/index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_conveyor/conveyor_model.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_conveyor {

namespace {

using tarvensim_collision::low::data::ColliderToContactMap;

// A plain cast would wrap 0x100000000 to 0 and unite the wrong articulation without notice.
std::uint32_t narrow_articulation(std::uint64_t articulation) {
  if (articulation > 0xFFFFFFFFull) tarven_utils::fault("articulation index exceeds u32::MAX");
  return static_cast<std::uint32_t>(articulation);
}

}  // namespace

bool BuildConveyorConstraint::is_active(const tarvensim_core::model::Model& model) const {
  const auto& options = tarvensim_core::query::query<const tarvensim_core::model::options::Options&>(model.store());
  return !(options.disable_constraints || options.disable_contacts);
}

void BuildConveyorConstraint::build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const {
  const auto* model = ctx.model.store().try_get<ConveyorModel>();
  const auto* pipeline = ctx.pipeline_data.data.try_get<tarvensim_collision::low::data::ContactPipelineData>();
  const auto* contacts = std::as_const(ctx.world).try_get<tarvensim_collision::low::data::ContactData>();
  if (model == nullptr || pipeline == nullptr || contacts == nullptr) return;
  const auto& scene = tarvensim_core::query::query<const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  const ColliderToContactMap& contacting = pipeline->contacting;
  for (const ConveyorSurface& surface : model->surfaces.surfaces) {
    const std::uint32_t conveyor = narrow_articulation(driving_articulation(scene, surface));
    const auto& parent = tarven_utils::at_checked(scene.colliders, surface.collider).parent;
    // Checked before `parent.index` is compared with link numbers, and outside the contact loop,
    // so it faults even when nothing touches the conveyor.
    if (parent.kind != tarvensim_core::model::collider::BodyKind::Link)
      tarven_utils::fault("conveyor cannot be a mocap");
    for (std::uint64_t node = contacting.first_node(surface.collider); node != ColliderToContactMap::kEnd;) {
      const auto& entry = tarven_utils::at_checked(contacting.nodes, node);
      // Advances before the body runs, so that the `continue` below cannot repeat the same node
      // for ever.
      node = entry.next;
      const auto& c = tarven_utils::at_checked(contacts->set.contacts, entry.contact);
      // The conveyor may be on either side: with the conveyor on link 4, contacts (4, 7) and (7,
      // 4) both give 7.
      const std::uint64_t other = c.link_a == parent.index ? c.link_b : c.link_a;
      if (other == 0) continue;
      // At equal rank the conveyor's root goes under the other articulation's.
      ctx.unite_islands(ctx.articulation_of_link(other), conveyor);
    }
  }
}

}  // namespace tarvensim_conveyor
