#include "world_overlays.hpp"

#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvenapp::gizmos {

void turn_on_report_switches(tarvensim_core::model::Model& model, const GizmosSettings& settings) {
  using tarvensim_core::query::query;
  if (settings.draw_contacts)
    query<tarvensim_collision::low::model::ContactModel&>(model.store_mut()).report_flags.contact_forces = true;
  const bool needs_workspace =
      settings.draw_collider_aabb || settings.draw_bounding_volume || settings.draw_bvh || settings.draw_bp_grid;
  if (!needs_workspace) return;
  auto& flags = query<tarvensim_broadphase::impls::model::BroadPhaseModel&>(model.store_mut()).report_flags;
  flags.workspace = true;
  if (settings.draw_collider_aabb) flags.pairs = true;
}

}  // namespace tarvenapp::gizmos
