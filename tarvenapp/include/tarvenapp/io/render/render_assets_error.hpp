#pragma once

// Why the render assets of a scene could not be made. Each error ends the call that
// builds them.

#include <cstdint>
#include <string>

namespace tarvenapp::io::render {

struct RenderAssetsError {
  enum class Kind : std::uint8_t {
    /// A named material without colour is not among the descriptor materials.
    MaterialNotInCache,
    /// A named material with a colour has no raw material.
    MaterialNotFound,
    /// A uniformly scaled or plane material has no raw material.
    MaterialNotInAssets,
    /// A per-world material has no raw material.
    PerWorldMaterialNotFound,
    /// The parts of a mesh source could not be listed; `subject` is the mesh set's text.
    MeshParts,
    /// A converted mesh (after simplification) has no triangles.
    MissingTriangles,
    /// The simplifier refused a mesh; `subject` is its text.
    Simplify,
    MeshPathMissing,
    HFieldPathMissing,
    HFieldNotFound,
  };
  Kind kind;
  /// The material name, or the text of the layer below.
  std::string subject;

  std::string message() const;
};

}  // namespace tarvenapp::io::render
