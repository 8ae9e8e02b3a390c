#include "tarvensim_core/model/hfield/triangles_iter.hpp"

#include <array>

namespace tarvensim_core::model::hfield {

std::optional<std::uint64_t> TrianglesIter::next() {
  if (ncols_ < 2 || row_ + 1 >= nrows_) return std::nullopt;

  // The six corners (row offset, column offset) of the cell's two triangles.
  static constexpr std::array<std::array<std::uint8_t, 2>, 6> kCorners{
      {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}}};
  const auto [dr, dc] = kCorners[phase_];
  const std::uint64_t index = (row_ + dr) * ncols_ + (col_ + dc);

  if (++phase_ == kCorners.size()) {
    phase_ = 0;
    if (++col_ + 1 >= ncols_) {
      col_ = 0;
      ++row_;
    }
  }
  return index;
}

}  // namespace tarvensim_core::model::hfield
