#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace phys_geom::convex_hull {

/// Fan triangulation of a hull's polygon faces, one vertex index at a time.
///
/// Faces are a flat index list and the start offset of each face in it; face k runs
/// from offset k to offset k+1 (the last face to the end of the list). A face
/// v₀ … vₙ₋₁ yields the triangles (v₀, vⱼ₋₁, vⱼ) for j = 2 … n−1, faces in order.
/// A face with fewer than three indices, or offsets that do not describe ranges of
/// the list, are faults of the caller.
class FanTriangulation {
public:
  FanTriangulation(std::span<const std::uint32_t> indices, std::span<const std::uint32_t> face_offsets);

  /// The next vertex index, or none once every face is done.
  std::optional<std::uint32_t> next();

  /// The remaining indices, three per triangle.
  std::vector<std::uint32_t> collect();

private:
  /// Index range [begin, end) of face `face_`, checked.
  std::pair<std::size_t, std::size_t> face_range() const;

  std::span<const std::uint32_t> indices_;
  std::span<const std::uint32_t> face_offsets_;
  std::size_t face_ = 0;
  std::size_t fan_ = 2;
  /// Position (0, 1, 2) inside the current triangle.
  std::size_t corner_ = 0;
};

}  // namespace phys_geom::convex_hull
