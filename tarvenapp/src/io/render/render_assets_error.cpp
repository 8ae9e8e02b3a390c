/*
 * Turns a render asset error into the text shown to the user, chosen by its kind. Some kinds
 * insert the subject into a fixed sentence, some return a fixed sentence alone, and `MeshParts`
 * and `Simplify` return the subject unchanged, so for those it has to be a complete message
 * already.
 */
#include "tarvenapp/io/render/render_assets_error.hpp"

#include <fmt/core.h>

namespace tarvenapp::io::render {

std::string RenderAssetsError::message() const {
  switch (kind) {
    case Kind::MaterialNotInCache:
      return fmt::format("Material {} not found in asset's materials", subject);
    case Kind::MaterialNotFound:
      return fmt::format("Material {} not found", subject);
    case Kind::MaterialNotInAssets:
      return fmt::format("Material {} not found in assets", subject);
    case Kind::PerWorldMaterialNotFound:
      return fmt::format("Material {} not found in raw_materials for per-world binding", subject);
    case Kind::MeshParts:
    case Kind::Simplify:
      return subject;
    case Kind::MissingTriangles:
      return "canonical render mesh must have explicit triangles";
    case Kind::MeshPathMissing:
      return "mesh path is not specified";
    case Kind::HFieldPathMissing:
      return "hfield path is not specified";
    case Kind::HFieldNotFound:
      return "asset name not found";
  }
  // Reached when `kind` matches none of the cases above.
  return subject;
}

}  // namespace tarvenapp::io::render
