// Finite colliders' world boxes formed four at a time equal the scalar form bit for bit.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_broadphase/interface/world_box_lanes.hpp"

namespace {

using tarvensim_broadphase::interface::Aabb3;
using tarvensim_broadphase::interface::ColliderWorldBound;
using tarvensim_broadphase::interface::local_pose;
using tarvensim_broadphase::interface::place_box;
using tarvensim_broadphase::interface::Pose;
using tarvensim_broadphase::interface::WorldBoxLanes;
using tarvensim_core::model::collider::Collider;

struct Placement {
  Pose owner;
  /// The owner's transform, as the lanes read the owner's translation from it.
  velkora_math::spatial::transform::PluckerTransform owner_transform;
  Collider collider;
  Aabb3 box;
};

void push(WorldBoxLanes& lanes, const Placement& p, ColliderWorldBound& out) {
  lanes.push(p.owner.rotation, p.owner_transform, p.collider, p.box, out);
}

/// Equal bits, or NaN on both sides (a NaN's payload follows operand order, which the
/// compiler may swap in either form).
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

void expect_same_bound(const ColliderWorldBound& got, const ColliderWorldBound& want, std::size_t index) {
  EXPECT_EQ(got.kind, want.kind) << index;
  EXPECT_EQ(got.usable, want.usable) << index;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(same(got.aabb.min[i], want.aabb.min[i]) && same(got.aabb.max[i], want.aabb.max[i]))
        << "placement " << index << " axis " << i << ": " << got.aabb.min.transpose() << " / "
        << got.aabb.max.transpose() << " against " << want.aabb.min.transpose() << " / " << want.aabb.max.transpose();
  }
  EXPECT_EQ(got.pose.rotation.coeffs(), Pose{}.rotation.coeffs()) << index;
  EXPECT_EQ(got.pose.translation, Pose{}.translation) << index;
}

std::vector<Placement> placements() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  const auto quaternion = [&](bool unit) {
    Eigen::Quaternionf q(u(rng), u(rng), u(rng), u(rng));
    if (unit) q.normalize();
    return q;
  };
  const auto vector = [&] { return Eigen::Vector3f(u(rng), u(rng), u(rng)); };
  std::vector<Placement> out;
  const auto add = [&](const Eigen::Quaternionf& owner_q, const Eigen::Vector3f& owner_t,
                       const Eigen::Quaternionf& local_q, const Eigen::Vector3f& local_t, const Aabb3& box) {
    Placement p{Pose{owner_q, owner_t}, {}, Collider{}, box};
    p.owner_transform.translation = owner_t;
    p.collider.rotation = local_q;
    p.collider.translation = local_t;
    out.push_back(p);
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Eigen::Quaternionf identity = Eigen::Quaternionf::Identity();
  // Signed zeros everywhere, a half turn, a box degenerate to a point.
  const Aabb3 unit{-Eigen::Vector3f::Ones(), Eigen::Vector3f::Ones()};
  const Eigen::Vector3f zeros(-0.0f, 0.0f, -0.0f);
  add(identity, zeros, Eigen::Quaternionf(0.0f, -0.0f, 1.0f, -0.0f), -zeros, Aabb3{zeros, -zeros});
  // A body that blew up: a box with an infinite or NaN coordinate is not usable.
  add(identity, Eigen::Vector3f(inf, 0.0f, 0.0f), identity, vector(), unit);
  add(Eigen::Quaternionf(nan, 0.0f, 0.0f, 0.0f), vector(), identity, vector(), unit);
  add(identity, Eigen::Vector3f(3e38f, -3e38f, 0.0f), identity, Eigen::Vector3f(3e38f, -3e38f, 0.0f), unit);
  for (int i = 0; i < 3000; ++i) {
    const Eigen::Vector3f a = vector(), b = vector();
    // Mostly ordered boxes, some with min above max (not rejected by the bounds).
    const Aabb3 box = i % 5 == 0 ? Aabb3{a, b} : Aabb3{a.cwiseMin(b), a.cwiseMax(b)};
    add(quaternion(i % 3 != 0), vector(), quaternion(i % 4 != 0), vector(), box);
  }
  return out;
}

TEST(WorldBoxLanes, BoundsEqualTheScalarPlacementBitForBit) {
  const std::vector<Placement> all = placements();
  std::vector<ColliderWorldBound> want;
  for (const Placement& p : all) {
    want.push_back(ColliderWorldBound::finite(place_box(p.owner * local_pose(p.collider), p.box)));
  }
  // Runs of every length from 1 to 9 between flushes: full packets, every partial
  // one, and several packets before a flush.
  for (std::size_t run = 1; run <= 9; ++run) {
    std::vector<ColliderWorldBound> got(all.size(), ColliderWorldBound::infinite(Pose{}));
    WorldBoxLanes lanes;
    for (std::size_t i = 0; i < all.size(); ++i) {
      push(lanes, all[i], got[i]);
      if ((i + 1) % run == 0) lanes.flush();
    }
    lanes.flush();
    for (std::size_t i = 0; i < all.size(); ++i) expect_same_bound(got[i], want[i], i);
  }
  EXPECT_FALSE(want[1].usable);
  EXPECT_FALSE(want[2].usable);
  EXPECT_FALSE(want[3].usable);
}

TEST(WorldBoxLanes, AFlushWritesOnlyTheQueuedBounds) {
  const std::vector<Placement> all = placements();
  std::array<ColliderWorldBound, 4> got{};
  got.fill(ColliderWorldBound::infinite(Pose{}));
  WorldBoxLanes lanes;
  lanes.flush();  // nothing queued
  push(lanes, all[5], got[0]);
  push(lanes, all[6], got[1]);
  lanes.flush();
  lanes.flush();  // emptied by the first
  EXPECT_FALSE(got[0].is_infinite());
  EXPECT_FALSE(got[1].is_infinite());
  EXPECT_TRUE(got[2].is_infinite());
  EXPECT_TRUE(got[3].is_infinite());
}

}  // namespace
