#include "phys_collision/collision_tasks/ellipsoid_tester.hpp"

#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/tootbird.hpp"

namespace phys_collision::collision_tasks::ellipsoid_tester {

using namespace wide;

namespace {

/// The search of the four pairs in B's frame: A's pose there, the initial normal and the
/// settings (see the header).
struct EllipsoidSearch {
  common::Mat3x4 rb;
  tootbird::RelativePose<common::Mat3x4> pose;
  Vec3x4 initial;
  tootbird::TootbirdConfig config;
};

EllipsoidSearch ellipsoid_search_of(const traits::PairTestContext& context) {
  const common::Mat3x4 ra = common::Mat3x4::from_quaternion(context.orientation_a);
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const tootbird::RelativePose<common::Mat3x4> pose{rb.apply_transpose(-context.offset_b),
                                                    common::transpose_mul(rb, ra)};
  const Vec3x4 initial = common::normalize_or(pose.offset, 1e-8f, Vec3x4{F32x4(), F32x4::splat(1.0f), F32x4()});
  const M32x4 lanes = common::lanes_below(context.pair_count);
  return {rb, pose, initial,
          tootbird::TootbirdConfig{std::nullopt, ~lanes, -context.speculative_margin, F32x4::splat(1e-5f), 25,
                                   context.shape_container, true}};
}

}  // namespace

template <class ShapeWideA, class ShapeWideB>
void ellipsoid_tootbird_test(const ShapeWideA& shape_a, const ShapeWideB& shape_b,
                             const traits::PairTestContext& context,
                             convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const EllipsoidSearch search = ellipsoid_search_of(context);
  const tootbird::TootbirdResult refined =
      tootbird::find_minimum_depth(shape_b, shape_a, search.pose, search.initial, search.config);

  const Vec3x4 normal = search.rb.apply(refined.normal);
  manifold.normal = normal;
  manifold.depths[0] = refined.depth;
  manifold.offsets[0] = context.offset_b + search.rb.apply(refined.witness_on_a) - normal * refined.depth;
  manifold.feature_ids[0] = {0, 0, 0, 0};
  manifold.contact_exists[0] = (refined.depth >= -context.speculative_margin) & ~search.config.done_lanes;
}

template <class ShapeWideA, class ShapeWideB>
M32x4 ellipsoid_parted_at_start(const ShapeWideA& shape_a, const ShapeWideB& shape_b,
                                const traits::PairTestContext& context) {
  const EllipsoidSearch search = ellipsoid_search_of(context);
  return tootbird::parted_at_first_query(shape_b, shape_a, search.pose, search.initial, search.config);
}

#define ELLIPSOID_PAIR(A, B)                                                                             \
  template void ellipsoid_tootbird_test<A, B>(const A&, const B&, const traits::PairTestContext&, \
                                              convex_contact_manifold::Convex4ContactManifoldWide&); \
  template M32x4 ellipsoid_parted_at_start<A, B>(const A&, const B&, const traits::PairTestContext&);
ELLIPSOID_PAIR(pairs::EllipsoidWide, shapes::ConvexHullWide)
ELLIPSOID_PAIR(shapes::SphereWide, pairs::EllipsoidWide)
ELLIPSOID_PAIR(pairs::EllipsoidWide, pairs::EllipsoidWide)
ELLIPSOID_PAIR(pairs::EllipsoidWide, shapes::CuboidWide)
ELLIPSOID_PAIR(pairs::EllipsoidWide, shapes::TriangleWide)
ELLIPSOID_PAIR(pairs::EllipsoidWide, shapes::HFieldTriangleWide)
ELLIPSOID_PAIR(pairs::EllipsoidWide, shapes::CylinderWide)
ELLIPSOID_PAIR(pairs::EllipsoidWide, shapes::CapsuleWide)
#undef ELLIPSOID_PAIR

}  // namespace phys_collision::collision_tasks::ellipsoid_tester
