/*
 * Checks flat vertex and triangle arrays and wraps them in the record the library reads. Nothing
 * is copied: the record points into the caller's storage, which must outlive the MeshRef and must
 * not be reallocated meanwhile. The checks are complete in themselves and do not assume that
 * prepare_mesh_input made the arrays.
 */
#include "tarvensim_coacd/mesh_ref.hpp"

#include <fmt/format.h>

namespace tarvensim_coacd {

std::expected<MeshRef, CoACDError> MeshRef::create(std::span<const double> vertices,
                                                   std::span<const std::int32_t> triangles) {
  const auto fail = [](std::string message) { return std::unexpected(CoACDError{InvalidInput{std::move(message)}}); };
  // Lengths count single numbers, so 24 doubles are 8 vertices.
  if (vertices.size() % 3 != 0) {
    return fail(fmt::format("vertices length ({}) is not a multiple of 3", vertices.size()));
  }
  if (triangles.size() % 3 != 0) {
    return fail(fmt::format("triangles length ({}) is not a multiple of 3", triangles.size()));
  }
  // After the multiple-of-3 test this can only mean an empty array.
  if (vertices.size() < 3) return fail("mesh must contain at least one vertex");
  if (triangles.empty()) return fail("mesh must contain at least one triangle");
  const std::size_t vertex_count = vertices.size() / 3;
  for (const std::int32_t index : triangles) {
    // Must precede the cast below, which would turn -1 into the largest size and report it as out
    // of bounds instead.
    if (index < 0) return fail(fmt::format("triangle index {} is negative", index));
    if (static_cast<std::size_t>(index) >= vertex_count) {
      return fail(fmt::format("triangle index {} is out of bounds for {} vertices", index, vertex_count));
    }
  }
  // The library reads through these pointers only; its record type is not const-qualified.
  return MeshRef(CoACD_Mesh{const_cast<double*>(vertices.data()), vertex_count,
                            const_cast<std::int32_t*>(triangles.data()), triangles.size() / 3});
}

}  // namespace tarvensim_coacd
