#pragma once

// Geometry prims become scene-descriptor geoms attached to their nearest rigid body (or
// to the world), in that body's frame; meshes also become mesh assets.

#include <expected>
#include <filesystem>
#include <vector>

#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"
#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace usd2vsd_rs::geometry {

/// Converts the geometries in path order, appending each one's geoms to `world_geoms` or
/// to its body's `link_geoms`. Needs the rigid bodies and the materials in the graph; the
/// first error ends it, leaving what was appended before.
std::expected<void, velkora_usd_scene::MessageError> build_geoms(
    const velkora_usd_scene::UsdStage& stage, const std::filesystem::path& source_path,
    std::vector<velkora_usd_scene::UsdGeometry> geometries, graph::SceneGraph& graph,
    diagnostic::ConverterDiagnostics& diagnostics);

}  // namespace usd2vsd_rs::geometry
