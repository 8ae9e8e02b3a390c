#pragma once

// The prim-by-prim pass: the rigid bodies, joints, materials and geometry that the later
// conversion steps resolve.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"
#include "velkora_usd_scene/schemas/joint.hpp"
#include "velkora_usd_scene/schemas/rigid_body.hpp"
#include "velkora_usd_scene/schemas/shading.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace usd2vsd_rs {

/// A prim with PhysicsRigidBodyAPI and what was read of it.
struct PendingRigidBody {
  /// The prim's path in the stage, which outlives the conversion.
  std::string_view path;
  velkora_usd_scene::UsdPhysicsBody body;

  bool operator==(const PendingRigidBody&) const = default;
};

/// Every list in traversal order; one prim may appear in several.
struct PendingSchemas {
  std::vector<PendingRigidBody> bodies;
  std::vector<velkora_usd_scene::UsdPhysicsJoint> joints;
  std::vector<velkora_usd_scene::UsdMaterial> materials;
  std::vector<velkora_usd_scene::UsdGeometry> geometries;
};

/// Reads each prim's body, joint, material and geometry in this order, then hands the
/// attributes the prim's reads left unconverted to `diagnostics`. The first reader error
/// ends the pass; what was handed over by then stays in `diagnostics`.
std::expected<PendingSchemas, velkora_usd_scene::MessageError> collect_pending_schemas(
    const velkora_usd_scene::UsdStage& stage, const std::filesystem::path& source_path,
    diagnostic::ConverterDiagnostics& diagnostics);

}  // namespace usd2vsd_rs
