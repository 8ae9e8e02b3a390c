#pragma once

// Depth refinement: along which unit direction is the overlap of two convex shapes
// smallest, and how large is it there? Four pairs at once, one per lane.
//
// The refiner works in the frame of its first shape A; B is placed by a
// RelativePose. For a unit direction n the Minkowski support of A − B is
//
//   s(n) = support_A(n) − (offset + rotation·support_B(−rotationᵀ·n)),
//
// and n·s(n) is the depth along n (positive when the shapes overlap along n). The
// refiner keeps a simplex of up to three such support points and moves towards the
// search target T = best_normal·max(best_depth, 0): each step proposes the
// direction from the simplex's point closest to T towards T (or the simplex's plane
// normal when T projects inside it). The smallest depth seen and its normal are the
// result; the barycentric weights of the closest simplex feature place the witness
// on A's surface. A lane stops when the proposal stays within the convergence
// distance of T, when its depth falls to the caller's minimum (separated by more
// than the caller cares about), when it stalls (optional), or when the iteration
// budget runs out. Lanes run in lock step; a finished lane never changes again.
//
// For a pair of hulls the caller may hand over both sides' hulls per lane: a query
// whose bound on the depth along its direction, from the hulls' support bounds,
//
//   n·s(n) ≤ ĥ_A(n) + ĥ_B(−Rᵀ·n) − n·offset,
//
// already lies below the caller's minimum (with an allowance for rounding) stops its
// lane without the climbs, as their depth would have stopped it; the lane's depth is
// then that bound, below the minimum as the climbed one would be. Where the caller keeps
// a hull pair's answers to its last search, query k's climbs start from the k-th of them
// too and leave this search's answer in its place (`HullPairAnswers`).

#include <array>
#include <cstdint>
#include <optional>

#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/hull_pair_answers.hpp"
#include "phys_collision/collision_tasks/tootbird_cycle.hpp"
#include "phys_collision/collision_tasks/tootbird_support.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/convex_hull_support_bound.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::tootbird {

/// Stop a lane once its best depth stays above `stall_depth` and improves by at most
/// the convergence threshold for `stall_iterations` iterations in a row.
struct StallCheck {
  wide::F32x4 stall_depth;
  std::uint32_t stall_iterations;
};

struct TootbirdConfig {
  std::optional<StallCheck> stall_check;
  /// Lanes never refined (those at or above the pair count).
  wide::M32x4 done_lanes;
  /// A lane whose best depth reaches this value stops (callers pass −margin).
  wide::F32x4 minimum_depth;
  /// A distance.
  wide::F32x4 convergence_threshold;
  std::uint64_t max_iterations;
  /// Handed to hull support queries.
  const shapes::container::ShapeContainer* shape_container;
  /// Move damped proposals towards the target: T + 4·proposal where the best depth
  /// is positive and the step did not come from a triangle.
  bool damped_step;
};

/// The last iteration whose query asks the hulls' depth bound first (the first query and
/// iterations 1 to 3 do). A separated pair shows itself in the search's first steps: the
/// first iteration turns across the overlap (T − s₀ is perpendicular to the initial
/// normal), where the depth is the shapes' width, and on a mesh humanoid's fall 5 of some
/// 87,600 stops on the bound came after the third.
inline constexpr std::uint64_t LAST_BOUNDED_ITERATION = 3;

/// Per lane the refiner's two hulls, A and B: present in every lane the search refines;
/// and the pair's answers to its last search (where the caller keeps them), which start
/// each query's climbs beside the fixed starts and then take this search's answers.
struct HullPairLanes {
  std::array<const shapes::convex_hull::ConvexHull*, 4> a{};
  std::array<const shapes::convex_hull::ConvexHull*, 4> b{};
  std::array<HullPairAnswers*, 4> answers{};
};

struct TootbirdResult {
  wide::F32x4 depth;
  /// Unit, in A's frame, from A towards B.
  wide::Vec3x4 normal;
  /// A point of A's surface, in A's frame.
  wide::Vec3x4 witness_on_a;
};

struct SimplexVertex {
  wide::Vec3x4 support;
  wide::Vec3x4 support_on_a;
  wide::F32x4 weight;
  wide::M32x4 exists;
};

/// Slots whose `exists` lane is clear still hold some point (a copy of another one).
struct TootbirdSimplex {
  SimplexVertex a, b, c;
  wide::F32x4 weight_denominator;
};

/// The input of one simplex update.
struct SupportSample {
  bool has_support;
  wide::Vec3x4 support;
  wide::Vec3x4 support_on_a;
};

/// The best estimate so far: smallest depth and the normal that gave it.
struct BestEstimate {
  wide::Vec3x4 best_normal;
  wide::F32x4 best_depth;
};

/// B's placement in A's frame: its centre and its orientation, as a rotation matrix
/// (common::Mat3x4) or a unit quaternion (wide::QuatX4).
template <class Rotation>
struct RelativePose {
  wide::Vec3x4 offset;
  Rotation rotation;
};

/// One step: inserts `sample` into the simplex (lanes not done), finds the simplex
/// feature closest to the search target, marks converged lanes done and writes the
/// next direction to `next_normal` (unless every lane is done afterwards).
void next_normal_and_simplex(const SupportSample& sample, wide::F32x4 convergence_threshold, const BestEstimate& best,
                             wide::M32x4& done_lanes, wide::Vec3x4& next_normal, TootbirdSimplex& simplex,
                             bool damped_step);

namespace detail {

inline wide::Vec3x4 rotate(const common::Mat3x4& r, const wide::Vec3x4& v) { return r.apply(v); }
inline wide::Vec3x4 rotate_inverse(const common::Mat3x4& r, const wide::Vec3x4& v) { return r.apply_transpose(v); }
wide::Vec3x4 rotate(const wide::QuatX4& q, const wide::Vec3x4& v);
wide::Vec3x4 rotate_inverse(const wide::QuatX4& q, const wide::Vec3x4& v);

struct MinkowskiPoint {
  wide::Vec3x4 support;
  wide::Vec3x4 support_on_a;
};

/// Each side's last support vertices: a search's next direction is often near its last,
/// so its hulls' climbs start from the best of the last answer and the fixed starts.
struct SearchClimbStarts {
  shapes::ClimbStarts a = shapes::COLD_CLIMB_STARTS;
  shapes::ClimbStarts b = shapes::COLD_CLIMB_STARTS;
};

/// Each lane's kept answer of one side to query `query` of the search (none past the
/// queries kept).
inline shapes::KeptStarts kept_answers(const HullPairLanes& hulls, std::size_t query,
                                                   HullPairAnswers::Vertices HullPairAnswers::* side) {
  shapes::KeptStarts out{};
  if (query >= KEPT_QUERIES) return out;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (hulls.answers[lane] != nullptr) out[lane] = &(hulls.answers[lane]->*side)[query];
  }
  return out;
}

/// s(n) and A's part of it, for query `query` of the search (0 the first). A pair of
/// hulls handed over as `hulls` is asked directly, its hulls looked up once a search
/// rather than at each query.
template <class ShapeA, class ShapeB, class Rotation>
MinkowskiPoint minkowski_support(const ShapeA& shape_a, const ShapeB& shape_b, const RelativePose<Rotation>& pose,
                                 const wide::Vec3x4& n, const TootbirdConfig& config, wide::M32x4 skip,
                                 SearchClimbStarts& starts, const HullPairLanes* hulls, std::size_t query) {
  const wide::Vec3x4 n_b = rotate_inverse(pose.rotation, -n);
  wide::Vec3x4 on_a, on_b;
  if (hulls != nullptr) {
    const wide::F32x4 skip_mask = select(skip, wide::F32x4::splat(1.0f), wide::F32x4());
    on_a = shapes::support_points_of(hulls->a, n, skip_mask, starts.a,
                                     kept_answers(*hulls, query, &HullPairAnswers::a))
               .points;
    on_b = shapes::support_points_of(hulls->b, n_b, skip_mask, starts.b,
                                     kept_answers(*hulls, query, &HullPairAnswers::b))
               .points;
  } else {
    on_a = support_local_from(shape_a, n, config.shape_container, skip, starts.a);
    on_b = support_local_from(shape_b, n_b, config.shape_container, skip, starts.b);
  }
  return {on_a - (pose.offset + rotate(pose.rotation, on_b)), on_a};
}

/// 2⁻¹⁶·(extent_A + extent_B + |offset|₁) per lane: a hundredfold the rounding of a
/// depth and of its bound (see the file comment).
template <class Rotation>
wide::F32x4 bound_allowance(const HullPairLanes& hulls, const RelativePose<Rotation>& pose, wide::M32x4 lanes) {
  const wide::Vec3x4& o = pose.offset;
  wide::F32x4 extents;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (lanes.lane(lane)) extents.set(lane, hulls.a[lane]->vertex_extent() + hulls.b[lane]->vertex_extent());
  }
  return (extents + (abs(o.x) + abs(o.y) + abs(o.z))) * 0x1p-16f;
}

/// The lanes of `lanes` whose bound on the depth along n plus `allowance` lies below
/// `minimum_depth`; `bound` takes that sum in them.
template <class Rotation>
wide::M32x4 separated_by_bounds(const HullPairLanes& hulls, const RelativePose<Rotation>& pose, const wide::Vec3x4& n,
                                wide::M32x4 lanes, wide::F32x4 allowance, wide::F32x4 minimum_depth,
                                wide::F32x4& bound) {
  using shapes::convex_hull::support_bounds;
  const wide::Vec3x4 n_b = rotate_inverse(pose.rotation, -n);
  const wide::F32x4 supports = support_bounds(hulls.a, n, lanes) + support_bounds(hulls.b, n_b, lanes);
  const wide::F32x4 depth = supports - dot(n, pose.offset);
  bound = depth + allowance;
  return lanes & (bound < minimum_depth);
}

/// n/|n| when |n|² > 0 and 1/|n| is finite, else (0, 1, 0).
wide::Vec3x4 unit_or_up(const wide::Vec3x4& n);

/// counter ← counter + 1 in lanes not done whose best depth is above the stall
/// depth and moved by at most the threshold, 0 elsewhere; lanes reaching the stall
/// iteration count become done.
void count_stalls(const StallCheck& stall, wide::F32x4 threshold, wide::F32x4 previous_best, wide::F32x4 best,
                  std::array<std::uint32_t, 4>& counters, wide::M32x4& done);

/// (a.w·a.on_a + b.w·b.on_a + c.w·c.on_a) / weight_denominator
wide::Vec3x4 witness(const TootbirdSimplex& simplex);

/// A search's state after an iteration: the next normal (first), the best estimate and the
/// simplex; cycles of up to nine iterations (the longest the mesh humanoid's and
/// humanoid100's searches run into).
using SearchCycleWatch = CycleWatch<32, 9>;

void record_state(const wide::Vec3x4& normal, const BestEstimate& best, const TootbirdSimplex& simplex,
                  SearchCycleWatch::State& state);

}  // namespace detail

/// The lanes of the caller's pairs whose depth along `initial_normal` lies below the minimum:
/// `find_minimum_depth` without hulls stops them at its first query, with that depth, so they
/// make no contact. A task asks it first to pack the other pairs into fuller packets.
template <class ShapeA, class ShapeB, class Rotation>
wide::M32x4 parted_at_first_query(const ShapeA& shape_a, const ShapeB& shape_b, const RelativePose<Rotation>& pose,
                                  const wide::Vec3x4& initial_normal, const TootbirdConfig& config) {
  detail::SearchClimbStarts starts;
  const detail::MinkowskiPoint first = detail::minkowski_support(shape_a, shape_b, pose, initial_normal, config,
                                                                 config.done_lanes, starts, nullptr, 0);
  return ~config.done_lanes & (dot(initial_normal, first.support) < config.minimum_depth);
}

/// The lanes of `pairs` whose depth bound along `initial_normal` lies below `minimum_depth`:
/// `find_minimum_depth` with that minimum stops them before the first query's climbs, so
/// they make no contact and leave the pair's kept answers as they were. A task asks it first
/// to pack the other pairs into fuller packets.
template <class Rotation>
wide::M32x4 parted_by_first_bound(const HullPairLanes& hulls, const RelativePose<Rotation>& pose,
                                  const wide::Vec3x4& initial_normal, wide::M32x4 pairs, wide::F32x4 minimum_depth) {
  wide::F32x4 bound;
  return detail::separated_by_bounds(hulls, pose, initial_normal, pairs, detail::bound_allowance(hulls, pose, pairs),
                                     minimum_depth, bound);
}

/// The smallest overlap of A and B per lane (see the file comment). `initial_normal`
/// is expected to be of unit length, in A's frame. `hulls`, for a pair of hulls (shape_a's
/// and shape_b's, resolved), lets a lane stop on its depth bound.
template <class ShapeA, class ShapeB, class Rotation>
TootbirdResult find_minimum_depth(const ShapeA& shape_a, const ShapeB& shape_b, const RelativePose<Rotation>& pose,
                                  const wide::Vec3x4& initial_normal, const TootbirdConfig& config,
                                  const HullPairLanes* hulls = nullptr) {
  using namespace wide;
  const M32x4 pairs = ~config.done_lanes;
  const F32x4 allowance = hulls == nullptr ? F32x4() : detail::bound_allowance(*hulls, pose, pairs);
  const auto bounded = [&](const Vec3x4& n, M32x4 lanes, F32x4& bound) {
    if (hulls == nullptr) return M32x4();
    return detail::separated_by_bounds(*hulls, pose, n, lanes, allowance, config.minimum_depth, bound);
  };
  detail::SearchClimbStarts starts;
  F32x4 first_bound;
  const M32x4 first_bounded = bounded(initial_normal, pairs, first_bound);
  const detail::MinkowskiPoint first = detail::minkowski_support(shape_a, shape_b, pose, initial_normal, config,
                                                                 config.done_lanes | first_bounded, starts, hulls, 0);
  const F32x4 initial_depth = select(first_bounded, first_bound, dot(initial_normal, first.support));

  const SimplexVertex vertex{first.support, first.support_on_a, F32x4::splat(1.0f), M32x4()};
  TootbirdSimplex simplex{vertex, vertex, vertex, F32x4::splat(1.0f)};
  simplex.a.exists = M32x4::all_true();

  M32x4 done = config.done_lanes | (initial_depth < config.minimum_depth);
  if (done.all()) return {initial_depth, Vec3x4{F32x4(), F32x4::splat(1.0f), F32x4()}, Vec3x4{}};

  BestEstimate best{detail::unit_or_up(initial_normal), initial_depth};
  Vec3x4 normal = best.best_normal;
  next_normal_and_simplex({false, {}, {}}, config.convergence_threshold, best, done, normal, simplex,
                          config.damped_step);

  std::array<std::uint32_t, 4> stall_counters{};
  // The stall counters are state the watch does not keep, so a stall-checked search has none.
  const bool watching = !config.stall_check && config.max_iterations > LAST_BOUNDED_ITERATION;
  detail::SearchCycleWatch cycles(config.max_iterations - 1);
  for (std::uint64_t iteration = 0; iteration < config.max_iterations && !done.all(); ++iteration) {
    F32x4 bound;
    const bool bounding = iteration >= 1 && iteration <= LAST_BOUNDED_ITERATION;
    const M32x4 stops = bounding ? bounded(normal, ~done, bound) : M32x4();
    const detail::MinkowskiPoint sample =
        detail::minkowski_support(shape_a, shape_b, pose, normal, config, done | stops, starts, hulls, iteration + 1);
    const F32x4 depth = select(stops, bound, dot(normal, sample.support));
    const F32x4 previous_best = best.best_depth;
    const M32x4 improved = ~done & (depth < best.best_depth);
    best.best_depth = select(improved, depth, best.best_depth);
    best.best_normal = select(improved, normal, best.best_normal);
    done = done | (best.best_depth <= config.minimum_depth);
    if (done.all()) break;

    next_normal_and_simplex({true, sample.support, sample.support_on_a}, config.convergence_threshold, best, done,
                            normal, simplex, config.damped_step);
    if (config.stall_check) {
      detail::count_stalls(*config.stall_check, config.convergence_threshold, previous_best, best.best_depth,
                           stall_counters, done);
    }
    if (watching && iteration >= LAST_BOUNDED_ITERATION) {
      detail::record_state(normal, best, simplex, cycles.slot());
      done = done | cycles.observe(iteration, ~done);
    }
  }
  return {best.best_depth, best.best_normal, detail::witness(simplex)};
}

}  // namespace phys_collision::collision_tasks::tootbird
