#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"
#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schemas/joint.hpp"

namespace usd2vsd_rs::joint {

/// Scans the joints, then roots the tree: the part attached to the world first, then each
/// floating part from its one body that is no joint's body1 (else, reported, its smallest
/// path). Needs every rigid body in the graph; the first error ends it.
std::expected<void, velkora_usd_scene::MessageError> resolve_joints(
    const std::filesystem::path& source_path, std::vector<velkora_usd_scene::UsdPhysicsJoint> joints,
    graph::SceneGraph& graph, diagnostic::ConverterDiagnostics& diagnostics);

}  // namespace usd2vsd_rs::joint
