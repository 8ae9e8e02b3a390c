#include "tarvenapp/gizmos/body_gizmos.hpp"

#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/world_bound.hpp"
#include "world_overlays.hpp"

namespace tarvenapp::gizmos {

namespace {

/// Unit arrows along X (red), Y (green) and Z (blue) from just above the origin, so that
/// a ground plane through the origin does not hide them.
void draw_axes(DefaultGizmos& gizmos) {
  const Eigen::Vector3f origin(0.0f, 0.0f, 0.001f);
  gizmos.arrow(origin, origin + Eigen::Vector3f::UnitX(), linear(colors::red), 0.1f);
  gizmos.arrow(origin, origin + Eigen::Vector3f::UnitY(), linear(colors::green), 0.1f);
  gizmos.arrow(origin, origin + Eigen::Vector3f::UnitZ(), linear(colors::blue), 0.1f);
}

/// The sphere around the model's world bound: centre (min + max)/2, radius |max − min|/2.
void draw_init_bound(DefaultGizmos& gizmos, const tarvensim_core::model::Model& model) {
  const auto& bound = tarvensim_core::query::query<const tarvensim_hl::model::WorldBound&>(model.store());
  const Eigen::Isometry3f centre(Eigen::Translation3f((bound.min + bound.max) / 2.0f));
  gizmos.sphere(centre, (bound.max - bound.min).norm() / 2.0f, linear(colors::green), 32);
}

}  // namespace

void on_body_gizmos(app_framework::app::ResMut<tarvensim::TarvenSim> simulator, GizmoScenes scenes,
                    app_framework::app::ResMut<DefaultGizmos> gizmos, app_framework::app::Res<GizmosSettings> settings,
                    app_framework::app::ResMut<DrawGizmosCache> cache) {
  if (!simulator.read().model) return;
  const GizmosSettings& s = *settings;
  // Mutable access only when a switch may need turning on.
  if (reads_reports(s)) turn_on_report_switches(*simulator.get_mut().model, s);
  const tarvensim::TarvenSim& sim = simulator.read();
  const tarvensim_core::model::Model& model = *sim.model;
  DefaultGizmos& buffer = gizmos.get_mut();
  if (s.draw_axes) draw_axes(buffer);
  scenes.for_each([&](const scene::SyncSceneVisualFromPhysics& sync) {
    const auto& state = tarven_utils::at_checked(sim.instances.instances, sync.instance).state;
    draw_link_overlays(buffer, s, model, state);
    if (s.draw_init_bound) draw_init_bound(buffer, model);
    if (s.draw_contacts) draw_contacts(buffer, s, state);
    draw_broad_phase_overlays(buffer, s, model, state, cache.get_mut());
  });
}

}  // namespace tarvenapp::gizmos
