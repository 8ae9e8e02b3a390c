#include "tarvensim_broadphase/spatial_acc/cell_range_forms.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_broadphase::spatial_acc::cell_range_forms {

namespace {

/// The last cell below an upper end rounded up to `upper` cells: upper − 1 clamped to
/// [0, count − 1] (an end at or below the grid's first corner gives 0).
std::uint64_t last_cell(std::int64_t upper, std::uint64_t count) {
  if (upper <= 0) return 0;
  return std::min(static_cast<std::uint64_t>(upper - 1), count - 1);
}

/// A cell index from a rounded quotient r ≥ 0 (not NaN): r itself below 2⁶³, else 2⁶³ − 1.
std::int64_t index_of(float r) {
  constexpr float kTwoTo63 = 0x1p63f;
  return r < kTwoTo63 ? static_cast<std::int64_t>(r) : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

CellRange baseline(float lo_u, float lo_v, float hi_u, float hi_v, float origin_u, float origin_v, float size_u,
                   float size_v, std::uint64_t count_u, std::uint64_t count_v) {
  const auto first = [](float lo, float origin, float size) {
    return std::max<std::int64_t>(tarven_utils::saturating_cast<std::int64_t>(std::floor((lo - origin) / size)), 0);
  };
  const auto last = [](float hi, float origin, float size, std::uint64_t count) {
    return last_cell(tarven_utils::saturating_cast<std::int64_t>(std::ceil((hi - origin) / size)), count);
  };
  return CellRange{static_cast<std::uint64_t>(first(lo_u, origin_u, size_u)), last(hi_u, origin_u, size_u, count_u),
                   static_cast<std::uint64_t>(first(lo_v, origin_v, size_v)), last(hi_v, origin_v, size_v, count_v)};
}

TARVEN_TARGET_AVX2 CellRange wide(float lo_u, float lo_v, float hi_u, float hi_v, float origin_u, float origin_v,
                                  float size_u, float size_v, std::uint64_t count_u, std::uint64_t count_v) {
  const __m128 ends = _mm_setr_ps(lo_u, lo_v, hi_u, hi_v);
  const __m128 origins = _mm_setr_ps(origin_u, origin_v, origin_u, origin_v);
  const __m128 sizes = _mm_setr_ps(size_u, size_v, size_u, size_v);
  const __m128 cells = _mm_div_ps(_mm_sub_ps(ends, origins), sizes);
  // The lower ends rounded down, the upper ones up, then raised to 0: `max` takes its second
  // operand, 0, for a NaN, as the saturating cast makes a NaN 0.
  const __m128 rounded = _mm_max_ps(_mm_blend_ps(_mm_floor_ps(cells), _mm_ceil_ps(cells), 0b1100), _mm_setzero_ps());
  alignas(16) float r[4];
  _mm_store_ps(r, rounded);
  return CellRange{static_cast<std::uint64_t>(index_of(r[0])), last_cell(index_of(r[2]), count_u),
                   static_cast<std::uint64_t>(index_of(r[1])), last_cell(index_of(r[3]), count_v)};
}

}  // namespace tarvensim_broadphase::spatial_acc::cell_range_forms
