#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "usd2vsd_rs/convert/pending_schemas.hpp"
#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"
#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "velkora_usd_scene/message_error.hpp"

namespace usd2vsd_rs::joint {

/// Enters the bodies into the graph in sorted path order with their filtered pairs,
/// kinematic flags and articulation roots. A path met twice is the error "duplicate rigid
/// body path {}"; the graph is then partly filled.
std::expected<void, velkora_usd_scene::MessageError> resolve_rigid_bodies(
    const std::filesystem::path& source_path, std::vector<PendingRigidBody> pending_bodies, graph::SceneGraph& graph,
    diagnostic::ConverterDiagnostics& diagnostics);

}  // namespace usd2vsd_rs::joint
