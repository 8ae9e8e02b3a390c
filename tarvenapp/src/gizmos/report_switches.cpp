#include "world_overlays.hpp"

#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvenapp::gizmos {

namespace {

bool reads_workspace(const GizmosSettings& s) {
  return s.draw_collider_aabb || s.draw_bounding_volume || s.draw_bvh || s.draw_bp_grid;
}

}  // namespace

bool reads_reports(const GizmosSettings& settings) { return settings.draw_contacts || reads_workspace(settings); }

void turn_on_report_switches(tarvensim_core::model::Model& model, const GizmosSettings& settings) {
  using tarvensim_core::query::query;
  if (settings.draw_contacts)
    query<tarvensim_collision::low::model::ContactModel&>(model.store_mut()).report_flags.contact_forces = true;
  if (!reads_workspace(settings)) return;
  auto& flags = query<tarvensim_broadphase::impls::model::BroadPhaseModel&>(model.store_mut()).report_flags;
  flags.workspace = true;
  if (settings.draw_collider_aabb) flags.pairs = true;
}

}  // namespace tarvenapp::gizmos
