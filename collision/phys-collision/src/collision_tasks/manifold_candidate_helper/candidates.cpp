/*
 * Keeps up to N contact candidates per lane for four pairs at once and reduces them to at most
 * four per pair. Candidates are first added, then given depths against a plane, then reduced; the
 * reduction reads the depths of the step before and takes its scan count and lane counts. Each
 * lane is a separate pair with its own count, so every selection goes through masks rather than
 * branches. The reduction overwrites the first four rows of the same storage the candidates came
 * from.
 */
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidates.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"

namespace phys_collision::collision_tasks::manifold_candidate_helper {

using namespace wide;

namespace {

// The most negative finite float, so a candidate with negative depth can still win; min() would be
// the smallest positive value.
constexpr float LOWEST = std::numeric_limits<float>::lowest();

/// Lane i set where j < counts[i].
M32x4 below_count(std::size_t j, const U32x4& counts) {
  return M32x4::from_lanes(j < counts[0], j < counts[1], j < counts[2], j < counts[3]);
}

/// Per lane `mask ? if_set : if_clear`.
U32x4 select_ids(M32x4 mask, const U32x4& if_set, const U32x4& if_clear) {
  U32x4 result{};
  for (std::size_t i = 0; i < 4; ++i) result[i] = mask.lane(i) ? if_set[i] : if_clear[i];
  return result;
}

/// The entry a slot tracker holds: starts at zero, follows the chosen candidates.
struct Tracker {
  CandidateEntry entry;

  void take(M32x4 mask, const CandidateEntry& candidate) {
    entry.x = select(mask, candidate.x, entry.x);
    entry.y = select(mask, candidate.y, entry.y);
    entry.depth = select(mask, candidate.depth, entry.depth);
    entry.feature_id = select_ids(mask, candidate.feature_id, entry.feature_id);
  }
};

}  // namespace

// Each lane appends at its own count: with counts {2, 0, 1, 0} and lanes 0 and 2 set, lane 0
// writes row 2 and lane 2 writes row 1. The depth is left for the depth scan to fill in.
template <std::size_t N>
void Candidates<N>::add(const CandidateWide& candidate, M32x4 mask, std::size_t pair_count) {
  tarven_utils::check(pair_count <= 4, "pair_count <= 4");
  for (std::size_t i = 0; i < pair_count; ++i) {
    if (!mask.lane(i)) continue;
    CandidateEntry& entry = entries[tarven_utils::checked_index(counts[i], N)];
    entry.x.set(i, candidate.x[i]);
    entry.y.set(i, candidate.y[i]);
    entry.feature_id[i] = candidate.feature_id[i];
  }
  for (std::size_t i = 0; i < 4; ++i) counts[i] += mask.lane(i) ? 1u : 0u;
}

template <std::size_t N>
DepthScan Candidates<N>::calculate_depths_and_get_max_count(const CandidatePlane& plane, const Vec3x4& direction,
                                                            std::size_t pair_count, F32x4 min_depth) {
  DepthScan scan;
  // Lanes at or past pair_count are forced to zero here, because add raises their counts from the
  // mask without storing an entry.
  for (std::size_t i = 0; i < 4; ++i) scan.counts[i] = i < pair_count ? counts[i] : 0u;
  const std::size_t max_count = *std::max_element(scan.counts.begin(), scan.counts.end());
  if (max_count == 0) return scan;

  // k = 1/(n·d); depth = bx·x + by·y − b0 with b0 = k·(n·r), bx = k·(n·s), by = k·(n·t).
  const F32x4 k = 1.0f / dot(plane.normal, direction);
  // Depth is the distance from the candidate back along d to the plane, which solves n·(p −
  // depth·d − r) = 0 for p = x·s + y·t.
  const F32x4 b0 = k * dot(plane.normal, plane.point);
  const F32x4 bx = k * dot(plane.normal, plane.tangent_x);
  const F32x4 by = k * dot(plane.normal, plane.tangent_y);
  for (std::size_t j = 0; j < max_count; ++j) {
    CandidateEntry& entry = entries[j];
    entry.depth = bx * entry.x + by * entry.y - b0;
  }

  scan.scan_count = max_count;
  // Drops trailing rows that no lane can use: if row 2 is too shallow everywhere and row 1 passes
  // in one lane, scan_count is 2. If no row passes it stays max_count, and the validity test of
  // the reduction rejects them all.
  for (std::size_t j = max_count; j-- > 0;) {
    if ((below_count(j, scan.counts) & (entries[j].depth > min_depth)).any()) {
      scan.scan_count = j + 1;
      break;
    }
  }
  return scan;
}

template <std::size_t N>
void Candidates<N>::reduce_by_make_max_area(F32x4 min_depth, F32x4 scale, std::array<M32x4, 4>& exists_out,
                                            std::size_t scan_count, const U32x4& counts) {
  if (scan_count == 0) {
    exists_out = {};
    return;
  }
  const std::size_t scan = std::min(scan_count, N);
  std::array<M32x4, N> valid{};
  for (std::size_t j = 0; j < scan; ++j) valid[j] = below_count(j, counts) & (entries[j].depth > min_depth);

  // Slot 0: the deepest, by depth + 0.01·scale·|0.51·x + 0.6·y| (the term from depth 0 up).
  Tracker slot0;
  // Among equal depths the outer candidate wins: at scale 1, (1, 0) gains 0.0051 and (0.5, 0) only
  // 0.00255. The strict comparison keeps the earlier one on a tie.
  F32x4 best_score = F32x4::splat(LOWEST);
  M32x4 exists0;
  const F32x4 bias_scale = 0.01f * scale;
  for (std::size_t j = 0; j < scan; ++j) {
    const CandidateEntry& c = entries[j];
    const F32x4 bias = select(c.depth >= F32x4(), bias_scale * abs(0.51f * c.x + 0.6f * c.y), F32x4());
    const F32x4 score = c.depth + bias;
    const M32x4 take = valid[j] & (score > best_score);
    best_score = select(take, score, best_score);
    slot0.take(take, c);
    exists0 = exists0 | take;
  }

  // Slot 1: the farthest from slot 0.
  Tracker slot1;
  F32x4 best_d2;
  for (std::size_t j = 0; j < scan; ++j) {
    const CandidateEntry& c = entries[j];
    const F32x4 dx = c.x - slot0.entry.x;
    const F32x4 dy = c.y - slot0.entry.y;
    const F32x4 d2 = dx * dx + dy * dy;
    const M32x4 take = valid[j] & (d2 > best_d2);
    best_d2 = select(take, d2, best_d2);
    slot1.take(take, c);
  }
  // Slot 1 must be more than 0.001·scale away from slot 0. A lane without valid candidates keeps
  // best_d2 at zero and fails here.
  const M32x4 exists1 = best_d2 > scale * scale * 1e-6f;

  // Slots 2 and 3: the most negative and most positive area against the edge slot 0 → slot 1.
  const F32x4 ex = slot1.entry.x - slot0.entry.x;
  const F32x4 ey = slot1.entry.y - slot0.entry.y;
  Tracker slot2;
  Tracker slot3;
  F32x4 min_area;
  F32x4 max_area;
  for (std::size_t j = 0; j < scan; ++j) {
    const CandidateEntry& c = entries[j];
    const F32x4 raw = ey * (c.x - slot0.entry.x) - ex * (c.y - slot0.entry.y);
    // Candidates with negative depth count for a fifth of their area, so a touching one is
    // preferred unless it spans far less.
    const F32x4 area = select(c.depth < F32x4(), raw * 0.2f, raw);
    const M32x4 take_min = valid[j] & (area < min_area);
    const M32x4 take_max = valid[j] & (area > max_area);
    min_area = select(take_min, area, min_area);
    max_area = select(take_max, area, max_area);
    slot2.take(take_min, c);
    slot3.take(take_max, c);
  }
  // Area is edge length times height, so this asks for a height above 0.001 of the edge: an edge
  // of 2 needs more than 0.002.
  const F32x4 threshold = best_d2 * best_d2 * 1e-6f;

  // Written only after the last loop, since the loops still read these rows as candidates.
  entries[0] = slot0.entry;
  entries[1] = slot1.entry;
  entries[2] = slot2.entry;
  entries[3] = slot3.entry;
  exists_out = {exists0, exists1, min_area * min_area > threshold, max_area * max_area > threshold};
}

template struct Candidates<6>;
template struct Candidates<8>;
template struct Candidates<10>;
template struct Candidates<12>;

}  // namespace phys_collision::collision_tasks::manifold_candidate_helper
