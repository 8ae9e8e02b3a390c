/*
 * Emits a hull's polygon faces as triangles through a cursor made of face, fan step and corner.
 * Each `next` call checks the current face's range, reads one index and advances the cursor;
 * `collect` repeats this until the faces run out, leaving the object exhausted.
 */
#include "phys_geom/convex_hull/fan_triangulation.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace phys_geom::convex_hull {

FanTriangulation::FanTriangulation(std::span<const std::uint32_t> indices,
                                   std::span<const std::uint32_t> face_offsets)
    : indices_(indices), face_offsets_(face_offsets) {}

std::pair<std::size_t, std::size_t> FanTriangulation::face_range() const {
  const std::size_t begin = face_offsets_[face_];
  const std::size_t end = face_ + 1 < face_offsets_.size() ? face_offsets_[face_ + 1] : indices_.size();
  if (begin > end || end > indices_.size()) {
    tarven_utils::fault(fmt::format("hull face {} spans indices {}..{} outside the {} face indices", face_, begin,
                                    end, indices_.size()));
  }
  // The fan ends when its step equals the vertex count; starting at 2, it would step past that
  // count on a smaller face.
  if (end - begin < 3) {
    tarven_utils::fault(fmt::format("hull face {} has {} vertices, a face needs at least 3", face_, end - begin));
  }
  return {begin, end};
}

std::optional<std::uint32_t> FanTriangulation::next() {
  if (face_ >= face_offsets_.size()) return std::nullopt;
  const auto [begin, end] = face_range();
  // Triangle (v₀, vⱼ₋₁, vⱼ) of the fan, corner by corner.
  const std::size_t offset = corner_ == 0 ? 0 : fan_ - 2 + corner_;
  // A quad gives offsets 0, 1, 2 and then 0, 2, 3; the step then reaches 4 and the next face
  // begins.
  const std::uint32_t index = indices_[begin + offset];
  if (++corner_ == 3) {
    corner_ = 0;
    if (++fan_ == end - begin) {
      fan_ = 2;
      ++face_;
    }
  }
  return index;
}

std::vector<std::uint32_t> FanTriangulation::collect() {
  std::vector<std::uint32_t> out;
  while (const std::optional<std::uint32_t> index = next()) out.push_back(*index);
  return out;
}

}  // namespace phys_geom::convex_hull
