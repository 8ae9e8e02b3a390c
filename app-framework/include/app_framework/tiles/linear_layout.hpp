#pragma once

// The arithmetic of laying children out: linear splits by share, grid cells, and the
// resize of two neighbours when the splitter between them moves.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "app_framework/tiles/container.hpp"
#include "app_framework/tiles/rect.hpp"

namespace app_framework::tiles {

/// Children of `rect` along `direction`, `gap` apart: each takes length · share / Σ shares
/// of the length left after the gaps (equal parts when the shares sum to zero).
std::vector<Rect> split_rect(Rect rect, LinearDirection direction, std::span<const float> shares, float gap);

/// `count` cells of `rect` in rows of `columns` (0: ⌈√count⌉), `gap` apart, row-major.
std::vector<Rect> grid_cells(Rect rect, std::size_t count, std::size_t columns, float gap);

/// The shares of two neighbours, `sizes` long, after the border between them moves by
/// `delta`: the pair keeps its total share and its length, split in proportion to the
/// new lengths, with neither under `min_size` (unchanged when both cannot have it).
std::pair<float, float> resize_shares(std::pair<float, float> shares, std::pair<float, float> sizes, float delta,
                                      float min_size);

}  // namespace app_framework::tiles
