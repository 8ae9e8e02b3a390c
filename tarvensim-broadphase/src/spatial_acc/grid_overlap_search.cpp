#include "tarvensim_broadphase/spatial_acc/grid_overlap_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"

namespace tarvensim_broadphase::spatial_acc {

namespace {

constexpr float kUnswept = std::numeric_limits<float>::infinity();

/// `in` into `out` by `key` (below `buckets`), equal keys in their order.
template <class T, class Key>
void counting_sort(const std::vector<T>& in, std::vector<T>& out, std::uint32_t buckets,
                   std::vector<std::uint32_t>& counts, Key key) {
  counts.assign(std::size_t{buckets} + 1, 0);
  for (const T& f : in) ++counts[key(f) + 1];
  std::partial_sum(counts.begin(), counts.end(), counts.begin());
  out.resize(in.size());
  for (const T& f : in) out[counts[key(f)]++] = f;
}

}  // namespace

bool GridOverlapSearch::search(const GridInfo& grid, std::span<const std::uint64_t> items,
                               std::vector<OrderedPair>& out) {
  const std::size_t n = items.size();
  if (n >= kMostItems) tarven_utils::fault("too many items for the grid's overlap search");
  const auto [u, v] = grid.grid_axes();
  // Along the wider of the grid's two axes fewer boxes share an interval.
  const int axis = grid.max_u - grid.origin_u >= grid.max_v - grid.origin_v ? u : v;

  ranges_.resize(n);
  least_.resize(n);
  const std::uint64_t cells = grid.count_u * grid.count_v;
  cell_rank_.assign(cells, kNoRank);
  std::uint32_t ranks = 0;
  for (std::size_t p = 0; p < n; ++p) {
    least_[p] = kUnswept;
    if (!boxes_[p]) continue;
    const CellRange range = grid.calc_cell_coords_bounds(*boxes_[p]);
    ranges_[p] = range;
    if (range.is_empty()) continue;
    for (std::uint64_t cu = range.u_first; cu <= range.u_last; ++cu) {
      for (std::uint64_t cv = range.v_first; cv <= range.v_last; ++cv) {
        std::uint32_t& rank = cell_rank_[tarven_utils::checked_index(cu * grid.count_v + cv, cells)];
        if (rank == kNoRank) rank = ranks++;
      }
    }
    // A NaN least never overlaps (every comparison with it is false): left out, as +∞ is.
    const float least = boxes_[p]->min[axis];
    if (!std::isnan(least)) least_[p] = least;
  }

  sort_order();
  // The swept boxes in sweep order, each corner a packet: the sweep reads them in turn.
  swept_.clear();
  for (const std::uint32_t p : order_) {
    if (least_[p] == kUnswept) break;
    const interface::Aabb3& box = *boxes_[p];
    swept_.push_back({_mm_setr_ps(box.min.x(), box.min.y(), box.min.z(), 0.0f),
                      _mm_setr_ps(box.max.x(), box.max.y(), box.max.z(), 0.0f), least_[p], box.max[axis], p});
  }
  // Every pair whose boxes overlap (`interface::overlaps` lane by lane: a < and a > on
  // each axis, false on a NaN), stored as met and kept by moving the end only for an
  // overlap: no branch on the outcome, which the boxes' spread makes unpredictable. The
  // list only grows, so that it is never zeroed again.
  const std::size_t count = swept_.size();
  const std::size_t most_met = kMostOverlapsAnItem * n;
  std::size_t met = 0;
  for (std::size_t k = 0; k < count && met <= most_met; ++k) {
    const SweptBox& a = swept_[k];
    if (met_.size() < met + count) met_.resize(met + count);
    Met* const out_at = met_.data();
    for (std::size_t m = k + 1; m < count && swept_[m].least < a.greatest; ++m) {
      const SweptBox& b = swept_[m];
      const int both = _mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(a.min, b.max), _mm_cmpgt_ps(a.max, b.min)));
      out_at[met] = {a.position, b.position};
      met += (both & 7) == 7 ? 1 : 0;
    }
  }
  if (met > most_met) return false;
  found_.clear();
  for (std::size_t k = 0; k < met; ++k) {
    const auto [first, second] = met_[k];
    const CellRange& ri = ranges_[first];
    const CellRange& rj = ranges_[second];
    if (!ranges_meet(ri, rj)) continue;
    const auto [u, v] = common_corner(ri, rj);
    const std::uint64_t corner = u * grid.count_v + v;
    found_.push_back({cell_rank_[corner], std::min(first, second), std::max(first, second)});
  }

  // (rank, first, second) by three stable passes, the least significant first.
  const auto positions = static_cast<std::uint32_t>(n);
  counting_sort(found_, sorted_, positions, counts_, [](const Found& f) { return f.second; });
  counting_sort(sorted_, found_, positions, counts_, [](const Found& f) { return f.first; });
  counting_sort(found_, sorted_, ranks, counts_, [](const Found& f) { return f.rank; });
  for (const Found& f : sorted_) out.push_back(OrderedPair::from({items[f.first], items[f.second]}));
  return true;
}

void GridOverlapSearch::sort_order() {
  const std::size_t n = least_.size();
  if (order_.size() != n) {
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0u);
  }
  const auto before = [&](std::uint32_t a, std::uint32_t b) { return least_[a] < least_[b]; };
  // The last order is nearly sorted: a few moves an item. One from another tree's
  // search (or a first one) may be far off, and goes to std::sort.
  std::size_t moves = 0;
  const std::size_t budget = 8 * n + 64;
  for (std::size_t k = 1; k < n; ++k) {
    const std::uint32_t item = order_[k];
    std::size_t at = k;
    for (; at > 0 && before(item, order_[at - 1]); --at) order_[at] = order_[at - 1];
    order_[at] = item;
    moves += k - at;
    if (moves > budget) {
      std::sort(order_.begin(), order_.end(), before);
      return;
    }
  }
}

}  // namespace tarvensim_broadphase::spatial_acc
