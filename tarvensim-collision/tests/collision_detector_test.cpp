// The pooled collision detector comes with the height-field plug-in: a shape on
// terrain is split into triangle pairs and reported as one concave manifold.

#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/height_field/shape.hpp"
#include "phys_collision/traits/collision_call_back.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarvensim_collision/low/detect/collision_detector.hpp"

namespace {

namespace cs = phys_collision::shapes::shape;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using phys_collision::height_field::shape::HeightField;
using tarvensim_collision::low::detect::CollisionDetector;

// Collects what the detector hands back, one entry per completed pair in three parallel vectors,
// so index i of each describes the same callback.
class Reports : public phys_collision::traits::CollisionCallBack {
public:
  void on_pair_complete(std::uint64_t pair_id, const phys_collision::traits::ManifoldRef& manifold) override {
    pairs.push_back(pair_id);
    // ManifoldRef is a variant: index 1 is the concave manifold and index 0 the other kind. The
    // index is tested before std::get because asking for the alternative not held throws.
    concave.push_back(manifold.index() == 1);
    counts.push_back(manifold.index() == 1 ? std::get<1>(manifold).get().count : std::get<0>(manifold).get().count);
  }
  std::vector<std::uint64_t> pairs;
  std::vector<bool> concave;
  std::vector<std::uint64_t> counts;
};

TEST(CollisionDetector, SplitsTerrainPairsThroughItsHeightFieldPlugin) {
  phys_collision::shapes::container::ShapeContainer container;
  const auto id = container.set_mut<HeightField>().insert(
      *HeightField::new_basic(3, 3, std::vector<float>(9, 0.0f), 1.0f, 1.0f));
  const cs::Shape terrain = cs::HeightField{HeightField::SET_KEY, id};
  const cs::Shape ball = cs::Sphere{0.5f};
  // The ball's centre sits 0.49 above the flat zero-height terrain, and its radius is 0.5, so the
  // two overlap by 0.01 and at least one contact is due.
  const Vector3f offset(-0.25f, -0.49f, -0.25f);  // terrain minus ball
  const Quaternionf identity = Quaternionf::Identity();

  CollisionDetector detector;
  for (int pass = 0; pass < 2; ++pass) {  // a reset keeps the plug-in
    // Fresh for each pass, so the single expected entry cannot be left over from the pass before.
    Reports reports;
    detector.reset();
    detector.batches.push(3, {ball, terrain, offset, identity, identity}, &container, 0.0f);
    detector.batches.execute(&container, reports);
    EXPECT_EQ(reports.pairs, std::vector<std::uint64_t>{3});
    EXPECT_EQ(reports.concave, std::vector<bool>{true});
    ASSERT_EQ(reports.counts.size(), 1u);
    EXPECT_GE(reports.counts[0], 1u);
  }

  // Batches built on their own have no height-field plug-in. The same pair already faults at push,
  // before any execute.
  phys_collision::collision_tasks::batches::Batches bare;
  EXPECT_EQ(fault_message([&] { bare.push(3, {ball, terrain, offset, identity, identity}, &container, 0.0f); }),
            "plugin not found");
}

}  // namespace
