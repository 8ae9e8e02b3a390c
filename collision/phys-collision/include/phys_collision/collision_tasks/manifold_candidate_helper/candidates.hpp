#pragma once

// Contact candidates of four pairs at once, in 2-D face coordinates, and their
// reduction to at most four contacts that span the largest area.
//
// Entry k of lane i is the k-th candidate of pair i; `counts[i]` says how many of
// lane i's entries are in use. A tester adds candidates, measures their depths against
// the opposing face (`calculate_depths_and_get_max_count`) and keeps up to four
// (`reduce_by_make_max_area`). Instances exist for the capacities 6, 8, 10 and 12.

#include <array>
#include <cstddef>
#include <cstdint>

#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::manifold_candidate_helper {

using convex_contact_manifold::U32x4;

/// One candidate per lane: face coordinates and feature id (the depth comes later).
struct CandidateWide {
  wide::F32x4 x;
  wide::F32x4 y;
  U32x4 feature_id{};
};

struct CandidateEntry {
  wide::F32x4 x;
  wide::F32x4 y;
  wide::F32x4 depth;
  U32x4 feature_id{};
};

/// The plane depths are measured from, and the frame of the candidates: the entry
/// (x, y) stands for x·tangent_x + y·tangent_y.
struct CandidatePlane {
  wide::Vec3x4 normal;
  wide::Vec3x4 point;
  wide::Vec3x4 tangent_x;
  wide::Vec3x4 tangent_y;
};

/// What the depth pass hands to the reduction.
struct DepthScan {
  /// Entries 0 … scan_count − 1 are the ones the reduction looks at.
  std::size_t scan_count = 0;
  /// Per-lane counts, zero in lanes at or above the pair count.
  U32x4 counts{};
};

template <std::size_t N>
struct Candidates {
  static constexpr std::size_t CAPACITY = N;

  std::array<CandidateEntry, N> entries{};
  U32x4 counts{};

  /// Empties every lane.
  void clear() { counts = {}; }

  /// Appends `candidate` to every lane i < pair_count whose mask is set (at entry
  /// counts[i]), then raises the count of every lane whose mask is set.
  /// Faults with "assertion failed: pair_count <= 4" for a larger pair count, and with
  /// "index out of bounds: the len is N but the index is N" when a lane is full.
  void add(const CandidateWide& candidate, wide::M32x4 mask, std::size_t pair_count);

  /// Depth of every entry below the largest lane count, measured along `direction`
  /// from the plane through `plane.point` with normal `plane.normal` to the entry's
  /// point x·s + y·t (positive behind the plane):
  ///
  ///   k = 1/(n·d),  depth = (k·(n·s))·x + (k·(n·t))·y − k·(n·r)
  ///
  /// The scan count is the largest j + 1 such that some lane holds an entry j deeper
  /// than `min_depth`, or the largest lane count when no entry qualifies.
  DepthScan calculate_depths_and_get_max_count(const CandidatePlane& plane, const wide::Vec3x4& direction,
                                               std::size_t pair_count, wide::F32x4 min_depth);

  /// Chooses, per lane, up to four of the entries j < scan_count, j < counts[lane]
  /// with depth > min_depth (strictly), and writes them to entries 0 … 3 in slot
  /// order, their existence to `exists_out`:
  ///   slot 0  the deepest, by depth + 0.01·scale·|0.51·x + 0.6·y| (the term only
  ///           from depth 0 up); the earliest of equal scores;
  ///   slot 1  the farthest from slot 0 (squared distance d2), existing when
  ///           d2 > 1e-6·scale²;
  ///   slots 2, 3  the most negative and the most positive signed area
  ///           e.y·(x − x0) − e.x·(y − y0), e = slot 1 − slot 0, scaled by 0.2 for
  ///           negative depths; each exists when area² > 1e-6·d2².
  /// A scan count of 0 clears all four masks and leaves the entries alone. Entries of
  /// slots that do not exist are not meaningful.
  void reduce_by_make_max_area(wide::F32x4 min_depth, wide::F32x4 scale, std::array<wide::M32x4, 4>& exists_out,
                               std::size_t scan_count, const U32x4& counts);
};

extern template struct Candidates<6>;
extern template struct Candidates<8>;
extern template struct Candidates<10>;
extern template struct Candidates<12>;

}  // namespace phys_collision::collision_tasks::manifold_candidate_helper
