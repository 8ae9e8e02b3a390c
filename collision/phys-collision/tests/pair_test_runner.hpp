#pragma once

// Runs one pair kind's four-lane contact test directly on batch items, as its task
// packs them, and compares lanes: a lane of a four-pair call must equal the same pair
// tested alone.

#include <cstddef>
#include <cstring>
#include <random>
#include <span>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/traits/pair_test_context.hpp"
#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"
#include "phys_collision/convex_contact_manifold/convex_contact_manifold.hpp"
#include "phys_collision/shapes/container.hpp"
#include "wide_lanes.hpp"

namespace pair_test_runner {

using phys_collision::convex_contact_manifold::Convex4ContactManifoldWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;

/// Tests items[0 … n − 1] (n ≤ 4) in one call of the test of `Record`'s two layouts,
/// on a manifold whose masks start cleared (as the tasks that clear them see it).
template <class Record, class Item>
Convex4ContactManifoldWide run(std::span<const Item> items,
                               const phys_collision::shapes::container::ShapeContainer* container = nullptr) {
  using namespace phys_collision::collision_tasks;
  Record record;
  pairs::write_wide(record, items.begin(), items.size());
  static const phys_collision::wide::QuatX4 identity{};
  const phys_collision::wide::QuatX4* orientation_a = &identity;
  if constexpr (requires { record.orientation_a; }) orientation_a = &record.orientation_a;
  traits::PairTestContext context{record.margin,   items.size(),    container, record.offset_b,
                                  *orientation_a, record.orientation_b};
  if constexpr (requires { record.hull_answers; }) context.hull_answers = record.hull_answers;
  Convex4ContactManifoldWide manifold;
  traits::PairWideTest<decltype(record.shape_a), decltype(record.shape_b)>::test(record.shape_a, record.shape_b,
                                                                                 context, manifold);
  return manifold;
}

/// Lane `lane` of a call as the task reads it: existing slots 0 … slots − 1.
template <class Item>
ConvexContactManifold lane(const Convex4ContactManifoldWide& wide, const Item& item, std::size_t lane_index,
                           std::size_t slots) {
  return wide_lanes::lane_manifold(wide, lane_index, slots, item.offset_b);
}

/// The single pair `item` tested alone, read back.
template <class Record, class Item>
ConvexContactManifold run_one(const Item& item, std::size_t slots,
                              const phys_collision::shapes::container::ShapeContainer* container = nullptr) {
  return lane(run<Record>(std::span<const Item>(&item, 1), container), item, 0, slots);
}

inline bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool same_bits(const Eigen::Vector3f& a, const Eigen::Vector3f& b) {
  return same_bits(a.x(), b.x()) && same_bits(a.y(), b.y()) && same_bits(a.z(), b.z());
}

/// Every lane of a call of four items equals that item tested alone, bit for bit
/// (contacts, and the normal where there is a contact).
template <class Record, class Item>
void expect_lanes_match_single_calls(std::span<const Item> items, std::size_t slots,
                                     const phys_collision::shapes::container::ShapeContainer* container = nullptr) {
  const Convex4ContactManifoldWide together = run<Record>(items, container);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ConvexContactManifold expected = run_one<Record>(items[i], slots, container);
    const ConvexContactManifold actual = lane(together, items[i], i, slots);
    ASSERT_EQ(actual.count, expected.count) << "lane " << i;
    if (actual.count > 0) {
      EXPECT_TRUE(same_bits(actual.normal, expected.normal)) << "lane " << i;
    }
    for (std::size_t k = 0; k < actual.count; ++k) {
      EXPECT_TRUE(same_bits(actual.contacts[k].offset, expected.contacts[k].offset)) << "lane " << i << " slot " << k;
      EXPECT_TRUE(same_bits(actual.contacts[k].depth, expected.contacts[k].depth)) << "lane " << i << " slot " << k;
      EXPECT_EQ(actual.contacts[k].feature_id, expected.contacts[k].feature_id) << "lane " << i << " slot " << k;
    }
  }
}

/// Poses of A and B of an item, A at the origin.
template <class Item>
narrow_phase_fixtures::Pose pose_a(const Item& item) {
  return {Eigen::Vector3f::Zero(), item.orientation_a};
}
template <class Item>
narrow_phase_fixtures::Pose pose_b(const Item& item) {
  return {item.offset_b, item.orientation_b};
}

/// Reproducible random poses and sizes.
class RandomPoses {
public:
  explicit RandomPoses(unsigned seed) : engine_(seed) {}

  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }

  Eigen::Vector3f vector(float half_range) {
    return {uniform(-half_range, half_range), uniform(-half_range, half_range), uniform(-half_range, half_range)};
  }

  /// Uniform on the unit sphere of quaternions (four normal deviates, normalised).
  Eigen::Quaternionf orientation() {
    std::normal_distribution<float> normal;
    Eigen::Vector4f v(normal(engine_), normal(engine_), normal(engine_), normal(engine_));
    v.normalize();
    return Eigen::Quaternionf(v.w(), v.x(), v.y(), v.z());
  }

private:
  std::mt19937 engine_;
};

}  // namespace pair_test_runner
