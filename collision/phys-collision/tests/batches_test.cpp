// Push, execute and clear over whole detection passes.

#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "recording_plugin.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using phys_collision::collision_tasks::batches::BatchKind;
using phys_collision::collision_tasks::batches::Batches;
using namespace narrow_phase_fixtures;

// Drives whole detection passes: pairs are pushed into per-kind batches, execute reports them
// through a recording callback and then runs the plug-ins, and clear readies the same Batches for
// the next pass. The tests pin the report order, what survives execute and clear, and how a pair
// pushed in either order is stored. Pair ids serve as tags, so a list of ids is enough to show the
// order of work.
constexpr std::uint64_t HEIGHT_FIELD_PLUGIN = 0xa92af226;

/// A plug-in whose solve reports one marker pair, to see when it runs.
class MarkerPlugin : public RecordingPlugin {
public:
  using RecordingPlugin::RecordingPlugin;
  void solve_collision(const phys_collision::shapes::container::ShapeContainer* container,
                       phys_collision::collision_tasks::reduction::BatchesReductionContext& reduction,
                       phys_collision::traits::CollisionCallBack& callback) override {
    RecordingPlugin::solve_collision(container, reduction, callback);
    // The callback receives a reference to this local, so it must outlive the call below.
    const phys_collision::concave_manifold::ConcaveManifold marker;
    callback.on_pair_complete(999, std::cref(marker));
  }
};

const Shape SPHERE = Sphere{1.0f};
const Shape PLANE = InfinitePlane{};
const Shape CAPSULE = Capsule{1.0f, 0.5f};
const Shape CUBE = Cuboid{Eigen::Vector3f(1, 1, 1)};
const Shape ROUND = Ellipsoid{Eigen::Vector3f(1, 1, 1)};

/// Pushes touching pairs of six batches in the reverse of batch order.
void push_touching_pairs(Batches& batches) {
  const Pose origin{};
  // Half a unit up leaves each pair overlapping, which the zero margins need for a report: two
  // unit spheres 0.5 apart are 1.5 deep.
  const Pose above{Eigen::Vector3f(0, 0.5f, 0), Eigen::Quaternionf::Identity()};
  push(batches, 1, ROUND, above, PLANE, origin, 0.0f);     // Ellipsoid–InfinitePlane
  push(batches, 2, PLANE, origin, CAPSULE, above, 0.0f);   // Capsule–InfinitePlane
  push(batches, 3, SPHERE, above, PLANE, origin, 0.0f);    // Sphere–InfinitePlane
  push(batches, 4, CAPSULE, origin, SPHERE, above, 0.0f);  // Sphere–Capsule
  push(batches, 5, CUBE, origin, SPHERE, above, 0.0f);     // Sphere–Cuboid
  push(batches, 6, SPHERE, origin, SPHERE, above, 0.0f);   // Sphere–Sphere
  // Pushed last but of the same kind as id 3, so it shows that a batch keeps its push order.
  push(batches, 7, SPHERE, above, PLANE, origin, 0.0f);    // Sphere–InfinitePlane
}

TEST(Batches, ExecuteReportsBatchByBatchThenRunsThePlugins) {
  Batches batches;
  // Shared with the plug-in, whose ownership moves into batches, so the test can still read the
  // counts.
  auto log = std::make_shared<RecordingPlugin::Log>();
  batches.plugins.emplace(HEIGHT_FIELD_PLUGIN, std::make_unique<MarkerPlugin>(log));
  push_touching_pairs(batches);
  RecordingCallback callback;
  batches.execute(nullptr, callback);
  // Ids 3 and 7 share a batch and come out together; 999 comes last because plug-ins solve after
  // the batches.
  EXPECT_EQ(callback.pair_ids(), (std::vector<std::uint64_t>{6, 5, 4, 3, 7, 2, 1, 999}));
  EXPECT_EQ(log->solves, 1);
}

TEST(Batches, ExecuteWithNothingPushedReportsNothing) {
  Batches batches;
  RecordingCallback callback;
  batches.execute(nullptr, callback);
  EXPECT_TRUE(callback.reports.empty());
}

TEST(Batches, ItemsStayUntilClearWhichForgetsEverythingButStorage) {
  Batches batches;
  auto log = std::make_shared<RecordingPlugin::Log>();
  batches.plugins.emplace(HEIGHT_FIELD_PLUGIN, std::make_unique<RecordingPlugin>(log));
  push_touching_pairs(batches);
  const auto& spheres = batches.shape_batches.batch<BatchKind::SphereInfinitePlane>();
  // Copied rather than referenced, since clear empties the vector that holds it. The upper 32 bits
  // are the generation (1) and the lower 32 the slot (2).
  const auto old_handle = spheres[0].handle;
  EXPECT_EQ(old_handle, 0x1'00000002u);  // the third pair pushed

  RecordingCallback callback;
  batches.execute(nullptr, callback);
  EXPECT_EQ(batches.shape_batches.total_len(), 7u);  // execute keeps the items

  const std::size_t capacity = spheres.capacity();
  batches.clear();
  EXPECT_EQ(batches.shape_batches.total_len(), 0u);
  EXPECT_EQ(spheres.capacity(), capacity);
  EXPECT_EQ(batches.reduction.slot_count(), 0u);
  EXPECT_EQ(log->clears, 1);
  // The handle from before clear must fault, not reach whatever pair takes slot 2 later.
  EXPECT_EQ(fault_message([&] { batches.reduction.slot(old_handle); }), "invalid pair handle");

  // The next pass starts again at slot 0, one generation later.
  push(batches, 8, SPHERE, {}, SPHERE, {}, 0.0f);
  EXPECT_EQ(batches.shape_batches.batch<BatchKind::SphereSphere>()[0].handle, 0x2'00000000u);
  // The callback accumulates across passes; without this the seven earlier ids would precede 8.
  callback.reports.clear();
  batches.execute(nullptr, callback);
  EXPECT_EQ(callback.pair_ids(), (std::vector<std::uint64_t>{8}));
}

TEST(Batches, ReversedPushesOfOneKindPairShareTheirBatch) {
  Batches batches;
  const Pose origin{};
  // Quaternion arguments run w, x, y, z, so this is a half turn about x.
  const Pose elsewhere{Eigen::Vector3f(1, 2, 3), Eigen::Quaternionf(0, 1, 0, 0)};
  push(batches, 1, CAPSULE, origin, CUBE, elsewhere, 0.1f);
  push(batches, 2, CUBE, elsewhere, CAPSULE, origin, 0.1f);
  const auto& batch = batches.shape_batches.batch<BatchKind::CapsuleCuboid>();
  // Stops the test here on a wrong size, before the indexing below could run past the end.
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_FALSE(batch[0].flipped);
  // The cuboid came first in the second push, so the item is stored as capsule then cuboid and
  // only this flag remembers the caller's order.
  EXPECT_TRUE(batch[1].flipped);
  EXPECT_EQ(batch[0].shape_a.half_height, batch[1].shape_a.half_height);
  EXPECT_EQ(batch[0].shape_b.half_extents, batch[1].shape_b.half_extents);
  EXPECT_EQ(batch[0].orientation_b.coeffs(), batch[1].orientation_b.coeffs());
  // Both items hold cuboid minus capsule, (1, 2, 3), whichever shape was pushed first.
  EXPECT_EQ(batch[0].offset_b, batch[1].offset_b);
}

}  // namespace
