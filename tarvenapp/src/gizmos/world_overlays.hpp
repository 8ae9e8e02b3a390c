#pragma once

// The per-world pieces of on_body_gizmos, each drawing one group of overlays of one
// world from its simulation state.

#include "gizmo_drawing.hpp"
#include "tarvenapp/gizmos/draw_gizmos_cache.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvenapp::gizmos {

/// Whether an overlay of `settings` reads data that the model's report switches publish.
bool reads_reports(const GizmosSettings& settings);

/// Turns on, never off, the switches that make the next steps publish what the
/// overlays of `settings` read: contact forces for the contacts; the broad-phase
/// workspace and pairs for the collider boxes; the workspace alone for the bounding
/// volumes, the BVH and the grid.
void turn_on_report_switches(tarvensim_core::model::Model& model, const GizmosSettings& settings);

/// The hierarchy (joint-to-centre-of-mass arrows, parent links) and the velocity arrows,
/// as far as `settings` switches them on.
void draw_link_overlays(DefaultGizmos& gizmos, const GizmosSettings& settings, const tarvensim_core::model::Model& model,
                        const tarvensim_core::data::InstanceState& state);

/// One arrow per contact of the world's last detection.
void draw_contacts(DefaultGizmos& gizmos, const GizmosSettings& settings, const tarvensim_core::data::InstanceState& state);

/// Collider boxes by pairing, link boxes by tree depth, bounding volumes and the grid,
/// as far as `settings` switches them on and the world holds a broad-phase workspace.
void draw_broad_phase_overlays(DefaultGizmos& gizmos, const GizmosSettings& settings,
                               const tarvensim_core::model::Model& model, const tarvensim_core::data::InstanceState& state,
                               DrawGizmosCache& cache);

}  // namespace tarvenapp::gizmos
