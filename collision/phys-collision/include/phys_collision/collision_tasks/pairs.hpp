#pragma once

// Four-lane pair records: four pairs of one kind pair next to each other, lane k
// holding item k of a chunk. Besides the two shape layouts a record carries per lane
// the offset of B (position of B minus position of A, world axes), the world
// orientations, the speculative margin, the pair slot handle under which the lane is
// reported and, for records of two different kinds, the flip mask (all ones when
// the item arrived as (B, A)). Lanes that hold no pair keep the neutral values the
// default record has: neutral shapes, zero offset, identity orientations, margin 0,
// the null handle and a clear flip mask.

#include <array>
#include <cstddef>
#include <iterator>

#include "phys_collision/collision_tasks/hull_pair_answers.hpp"
#include "phys_collision/collision_tasks/pair_handle.hpp"
#include "phys_collision/shapes/array_getter.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::collision_tasks::pairs {

/// Ellipsoid lanes: the semi-axes along the local x, y and z axes.
struct EllipsoidWide {
  wide::Vec3x4 semi_axes;
};

inline constexpr std::array<PairHandle, 4> NULL_HANDLES{NULL_PAIR_HANDLE, NULL_PAIR_HANDLE, NULL_PAIR_HANDLE,
                                                        NULL_PAIR_HANDLE};

/// Pairs of two different kinds.
template <class TShapeWideA, class TShapeWideB>
struct StandardPairWide {
  TShapeWideA shape_a{};
  TShapeWideB shape_b{};
  wide::Vec3x4 offset_b{};
  wide::QuatX4 orientation_a{};
  wide::QuatX4 orientation_b{};
  wide::F32x4 margin{};
  std::array<PairHandle, 4> handles = NULL_HANDLES;
  wide::M32x4 flip_mask{};
};

/// Pairs whose first shape is a sphere: the sphere's orientation plays no part, the
/// tests take the identity.
template <class TShapeBWide>
struct SphereIncludingPairWide {
  shapes::SphereWide shape_a{};
  TShapeBWide shape_b{};
  wide::Vec3x4 offset_b{};
  wide::QuatX4 orientation_b{};
  wide::F32x4 margin{};
  std::array<PairHandle, 4> handles = NULL_HANDLES;
  wide::M32x4 flip_mask{};
};

/// Pairs of one kind: never flipped.
template <class TShapeWide>
struct FliplessPairWide {
  TShapeWide shape_a{};
  TShapeWide shape_b{};
  wide::Vec3x4 offset_b{};
  wide::QuatX4 orientation_a{};
  wide::QuatX4 orientation_b{};
  wide::F32x4 margin{};
  std::array<PairHandle, 4> handles = NULL_HANDLES;
};

/// Pairs of hulls: never flipped, each lane with its pair's kept search answers (null
/// where the caller keeps none).
struct HullPairWide : FliplessPairWide<shapes::ConvexHullWide> {
  std::array<HullPairAnswers*, 4> hull_answers{};
};

/// Lane k of a shape layout from one side of a pair item (layouts not made of packets
/// put together in registers: see `gather_shape`).
inline void write_lane(shapes::ConvexHullWide& lanes, std::size_t k, const shapes::shape::ConvexHull& s) {
  lanes.ids[k] = s.shape_id;
}
inline void write_lane(shapes::InfinitePlaneWide&, std::size_t, const shapes::shape::InfinitePlane&) {}
inline void write_lane(shapes::TriangleLanes& lanes, std::size_t k, const shapes::triangle::Triangle& t) {
  lanes.set_lane(k, t);
}

/// One side of N items as a shape layout; lanes N to 3 neutral.
template <std::size_t N, class Wide, std::random_access_iterator It, class Side>
Wide gather_shape(It first, Side side) {
  if constexpr (std::is_same_v<Wide, shapes::CuboidWide>) {
    return shapes::CreateShapeWide<shapes::CuboidWide>::create<N>(
        first, [&](const auto& item) { return side(item).half_extents; });
  } else if constexpr (std::is_same_v<Wide, EllipsoidWide>) {
    return EllipsoidWide{
        shapes::ArrayGetter<N>::get_vec3x4_from_iter(first, [&](const auto& item) { return side(item).semi_axes; })};
  } else if constexpr (std::is_same_v<Wide, shapes::SphereWide>) {
    return shapes::SphereWide{
        shapes::ArrayGetter<N>::get_f32x4_from_iter(first, [&](const auto& item) { return side(item).radius; }, 0.0f)};
  } else if constexpr (std::is_same_v<Wide, shapes::CapsuleWide> || std::is_same_v<Wide, shapes::CylinderWide>) {
    // Packets put together in registers, lanes past N zero (see ArrayGetter).
    return Wide{shapes::ArrayGetter<N>::get_f32x4_from_iter(
                    first, [&](const auto& item) { return side(item).half_height; }, 0.0f),
                shapes::ArrayGetter<N>::get_f32x4_from_iter(
                    first, [&](const auto& item) { return side(item).radius; }, 0.0f)};
  } else {
    Wide lanes{};
    for (std::size_t k = 0; k < N; ++k) write_lane(lanes, k, side(first[k]));
    return lanes;
  }
}

/// The record of items first … first + N − 1 in lanes 0 … N − 1 of every field;
/// lanes N to 3 take the neutral values.
template <std::size_t N, class Record, std::random_access_iterator It>
  requires(N >= 1 && N <= 4)
Record wide_record(It first) {
  using Item = std::iter_value_t<It>;
  // Each member takes its own initialiser, and those the assignments below replace are
  // dropped; value-initialised, the record was first cleared whole by `rep stos`.
  Record record;
  record.shape_a = gather_shape<N, decltype(record.shape_a)>(first, [](const Item& item) { return item.shape_a; });
  record.shape_b = gather_shape<N, decltype(record.shape_b)>(first, [](const Item& item) { return item.shape_b; });
  record.offset_b = shapes::ArrayGetter<N>::get_vec3x4_from_iter(first, &Item::offset_b);
  if constexpr (requires { record.orientation_a; }) {
    record.orientation_a = shapes::ArrayGetter<N>::get_unit_quat3x4_from_iter(first, &Item::orientation_a);
  }
  record.orientation_b = shapes::ArrayGetter<N>::get_unit_quat3x4_from_iter(first, &Item::orientation_b);
  // Packets the test reads whole are put together in registers (see ArrayGetter).
  record.margin = shapes::ArrayGetter<N>::get_f32x4_from_iter(first, [](const Item& item) { return item.margin; }, 0.0f);
  for (std::size_t k = 0; k < N; ++k) record.handles[k] = first[k].handle;
  if constexpr (requires { record.hull_answers; }) {
    for (std::size_t k = 0; k < N; ++k) record.hull_answers[k] = first[k].kept.hull_answers;
  }
  if constexpr (requires { record.flip_mask; }) {
    const auto flipped = [first](std::size_t k) { return k < N && first[static_cast<std::ptrdiff_t>(k)].flipped; };
    record.flip_mask = wide::M32x4::from_lanes(flipped(0), flipped(1), flipped(2), flipped(3));
  }
  return record;
}

/// `wide_record` for a chunk of `count` items, 1 to 4: a task makes each chunk's
/// record in place, with no record built before the first.
template <class Record, std::random_access_iterator It>
Record wide_record(It first, std::size_t count) {
  switch (count) {
    case 1: return wide_record<1, Record>(first);
    case 2: return wide_record<2, Record>(first);
    case 3: return wide_record<3, Record>(first);
    case 4: return wide_record<4, Record>(first);
    default: tarven_utils::fault("a chunk holds 1 to 4 pairs");
  }
}

/// Writes items first … first + count − 1 (1 to 4) into lanes 0 … count − 1 of every
/// field of `record`; the other lanes take the neutral values.
template <class Record, std::random_access_iterator It>
void write_wide(Record& record, It first, std::size_t count) {
  record = wide_record<Record>(first, count);
}

}  // namespace phys_collision::collision_tasks::pairs
