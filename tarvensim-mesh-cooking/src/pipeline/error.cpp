/*
 * Renders each kind of mesh cooking failure as one line of text, choosing the wording by the
 * alternative that the error variant currently holds.
 */
#include "tarvensim_mesh_cooking/pipeline/error.hpp"

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"
#include "tarven_utils/text.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"

namespace tarvensim_mesh_cooking::pipeline::error {
namespace {

using tarven_utils::text::debug;
using velkora_scene_descriptor::serde::debug_text;

using tarven_utils::Overloaded;

}  // namespace

// The lambdas take concrete types with no catch-all, so a new error alternative needs its own
// lambda before this compiles.
std::string MeshCookingError::message() const {
  // The error type derives from its variant, and the cast at the end passes that base to the
  // visitor.
  return std::visit(
      Overloaded{
          [](const SourceNotRegistered& e) {
            return fmt::format("mesh source {} was not registered in MeshCookingBuilder", debug(e.source_name));
          },
          [](const ConflictingSourceConfig& e) {
            return fmt::format("mesh source {} was registered with conflicting cooking config", debug(e.source_name));
          },
          [](const CanonicalizeFailed& e) {
            return fmt::format("failed to canonicalize mesh source {} submesh {}: {}", debug(e.source_name),
                               debug(e.submesh), e.message);
          },
          [](const InvalidCookedConvexHulls& e) {
            // The mesh id is the position in the canonical mesh list, not a source name.
            return fmt::format("invalid cooked convex hulls for mesh id {}: {}", e.mesh_id, e.message);
          },
          [](const NonFiniteMeshScale& e) {
            // A vector prints as a one-column matrix: [[x, y, z]].
            return fmt::format("mesh source {} uses non-finite mesh scale {}", debug(e.source_name),
                               debug_text(e.scale));
          },
          [](const IncompatibleDefaultPolicy& e) {
            return fmt::format(
                "mesh geom {} references mesh source {} whose default collision cooking policy {} does not provide "
                "a compatible convex path",
                debug_text(e.shape), debug(e.source_name), debug_text(e.policy));
          },
          [](const SingleConvexFallbackFailed& e) {
            // The cooking step fills this mesh field with the canonical mesh's name, which is the
            // text of its asset key.
            return fmt::format("failed to build single convex fallback for cooked mesh {}: {}", debug(e.mesh),
                               e.message);
          },
          [](const SdfOctreeFailed& e) {
            // Here the mesh field carries the source name of the request instead, so the two
            // cooking failures identify a mesh differently.
            return fmt::format("failed to cook SDF octree for mesh {}: {}", debug(e.mesh), e.message);
          },
          [](const MeshPathNotSpecified&) { return std::string("mesh path is not specified"); },
      },
      static_cast<const variant&>(*this));
}

}  // namespace tarvensim_mesh_cooking::pipeline::error
