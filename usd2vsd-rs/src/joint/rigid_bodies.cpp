/*
 * Registers the pending rigid bodies in the scene graph in path order, together with the collision
 * pairs, kinematic marks and articulation data they carry. Features that are not converted are
 * reported as diagnostics and do not stop the body from being registered. A duplicate path does
 * stop the run, leaving the bodies before it in the graph. resolve_joints reads
 * graph.rigid_bodies, so this has to run first.
 */
#include "usd2vsd_rs/joint/rigid_bodies.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace usd2vsd_rs::joint {

std::expected<void, velkora_usd_scene::MessageError> resolve_rigid_bodies(
    const std::filesystem::path& source_path, std::vector<PendingRigidBody> pending_bodies, graph::SceneGraph& graph,
    diagnostic::ConverterDiagnostics& diagnostics) {
  std::ranges::stable_sort(pending_bodies, {}, &PendingRigidBody::path);
  for (auto& [path, body] : pending_bodies) {
    if (body.mass && body.mass->density)
      diagnostics.record_unsupported_path(source_path, path, "physics:density",
                                          "density-to-mass conversion is deferred");
    // Checked before the record is stored: overwriting an existing record would destroy the target
    // strings that its collision pairs still view.
    if (!graph.rigid_bodies.insert(path))
      return std::unexpected(velkora_usd_scene::MessageError{fmt::format("duplicate rigid body path {}", path)});
    // The record is stored first: the pairs view the targets it keeps.
    const auto& stored = graph.bodies.insert_or_assign(path, std::move(body)).first->second;
    if (stored.filtered_pairs)
      for (const std::string& target : stored.filtered_pairs->targets) graph.add_collision_ignore_link_pair(path, target);
    if (stored.kinematic_enabled == true) graph.kinematic_bodies.insert(path);
    if (stored.articulation) {
      graph.articulation_roots.insert_or_assign(path, stored.articulation->path);
      if (stored.articulation->filtered_pairs)
        diagnostics.record_unsupported_path(source_path, stored.articulation->path,
                                            "PhysicsFilteredPairsAPI.filteredPairs",
                                            "filtered pairs on an articulation-root rigid body are only converted for "
                                            "the root link; filtering for descendant articulation links is "
                                            "unsupported");
      graph.add_articulation(*stored.articulation);
    }
  }
  return {};
}

}  // namespace usd2vsd_rs::joint
