#pragma once

#include <cstdint>
#include <optional>

namespace tarvensim_core::model::hfield {

/// The vertex indices of the triangles of a height-field grid, cells in
/// row-major order; vertex (i, j) has index i · ncols + j. The cell whose lower
/// corner is (r, c) gives the two triangles
///   (r, c), (r, c+1), (r+1, c)   and   (r, c+1), (r+1, c+1), (r+1, c),
/// so a grid yields 6 · (ncols − 1) · (nrows − 1) indices; a grid with fewer than
/// two rows or columns yields none.
class TrianglesIter {
public:
  TrianglesIter(std::uint64_t ncols, std::uint64_t nrows) : ncols_(ncols), nrows_(nrows) {}

  /// The next vertex index, or none once the grid is exhausted.
  std::optional<std::uint64_t> next();

private:
  std::uint64_t ncols_;
  std::uint64_t nrows_;
  std::uint64_t row_ = 0;
  std::uint64_t col_ = 0;
  /// Which of the cell's six vertices comes next (0 … 5).
  std::uint8_t phase_ = 0;
};

}  // namespace tarvensim_core::model::hfield
