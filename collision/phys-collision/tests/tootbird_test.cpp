// The depth refiner: its stopping rules, the simplex step's feature choice, and the
// depth and normal it finds for shapes whose answer is known in closed form.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <optional>
#include <span>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/tootbird.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace refiner_test {

using namespace phys_collision::wide;
using namespace phys_collision::collision_tasks::tootbird;
using phys_collision::collision_tasks::common::Mat3x4;
using phys_collision::collision_tasks::pairs::EllipsoidWide;
using phys_collision::shapes::CuboidWide;
using phys_collision::shapes::SphereWide;

/// A shape whose every support point is the origin (the Minkowski difference of two
/// such is a single point), counting its support queries.
struct PointShape {
  int* queries;
};

Vec3x4 support_local(const PointShape& shape, const Vec3x4&, const phys_collision::shapes::container::ShapeContainer*,
                     M32x4) {
  ++*shape.queries;
  return {};
}

/// A shape counting its support queries.
template <class Shape>
struct Counting {
  Shape shape;
  int* queries;
};

template <class Shape>
Vec3x4 support_local(const Counting<Shape>& counting, const Vec3x4& d,
                     const phys_collision::shapes::container::ShapeContainer* container, M32x4 skip) {
  ++*counting.queries;
  return phys_collision::collision_tasks::tootbird::support_local(counting.shape, d, container, skip);
}

const Vec3x4 X = Vec3x4::splat(Eigen::Vector3f::UnitX());
const Vec3x4 Y = Vec3x4::splat(Eigen::Vector3f::UnitY());

/// Only lane 0 refined.
TootbirdConfig config(float threshold, std::uint64_t max_iterations = 25, float minimum_depth = -1.0f) {
  return {std::nullopt,
          M32x4::from_lanes(false, true, true, true),
          F32x4::splat(minimum_depth),
          F32x4::splat(threshold),
          max_iterations,
          nullptr,
          true};
}

RelativePose<Mat3x4> unrotated_at(const Eigen::Vector3f& offset) {
  return {Vec3x4::splat(offset), Mat3x4{X, Y, Vec3x4::splat(Eigen::Vector3f::UnitZ())}};
}

/// normalize(v) per lane.
Vec3x4 normalize(const Vec3x4& v) { return phys_collision::collision_tasks::common::normalize_or(v, 0.0f, Y); }

EllipsoidWide ellipsoid(const Eigen::Vector3f& semi_axes) { return {Vec3x4::splat(semi_axes)}; }

TEST(Tootbird, ASupportOnTheSearchTargetFinishesAfterTheFirstStep) {
  int queries = 0;
  const Counting<SphereWide> sphere{{F32x4::splat(1.0f)}, &queries};
  const TootbirdResult result = find_minimum_depth(ellipsoid({1, 1, 1}), sphere,
                                                   unrotated_at({1.9f, 0, 0}), X, config(1e-5f));
  EXPECT_EQ(queries, 1);  // the initial support only
  EXPECT_FLOAT_EQ(result.depth[0], 0.1f);
  EXPECT_EQ(result.normal.lane(0), Eigen::Vector3f::UnitX());
  EXPECT_EQ(result.witness_on_a.lane(0), Eigen::Vector3f::UnitX());
}

TEST(Tootbird, EveryLaneBelowTheMinimumDepthReturnsAtOnce) {
  TootbirdConfig c = config(1e-5f, 25, -0.5f);
  c.done_lanes = M32x4();
  Vec3x4 offsets;
  for (std::size_t lane = 0; lane < 4; ++lane) offsets.set_lane(lane, {3.0f + static_cast<float>(lane), 0, 0});
  const RelativePose<Mat3x4> pose{offsets, unrotated_at(Eigen::Vector3f::Zero()).rotation};
  const TootbirdResult result = find_minimum_depth(SphereWide{F32x4::splat(1.0f)}, SphereWide{F32x4::splat(1.0f)},
                                                   pose, X, c);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    EXPECT_FLOAT_EQ(result.depth[lane], -1.0f - static_cast<float>(lane));
    EXPECT_EQ(result.normal.lane(lane), Eigen::Vector3f::UnitY());
    EXPECT_EQ(result.witness_on_a.lane(lane), Eigen::Vector3f::Zero());
  }
}

TEST(Tootbird, NoIterationsGiveTheInitialDepthNormalAndSupport) {
  // Along (0.6, 0.8, 0) the unit sphere A reaches (0.6, 0.8, 0) and B, a unit sphere at
  // (1, 0, 0), reaches (0.4, −0.8, 0). The initial normal is handed over twice as long:
  // the depth is measured with it as given, (1.2, 1.6, 0)·(0.2, 1.6, 0) = 2.8, and the
  // normal comes back normalised.
  const Vec3x4 initial = Vec3x4::splat({1.2f, 1.6f, 0.0f});
  const TootbirdResult result = find_minimum_depth(SphereWide{F32x4::splat(1.0f)}, SphereWide{F32x4::splat(1.0f)},
                                                   unrotated_at({1, 0, 0}), initial, config(1e-5f, 0));
  EXPECT_NEAR(result.depth[0], 2.8f, 1e-6f);
  EXPECT_TRUE(result.normal.lane(0).isApprox(Eigen::Vector3f(0.6f, 0.8f, 0), 1e-6f));
  EXPECT_TRUE(result.witness_on_a.lane(0).isApprox(Eigen::Vector3f(0.6f, 0.8f, 0), 1e-6f));
}

TEST(Tootbird, SeparatedShapesSearchFromTheOrigin) {
  // Spheres 0.5 apart: the best depth −0.5 is found and the convergence distance grows
  // to threshold + 0.5, so a point 0.5 + 0.9·threshold from the origin has converged.
  const TootbirdResult result = find_minimum_depth(SphereWide{F32x4::splat(1.0f)}, SphereWide{F32x4::splat(1.0f)},
                                                   unrotated_at({0, 2.5f, 0}), Y, config(1e-5f));
  EXPECT_FLOAT_EQ(result.depth[0], -0.5f);
  EXPECT_EQ(result.normal.lane(0), Eigen::Vector3f::UnitY());

  const float threshold = 0.01f;
  const Vec3x4 point = Vec3x4::splat({0.0f, 0.5f + 0.9f * threshold, 0.0f});
  TootbirdSimplex simplex{{point, point, F32x4::splat(1.0f), M32x4::all_true()},
                          {point, point, F32x4(), M32x4()},
                          {point, point, F32x4(), M32x4()},
                          F32x4::splat(1.0f)};
  M32x4 done;
  Vec3x4 next;
  next_normal_and_simplex({false, {}, {}}, F32x4::splat(threshold), {Y, F32x4::splat(-0.5f)}, done, next, simplex,
                          true);
  EXPECT_TRUE(done.all());
}

/// A full simplex of the triangle A, B, C (all lanes).
TootbirdSimplex triangle(const Eigen::Vector3f& a, const Eigen::Vector3f& b, const Eigen::Vector3f& c) {
  const auto vertex = [](const Eigen::Vector3f& p) {
    return SimplexVertex{Vec3x4::splat(p), Vec3x4::splat(p), F32x4(), M32x4::all_true()};
  };
  return {vertex(a), vertex(b), vertex(c), F32x4::splat(1.0f)};
}

TEST(Tootbird, ATriangleFacingAwayFromTheBestNormalProposesItsFlippedNormal) {
  // The triangle lies in the plane z = 1 with normal (B − A) × (A − C) along −z; the
  // target (0, 0, 2) projects inside it, 1 from its plane.
  TootbirdSimplex simplex = triangle({-1, -1, 1}, {2, -1, 1}, {-1, 2, 1});
  M32x4 done;
  Vec3x4 next;
  const BestEstimate best{Vec3x4::splat(Eigen::Vector3f::UnitZ()), F32x4::splat(2.0f)};
  next_normal_and_simplex({false, {}, {}}, F32x4::splat(1e-3f), best, done, next, simplex, true);
  EXPECT_FALSE(done.any());
  EXPECT_EQ(next.lane(0), Eigen::Vector3f::UnitZ());
  EXPECT_TRUE(simplex.a.exists.all() && simplex.b.exists.all() && simplex.c.exists.all());
  EXPECT_EQ(simplex.weight_denominator[0], 81.0f);  // |n|², n = (0, 0, −9)
}

TEST(Tootbird, EqualDistancesToEdgesBcAndCaChooseCa) {
  // A collinear simplex on the x axis, A = 0.5, B = 1.5, C = −0.5, and the target
  // T = (0, 1, 0): BC (at t = 0.75) and CA (at t = 0.5) both come closest at the
  // origin, 1 from T; AB only reaches A, √1.25 away.
  TootbirdSimplex simplex = triangle({0.5f, 0, 0}, {1.5f, 0, 0}, {-0.5f, 0, 0});
  const BestEstimate best{Y, F32x4::splat(1.0f)};
  M32x4 done;
  Vec3x4 next;
  next_normal_and_simplex({false, {}, {}}, F32x4::splat(1e-4f), best, done, next, simplex, false);
  EXPECT_FALSE(done.any());
  EXPECT_TRUE(simplex.c.exists.all());
  EXPECT_TRUE(simplex.a.exists.all());
  EXPECT_FALSE(simplex.b.exists.any());
  EXPECT_EQ(simplex.a.weight[0], 0.5f);
  EXPECT_EQ(simplex.b.weight[0], 0.0f);
  EXPECT_EQ(simplex.c.weight[0], 0.5f);
  EXPECT_EQ(next.lane(0), Eigen::Vector3f::UnitY());
}

TEST(Tootbird, AStallStopsALaneAfterTheSetNumberOfIterations) {
  // A single-point Minkowski difference at the origin with threshold 0 never converges;
  // its best depth 0 stays above the stall depth −1 without changing. Unchecked, its state
  // repeats from the first watched iteration (3) on, and the cycle watch stops it after the
  // next.
  int queries = 0;
  const PointShape point{&queries};
  TootbirdConfig c = config(0.0f);
  const TootbirdResult endless = find_minimum_depth(point, point, unrotated_at(Eigen::Vector3f::Zero()), X, c);
  EXPECT_EQ(queries, 2 * 6);  // the initial query and iterations 0 to 4, two shapes each
  EXPECT_EQ(endless.depth[0], 0.0f);

  queries = 0;
  c.stall_check = StallCheck{F32x4::splat(-1.0f), 4};
  find_minimum_depth(point, point, unrotated_at(Eigen::Vector3f::Zero()), X, c);
  EXPECT_EQ(queries, 2 * 5);

  queries = 0;
  c.stall_check = StallCheck{F32x4::splat(0.0f), 4};  // best depth not above the stall depth
  find_minimum_depth(point, point, unrotated_at(Eigen::Vector3f::Zero()), X, c);
  EXPECT_EQ(queries, 2 * 26);  // all 25 iterations: a stall-checked search is not watched
}

/// The refined depth of `lane` within `tolerance` and its normal within √tolerance.
void expect_refined(const TootbirdResult& result, std::size_t lane, float depth, const Eigen::Vector3f& normal,
                    float tolerance) {
  EXPECT_NEAR(result.depth[lane], depth, tolerance) << "lane " << lane;
  EXPECT_LT((result.normal.lane(lane) - normal).norm(), std::sqrt(tolerance)) << "lane " << lane;
}

TEST(Tootbird, FindsTheOverlapOfSpheresInAnyDirection) {
  pair_test_runner::RandomPoses random(7);
  for (int round = 0; round < 20; ++round) {
    Vec3x4 offsets;
    SphereWide a, b;
    std::array<float, 4> depths{};
    std::array<Eigen::Vector3f, 4> normals;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const float ra = random.uniform(0.2f, 2.0f);
      const float rb = random.uniform(0.2f, 2.0f);
      const Eigen::Vector3f direction = random.orientation() * Eigen::Vector3f::UnitX();
      const float distance = random.uniform(0.5f, 1.2f) * (ra + rb);
      a.radius.set(lane, ra);
      b.radius.set(lane, rb);
      offsets.set_lane(lane, direction * distance);
      depths[lane] = ra + rb - distance;
      normals[lane] = direction;
    }
    TootbirdConfig c = config(1e-5f, 25, -10.0f);
    c.done_lanes = M32x4();
    const RelativePose<Mat3x4> pose{offsets, unrotated_at(Eigen::Vector3f::Zero()).rotation};
    const TootbirdResult result = find_minimum_depth(a, b, pose, normalize(offsets), c);
    for (std::size_t lane = 0; lane < 4; ++lane) expect_refined(result, lane, depths[lane], normals[lane], 1e-4f);
  }
}

TEST(Tootbird, FindsTheFaceOfACuboidAgainstASphere) {
  // A sphere of radius 0.5 sunk 0.2 into the +y face of a 2 × 1 × 3 box, off centre and
  // searched from a tilted direction: the face normal and depth 0.2.
  const CuboidWide box{Vec3x4::splat({1.0f, 0.5f, 1.5f})};
  const Eigen::Vector3f centre(0.4f, 0.8f, -0.7f);
  TootbirdConfig c = config(1e-6f);
  c.damped_step = false;
  const TootbirdResult result = find_minimum_depth(box, SphereWide{F32x4::splat(0.5f)}, unrotated_at(centre),
                                                   Vec3x4::splat(centre.normalized()), c);
  expect_refined(result, 0, 0.2f, Eigen::Vector3f::UnitY(), 1e-5f);
  EXPECT_NEAR(result.witness_on_a.lane(0).y(), 0.5f, 1e-5f);
}

TEST(Tootbird, LanesAreRefinedIndependently) {
  pair_test_runner::RandomPoses random(11);
  EllipsoidWide a;
  CuboidWide b;
  RelativePose<QuatX4> together;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    a.semi_axes.set_lane(lane, {random.uniform(0.3f, 1.5f), random.uniform(0.3f, 1.5f), random.uniform(0.3f, 1.5f)});
    b.half_extents.set_lane(lane, {random.uniform(0.3f, 1.5f), random.uniform(0.3f, 1.5f), random.uniform(0.3f, 1.5f)});
    together.offset.set_lane(lane, random.vector(1.5f));
    together.rotation.set_lane(lane, random.orientation());
  }
  TootbirdConfig c = config(1e-5f, 25, -10.0f);
  c.done_lanes = M32x4();
  const TootbirdResult all = find_minimum_depth(a, b, together, normalize(together.offset), c);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    EllipsoidWide a1;
    CuboidWide b1;
    RelativePose<QuatX4> alone;
    a1.semi_axes.set_lane(0, a.semi_axes.lane(lane));
    b1.half_extents.set_lane(0, b.half_extents.lane(lane));
    alone.offset.set_lane(0, together.offset.lane(lane));
    alone.rotation.set_lane(0, together.rotation.lane(lane));
    const TootbirdResult one = find_minimum_depth(a1, b1, alone, normalize(alone.offset), config(1e-5f, 25, -10.0f));
    EXPECT_TRUE(pair_test_runner::same_bits(all.depth[lane], one.depth[0])) << lane;
    EXPECT_TRUE(pair_test_runner::same_bits(all.normal.lane(lane), one.normal.lane(0))) << lane;
    EXPECT_TRUE(pair_test_runner::same_bits(all.witness_on_a.lane(lane), one.witness_on_a.lane(0))) << lane;
  }
}

TEST(Tootbird, ALaneCaughtInACycleStopsWithTheResultOfItsLastIteration) {
  // Overlapping ellipsoids, some of whose searches cycle until the iteration limit. A stall
  // check that never fires keeps a search from watching for cycles: it runs out its
  // iterations, and the watched search must give its bits with fewer queries.
  pair_test_runner::RandomPoses random(5);
  int watched_queries = 0;
  int full_queries = 0;
  for (int round = 0; round < 64; ++round) {
    Counting<EllipsoidWide> a{{}, &watched_queries};
    Counting<EllipsoidWide> b{{}, &watched_queries};
    RelativePose<Mat3x4> pose;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      a.shape.semi_axes.set_lane(lane, {random.uniform(0.2f, 1.0f), random.uniform(0.2f, 1.0f),
                                            random.uniform(0.2f, 1.0f)});
      b.shape.semi_axes.set_lane(lane, {random.uniform(0.2f, 1.0f), random.uniform(0.2f, 1.0f),
                                            random.uniform(0.2f, 1.0f)});
      pose.offset.set_lane(lane, random.vector(0.8f));
      const Eigen::Matrix3f r = random.orientation().toRotationMatrix();
      pose.rotation.col0.set_lane(lane, r.col(0));
      pose.rotation.col1.set_lane(lane, r.col(1));
      pose.rotation.col2.set_lane(lane, r.col(2));
    }
    TootbirdConfig watched = config(1e-5f, 25, -10.0f);
    watched.done_lanes = M32x4();
    TootbirdConfig full = watched;
    full.stall_check = StallCheck{F32x4::splat(INFINITY), 1};
    const Vec3x4 initial = normalize(pose.offset);
    const TootbirdResult w = find_minimum_depth(a, b, pose, initial, watched);
    a.queries = b.queries = &full_queries;
    const TootbirdResult f = find_minimum_depth(a, b, pose, initial, full);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      SCOPED_TRACE(testing::Message() << "round " << round << " lane " << lane);
      EXPECT_TRUE(pair_test_runner::same_bits(w.depth[lane], f.depth[lane]));
      EXPECT_TRUE(pair_test_runner::same_bits(w.normal.lane(lane), f.normal.lane(lane)));
      EXPECT_TRUE(pair_test_runner::same_bits(w.witness_on_a.lane(lane), f.witness_on_a.lane(lane)));
    }
  }
  EXPECT_LT(watched_queries, full_queries);
  std::printf("support queries: %d watched, %d run out\n", watched_queries, full_queries);
}

}  // namespace refiner_test
