#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarvensim_broadphase/spatial_acc/grid.hpp"
#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace tarvensim_broadphase::spatial_acc {

void GridInfo::reset() {
  axis = 2;
  spare_cells_.recycle(cells, [](CellEntry& entry) {
    entry.first.clear();
    entry.second.clear();
  });
  occupied.clear();
  item_ranges.clear();
  origin_u = origin_v = max_u = max_v = 0.0f;
  count_u = count_v = 0;
  bipartite = false;
}

std::pair<int, int> GridInfo::grid_axes() const {
  if (axis == 0) return {1, 2};
  if (axis == 1) return {0, 2};
  return {0, 1};
}

namespace {

/// The most cells along u for each group of ten items.
constexpr std::uint64_t kCellsPerGroup = 16;

}  // namespace

void GridInfo::layout(const Aabb3& box, std::uint64_t n) {
  const Eigen::Vector3f e = box.max - box.min;
  axis = (e.x() <= e.y() && e.x() <= e.z()) ? 0 : (e.y() > e.z() ? 2 : 1);
  const auto [u, v] = grid_axes();
  const float lo_u = std::min(box.min[u], box.max[u]), hi_u = std::max(box.min[u], box.max[u]);
  const float lo_v = std::min(box.min[v], box.max[v]), hi_v = std::max(box.min[v], box.max[v]);
  const float extent_u = std::max(hi_u - lo_u, 0.001f);
  const float extent_v = std::max(hi_v - lo_v, 0.001f);
  const std::uint64_t c = (n + 9) / 10;
  // A scene far longer than wide would get a cell per ratio's root along u, and a box
  // spanning it would be placed in every one of them: at most kCellsPerGroup·c cells
  // keep the placement linear in the items.
  const auto n_u = std::min(tarven_utils::saturating_cast<std::uint64_t>(
                                std::ceil(std::sqrt(extent_u / extent_v * static_cast<float>(c)))),
                            kCellsPerGroup * c);
  if (n_u == 0) tarven_utils::fault("attempt to divide by zero");
  const std::uint64_t n_v = (c + n_u - 1) / n_u;
  count_u = std::max<std::uint64_t>(n_u, 2);
  count_v = std::max<std::uint64_t>(n_v, 2);
  origin_u = lo_u;
  origin_v = lo_v;
  max_u = hi_u;
  max_v = hi_v;
  cell_size_u = extent_u / static_cast<float>(count_u);
  cell_size_v = extent_v / static_cast<float>(count_v);
}


CellRange GridInfo::calc_cell_coords_bounds(const Aabb3& box) const {
  // A grid reset and not laid out again has no cells, so no range in it.
  for (const std::uint64_t count : {count_u, count_v}) {
    const std::int64_t top = static_cast<std::int64_t>(count) - 1;
    if (top < 0) tarven_utils::fault(fmt::format("min > max. min = {}, max = {}", 0, top));
  }
  // Chosen before the inputs are read: they then stay in registers up to the call.
  const auto form = tarven_utils::has_wide_vectors() ? &cell_range_forms::wide : &cell_range_forms::baseline;
  const auto [u, v] = grid_axes();
  return form(std::min(box.min[u], box.max[u]), std::min(box.min[v], box.max[v]), std::max(box.min[u], box.max[u]),
              std::max(box.min[v], box.max[v]), origin_u, origin_v, cell_size_u, cell_size_v, count_u, count_v);
}

void GridInfo::insert_item(const Cell& cell, std::uint64_t item, bool second) {
  const auto [it, created] = spare_cells_.try_emplace(cells, cell);
  if (created) occupied.push_back(cell);
  CellEntry& entry = it->second;
  if (second) {
    entry.second.push_back(item);
    bipartite = true;
  } else {
    entry.first.push_back(item);
  }
}

void report_grid_pairs(std::size_t count) {
  if (!velkora_profiler::runtime_state::PROFILER().enabled) return;
  velkora_profiler::custom_metrics::enable::get_metrics_cache().force_push(
      velkora_profiler::CustomMetric("grid_pairs", static_cast<double>(count)));
}

}  // namespace tarvensim_broadphase::spatial_acc
