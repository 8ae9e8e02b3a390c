/*
 * Checks the raw mesh array that the library returns and copies it into parts that own their data.
 * check_mesh_array has to pass first, because convert_mesh_array follows the pointers without
 * testing them; coacd_decompose runs that check before it hands an array out. Triangle indices are
 * tested only during conversion, as each one is read. Since everything is copied, the parts remain
 * valid after the library's array is freed.
 */
#include "tarvensim_coacd/mesh_array.hpp"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace tarvensim_coacd {
namespace {

// Returning std::unexpected lets the same helper serve both functions below, whose value types
// differ.
std::unexpected<CoACDError> invalid_output(std::string message) {
  return std::unexpected(CoACDError{InvalidOutput{std::move(message)}});
}

// The largest count whose flat length (three values per element) still fits a size.
constexpr std::uint64_t kMaxFlatCount = std::numeric_limits<std::size_t>::max() / 3;

}  // namespace

std::expected<void, CoACDError> check_mesh_array(const CoACD_MeshArray& array) {
  // A null pointer is accepted together with a zero count; such an array converts to an empty list
  // of parts.
  if (array.meshes_count > 0 && array.meshes_ptr == nullptr) {
    return invalid_output("meshes_count > 0 but meshes_ptr is null");
  }
  for (std::uint64_t k = 0; k < array.meshes_count; ++k) {
    const CoACD_Mesh& mesh = array.meshes_ptr[k];
    if (mesh.vertices_count > 0 && mesh.vertices_ptr == nullptr) {
      return invalid_output(fmt::format("mesh {} has vertices_count > 0 but vertices_ptr is null", k));
    }
    if (mesh.triangles_count > 0 && mesh.triangles_ptr == nullptr) {
      return invalid_output(fmt::format("mesh {} has triangles_count > 0 but triangles_ptr is null", k));
    }
    // Up to this limit three times the count cannot wrap around, which the 3 * v and 3 * t offsets
    // in convert_mesh_array rely on.
    if (mesh.vertices_count > kMaxFlatCount) return invalid_output("vertices_count is too large to form a flat slice");
    if (mesh.triangles_count > kMaxFlatCount) {
      return invalid_output("triangles_count is too large to form a flat slice");
    }
  }
  return {};
}

std::expected<std::vector<ConvexMeshPart>, CoACDError> convert_mesh_array(const CoACD_MeshArray& array) {
  std::vector<ConvexMeshPart> parts;
  parts.reserve(array.meshes_count);
  for (std::uint64_t k = 0; k < array.meshes_count; ++k) {
    const CoACD_Mesh& mesh = array.meshes_ptr[k];
    ConvexMeshPart part;
    part.vertices.reserve(mesh.vertices_count);
    for (std::uint64_t v = 0; v < mesh.vertices_count; ++v) {
      // Coordinates lie flat as x y z, so vertex 2 starts at element 6.
      const double* p = mesh.vertices_ptr + 3 * v;
      part.vertices.push_back({p[0], p[1], p[2]});
    }
    part.triangles.reserve(mesh.triangles_count);
    for (std::uint64_t t = 0; t < mesh.triangles_count; ++t) {
      std::array<std::uint32_t, 3> triangle{};
      for (int corner = 0; corner < 3; ++corner) {
        const int index = mesh.triangles_ptr[3 * t + corner];
        // The sign is tested first, because the casts below would turn a negative index into a
        // huge positive one.
        if (index < 0) return invalid_output(fmt::format("CoACD returned negative index {}", index));
        // With 8 vertices, index 7 passes and 8 fails. One bad index discards the whole result,
        // including parts already converted.
        if (static_cast<std::uint64_t>(index) >= mesh.vertices_count) {
          return invalid_output(fmt::format("CoACD returned triangle index {} out of bounds for {} vertices", index,
                                            mesh.vertices_count));
        }
        triangle[corner] = static_cast<std::uint32_t>(index);
      }
      part.triangles.push_back(triangle);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace tarvensim_coacd
