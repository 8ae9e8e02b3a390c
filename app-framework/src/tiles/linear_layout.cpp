#include "app_framework/tiles/linear_layout.hpp"

#include <algorithm>
#include <cmath>

namespace app_framework::tiles {

std::vector<Rect> split_rect(Rect rect, LinearDirection direction, std::span<const float> shares, float gap) {
  std::vector<Rect> parts;
  if (shares.empty()) return parts;
  const bool horizontal = direction == LinearDirection::Horizontal;
  const float length = horizontal ? rect.width() : rect.height();
  const float available = std::max(0.0f, length - gap * float(shares.size() - 1));
  float total = 0;
  for (float share : shares) total += std::max(0.0f, share);
  float start = horizontal ? rect.min.x : rect.min.y;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const float part = total > 0 ? available * std::max(0.0f, shares[i]) / total : available / float(shares.size());
    // The last child ends on the edge, whatever the rounding.
    const float end = i + 1 == shares.size() ? (horizontal ? rect.max.x : rect.max.y) : start + part;
    parts.push_back(horizontal ? Rect{{start, rect.min.y}, {end, rect.max.y}} : Rect{{rect.min.x, start}, {rect.max.x, end}});
    start = end + gap;
  }
  return parts;
}

std::vector<Rect> grid_cells(Rect rect, std::size_t count, std::size_t columns, float gap) {
  std::vector<Rect> cells;
  if (count == 0) return cells;
  if (columns == 0) columns = static_cast<std::size_t>(std::ceil(std::sqrt(double(count))));
  columns = std::min(columns, count);
  const std::size_t rows = (count + columns - 1) / columns;
  const float width = std::max(0.0f, (rect.width() - gap * float(columns - 1)) / float(columns));
  const float height = std::max(0.0f, (rect.height() - gap * float(rows - 1)) / float(rows));
  for (std::size_t i = 0; i < count; ++i) {
    const float x = rect.min.x + float(i % columns) * (width + gap);
    const float y = rect.min.y + float(i / columns) * (height + gap);
    cells.push_back({{x, y}, {x + width, y + height}});
  }
  return cells;
}

std::pair<float, float> resize_shares(std::pair<float, float> shares, std::pair<float, float> sizes, float delta,
                                      float min_size) {
  const float length = sizes.first + sizes.second;
  if (length <= 0 || length < 2 * min_size) return shares;
  const float before = std::clamp(sizes.first + delta, min_size, length - min_size);
  const float total = shares.first + shares.second;
  const float first = total * before / length;
  return {first, total - first};
}

}  // namespace app_framework::tiles
