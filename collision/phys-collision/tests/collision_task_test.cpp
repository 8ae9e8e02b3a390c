// The shared task algorithm, driven through probe tests whose results are fixed
// by their lanes: chunking, lane order, flips, the slots a task reads, its mask
// policy and a screened test's packets.

#include <cstdint>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/traits/collision_task.hpp"

namespace probe {

/// Cuboid lanes seen by the probe test only.
struct CuboidProbeWide {
  phys_collision::wide::Vec3x4 half_extents;
};

inline void write_lane(CuboidProbeWide& lanes, std::size_t k, const phys_collision::shapes::shape::Cuboid& c) {
  lanes.half_extents.set_lane(k, c.half_extents);
}

/// Cuboid lanes of a probe test with a screen.
struct ScreenedProbeWide {
  phys_collision::wide::Vec3x4 half_extents;
};

inline void write_lane(ScreenedProbeWide& lanes, std::size_t k, const phys_collision::shapes::shape::Cuboid& c) {
  lanes.half_extents.set_lane(k, c.half_extents);
}

/// Lanes of a layout that has no test.
struct UntestedWide {};

inline void write_lane(UntestedWide&, std::size_t, const phys_collision::shapes::shape::Cuboid&) {}

/// What the probe saw, call by call.
inline std::vector<std::size_t> pair_counts;
/// The screened probe's lanes as tested, by their capsule's half height.
inline std::vector<float> tested;

}  // namespace probe

namespace phys_collision::collision_tasks::traits {

/// Per lane: normal (0, 1, 0); slot 0 at (capsule radius, 0, 0) with depth = the
/// capsule's half height and feature id 10 + lane; slots 1 and 2 at (0, 0, 1) with
/// depth 0.5 and feature ids 20 and 30. Exists masks are written only in lanes whose
/// cuboid half extent x is above 1, as a test that may skip masks would.
template <>
struct PairWideTest<shapes::CapsuleWide, probe::CuboidProbeWide> {
  static void test(const shapes::CapsuleWide& a, const probe::CuboidProbeWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
    probe::pair_counts.push_back(context.pair_count);
    manifold.normal = wide::Vec3x4::splat(Eigen::Vector3f::UnitY());
    manifold.offsets[0] = wide::Vec3x4{a.radius, wide::F32x4(), wide::F32x4()};
    manifold.depths[0] = a.half_height;
    manifold.feature_ids[0] = {10, 11, 12, 13};
    for (std::size_t slot = 1; slot < 3; ++slot) {
      manifold.offsets[slot] = wide::Vec3x4::splat(Eigen::Vector3f::UnitZ());
      manifold.depths[slot] = wide::F32x4::splat(0.5f);
      manifold.feature_ids[slot] = {20 * static_cast<std::uint32_t>(slot), 0, 0, 0};
    }
    const wide::M32x4 writes = b.half_extents.x > wide::F32x4::splat(1.0f);
    for (std::size_t slot = 0; slot < 3; ++slot) {
      manifold.contact_exists[slot] = (writes & wide::M32x4::all_true()) | (~writes & manifold.contact_exists[slot]);
    }
  }
};

/// Parts the lanes whose cuboid half extent x is below 1; a tested lane has slot 0 with
/// depth = the capsule's half height.
template <>
struct PairWideTest<shapes::CapsuleWide, probe::ScreenedProbeWide> {
  static wide::M32x4 parted_at_start(const shapes::CapsuleWide&, const probe::ScreenedProbeWide& b,
                                     const PairTestContext& context) {
    return common::lanes_below(context.pair_count) & (b.half_extents.x < wide::F32x4::splat(1.0f));
  }
  static void test(const shapes::CapsuleWide& a, const probe::ScreenedProbeWide&, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
    probe::pair_counts.push_back(context.pair_count);
    for (std::size_t lane = 0; lane < context.pair_count; ++lane) probe::tested.push_back(a.half_height[lane]);
    manifold.normal = wide::Vec3x4::splat(Eigen::Vector3f::UnitY());
    manifold.offsets[0] = wide::Vec3x4{};
    manifold.depths[0] = a.half_height;
    manifold.feature_ids[0] = {0, 0, 0, 0};
    manifold.contact_exists[0] = common::lanes_below(context.pair_count);
  }
};

}  // namespace phys_collision::collision_tasks::traits

namespace {

using namespace phys_collision::collision_tasks;
using namespace phys_collision::shapes::shape;
using batches::BatchKind;
using namespace narrow_phase_fixtures;

using ProbeTask = traits::CollisionTask<
    traits::TaskTraits<BatchKind::CapsuleCuboid, pairs::StandardPairWide<phys_collision::shapes::CapsuleWide,
                                                                         probe::CuboidProbeWide>,
                       2, traits::Masks::ClearedBeforeTest>>;

using ScreenedTask = traits::CollisionTask<traits::TaskTraits<
    BatchKind::CapsuleCuboid, pairs::StandardPairWide<phys_collision::shapes::CapsuleWide, probe::ScreenedProbeWide>,
    1>>;

class CollisionTaskTest : public testing::Test {
protected:
  void SetUp() override {
    probe::pair_counts.clear();
    probe::tested.clear();
  }

  /// Pushes a capsule (half height `depth`, radius `x`) at the origin and a cuboid
  /// at `cuboid_at`, as (capsule, cuboid) or, when `reversed`, (cuboid, capsule).
  void push_pair(std::uint64_t id, float depth, float x, float half_extent_x,
                 Eigen::Vector3f cuboid_at = Eigen::Vector3f(0, 2, 0), bool reversed = false) {
    const Shape capsule = Capsule{depth, x};
    const Shape cuboid = Cuboid{Eigen::Vector3f(half_extent_x, 1, 1)};
    const Pose capsule_pose{};
    const Pose cuboid_pose{cuboid_at, Eigen::Quaternionf::Identity()};
    if (reversed) {
      push(batches, id, cuboid, cuboid_pose, capsule, capsule_pose, 0.1f);
    } else {
      push(batches, id, capsule, capsule_pose, cuboid, cuboid_pose, 0.1f);
    }
  }

  /// Pushes one piece of a Concave slot made for `id` that expects two pieces: a capsule
  /// (half height `depth`, radius 1) against a cuboid of half extent x `half_extent_x`.
  PairHandle push_concave_piece(std::uint64_t id, float depth, float half_extent_x) {
    const PairHandle split = batches.reduction.create_reduction_pair(id);
    batches.reduction.set_to_concave_reduction(split);
    batches.reduction.concave_entry(split).expected_children = 2;
    batches::PairItem<Capsule, Cuboid> piece;
    piece.shape_a = Capsule{depth, 1.0f};
    piece.shape_b = Cuboid{Eigen::Vector3f(half_extent_x, 1, 1)};
    piece.handle = split;
    batches.shape_batches.batch<BatchKind::CapsuleCuboid>().push_back(piece);
    return split;
  }

  void run() {
    ProbeTask::execute_batch(batches.shape_batches.batch<BatchKind::CapsuleCuboid>(), batches.reduction, callback,
                             nullptr);
  }

  batches::Batches batches;
  RecordingCallback callback;
};

TEST_F(CollisionTaskTest, FiveItemsMakeTwoTestCallsAndFiveReportsInItemOrder) {
  for (std::uint64_t id = 0; id < 5; ++id) push_pair(100 + id, 0.1f * static_cast<float>(id + 1), 1.0f, 2.0f);
  run();
  EXPECT_EQ(probe::pair_counts, (std::vector<std::size_t>{4, 1}));
  EXPECT_EQ(callback.pair_ids(), (std::vector<std::uint64_t>{100, 101, 102, 103, 104}));
  for (std::uint64_t id = 0; id < 5; ++id) {
    // Lane k of each chunk reports item k's own values.
    EXPECT_EQ(callback.reports[id].convex().contacts[0].depth, 0.1f * static_cast<float>(id + 1));
    EXPECT_EQ(callback.reports[id].convex().contacts[0].feature_id, 10 + id % 4);
  }
}

TEST_F(CollisionTaskTest, OnlyTheSlotsTheTaskReadsAreReported) {
  push_pair(1, 0.3f, 0.2f, 2.0f);
  run();
  ASSERT_EQ(callback.reports.size(), 1u);
  const auto& manifold = callback.reports[0].convex();
  ASSERT_EQ(manifold.count, 2u);  // slot 2 exists too but is not read
  EXPECT_EQ(manifold.contacts[0].feature_id, 10u);
  EXPECT_EQ(manifold.contacts[1].feature_id, 20u);
  EXPECT_EQ(manifold.normal, Eigen::Vector3f::UnitY());
  EXPECT_EQ(manifold.offset_b, Eigen::Vector3f(0, 2, 0));
}

TEST_F(CollisionTaskTest, AFlippedPairIsReportedInTheCallersOrder) {
  // Pushed as (cuboid, capsule): the item holds (capsule, cuboid) with offset of B
  // o = cuboid − capsule. The test's normal n = (0, 1, 0), contact p and depth d come
  // back as −n, p + d·n − o and d, with offset of B −o (capsule − cuboid, as pushed).
  push_pair(1, 0.25f, 0.5f, 2.0f, Eigen::Vector3f(0, -1, 2), true);
  run();
  ASSERT_EQ(callback.reports.size(), 1u);
  const auto& manifold = callback.reports[0].convex();
  const Eigen::Vector3f o(0, -1, 2);
  EXPECT_EQ(manifold.normal, Eigen::Vector3f(0, -1, 0));
  EXPECT_EQ(manifold.offset_b, -o);
  ASSERT_EQ(manifold.count, 2u);
  EXPECT_EQ(manifold.contacts[0].offset, Eigen::Vector3f(0.5f, 0, 0) + 0.25f * Eigen::Vector3f::UnitY() - o);
  EXPECT_EQ(manifold.contacts[0].depth, 0.25f);
  EXPECT_EQ(manifold.contacts[0].feature_id, 10u);
  EXPECT_EQ(manifold.contacts[1].offset, Eigen::Vector3f(0, 0, 1) + 0.5f * Eigen::Vector3f::UnitY() - o);
}

TEST_F(CollisionTaskTest, MasksAreClearedBeforeEveryCall) {
  // The first chunk sets every mask; the second chunk's test writes none (half
  // extent x of 1): its lane has no contact and is handed over with count 0.
  for (std::uint64_t id = 0; id < 4; ++id) push_pair(id, 0.1f, 1.0f, 2.0f);
  const PairHandle split = push_concave_piece(77, 0.1f, 1.0f);
  run();
  EXPECT_EQ(callback.pair_ids(), (std::vector<std::uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(batches.reduction.concave_entry(split).completed_children, 1u);
  EXPECT_TRUE(batches.reduction.concave_entry(split).contacts.empty());
}

TEST_F(CollisionTaskTest, AScreenedTaskTestsTheUnpartedPairsFourToAPacketInItemOrder) {
  // Items 0–9 with capsule half height 0.1·(k + 1); items 1, 2, 5 and 8 parted (half extent x
  // 0.5), item 8 a Concave slot's piece, which is tested all the same.
  for (std::uint64_t k = 0; k < 10; ++k) {
    const bool parted = k == 1 || k == 2 || k == 5 || k == 8;
    if (k == 8) {
      push_concave_piece(k, 0.9f, 0.5f);
    } else {
      push_pair(k, 0.1f * static_cast<float>(k + 1), 1.0f, parted ? 0.5f : 2.0f);
    }
  }
  ScreenedTask::execute_batch(batches.shape_batches.batch<BatchKind::CapsuleCuboid>(), batches.reduction, callback,
                              nullptr);
  EXPECT_EQ(probe::pair_counts, (std::vector<std::size_t>{4, 3}));
  const auto height = [](int k) { return 0.1f * static_cast<float>(k + 1); };
  EXPECT_EQ(probe::tested,
            (std::vector<float>{height(0), height(3), height(4), height(6), height(7), 0.9f, height(9)}));
  EXPECT_EQ(callback.pair_ids(), (std::vector<std::uint64_t>{0, 3, 4, 6, 7, 9}));
  EXPECT_EQ(batches.reduction.concave_entry(batches.shape_batches.batch<BatchKind::CapsuleCuboid>()[8].handle)
                .completed_children,
            1u);
}

TEST_F(CollisionTaskTest, AnEmptyBatchMakesNoCall) {
  run();
  EXPECT_TRUE(probe::pair_counts.empty());
  EXPECT_TRUE(callback.reports.empty());
}

TEST_F(CollisionTaskTest, APairKindWithoutTestFaultsInsteadOfReportingNothing) {
  using Untested = traits::CollisionTask<traits::TaskTraits<
      BatchKind::CapsuleCuboid, pairs::StandardPairWide<phys_collision::shapes::CapsuleWide, probe::UntestedWide>, 2>>;
  Untested::execute_batch({}, batches.reduction, callback, nullptr);  // nothing to test: fine
  push_pair(1, 0.1f, 1.0f, 2.0f);
  EXPECT_EQ(fault_message([&] {
              Untested::execute_batch(batches.shape_batches.batch<BatchKind::CapsuleCuboid>(), batches.reduction,
                                      callback, nullptr);
            }),
            "no pair tester for Capsule-Cuboid pairs");
}

}  // namespace
