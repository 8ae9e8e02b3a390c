#pragma once

// An app that draws the physics gizmos of a simulator's worlds: the simulation frame of
// `SimApp`, the framework's gizmo plug-in and `MultibodyGizmosPlugin`; and readers of the
// frame's segments by colour, with arrows taken apart into shaft and head.

#include <optional>
#include <vector>

#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "support/sim_app.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp/gizmos/draw_gizmos_cache.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/gizmos/multibody_gizmos_plugin.hpp"

namespace tarvenapp_test {

using app_framework::gizmos::GizmoSegment;
using app_framework::render::LinearRgba;

/// The compiled model of an MJCF document.
inline tarvensim_core::model::Model from_mjcf(const char* mjcf) {
  return take(tarvensim::loader::SceneLoaderFromBuf{std::nullopt, mjcf, tarvensim::loader::SceneFormat::Mjcf}.try_load());
}

inline LinearRgba linear_of(const std::array<float, 4>& srgba) { return LinearRgba::from_srgba(srgba); }

/// The segments drawn in `color`, in drawing order.
inline std::vector<GizmoSegment> in_color(const std::vector<GizmoSegment>& segments, const LinearRgba& color) {
  std::vector<GizmoSegment> out;
  for (const GizmoSegment& s : segments)
    if (s.start_color == color && s.end_color == color) out.push_back(s);
  return out;
}

/// The shafts of the arrows among `segments`: a segment followed by the four head lines
/// that start at its end, or a segment of zero length (an arrow without a head).
inline std::vector<GizmoSegment> arrow_shafts(const std::vector<GizmoSegment>& segments) {
  std::vector<GizmoSegment> out;
  for (std::size_t i = 0; i < segments.size();) {
    const GizmoSegment& shaft = segments[i];
    bool headed = i + 4 < segments.size();
    for (std::size_t k = 1; headed && k <= 4; ++k) headed = segments[i + k].start == shaft.end;
    if (headed || shaft.start == shaft.end) out.push_back(shaft);
    i += headed ? 5 : 1;
  }
  return out;
}

struct GizmoApp : SimApp {
  explicit GizmoApp(tarvensim::TarvenSim sim) : SimApp(std::move(sim)) {
    app.add_plugins(app_framework::transform::TransformPlugin{});
    app.add_plugins(app_framework::gizmos::GizmoPlugin{});
    app.add_plugins(tarvenapp::gizmos::MultibodyGizmosPlugin{});
  }

  tarvenapp::gizmos::GizmosSettings& settings() { return app.world().resource<tarvenapp::gizmos::GizmosSettings>(); }
  /// The scene entity of a simulated world whose body overlays are drawn.
  af::ecs::Entity gizmo_scene(std::size_t instance = 0) {
    return app.world().spawn(tarvenapp::scene::SyncSceneVisualFromPhysics{instance}, tarvenapp::gizmos::MultibodyGizmos{});
  }
  std::vector<GizmoSegment> segments() {
    return app.world()
        .resource<app_framework::gizmos::Gizmos<app_framework::gizmos::DefaultGizmoConfigGroup>>()
        .segments();
  }
  std::vector<GizmoSegment> segments(const std::array<float, 4>& srgba) { return in_color(segments(), linear_of(srgba)); }
  std::vector<GizmoSegment> arrows(const std::array<float, 4>& srgba) { return arrow_shafts(segments(srgba)); }
};

}  // namespace tarvenapp_test
