// The SDF pair records: the options a batch starts with and the ones the collision
// stage installs, and the layout of a pair's shape sides.

#include <cstdint>

#include <gtest/gtest.h>

#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"

namespace {

using namespace phys_collision::collision_tasks::sdf_pair_tester;
using namespace phys_collision::shapes::shape;

/// Every field but the two the stage sets holds its default.
void expect_fixed_fields(const SdfPairOptions& o) {
  // These compare exactly, without a tolerance, so changing a default in SdfPairOptions means
  // changing the literal here too.
  EXPECT_EQ(o.max_contacts, 4u);
  EXPECT_EQ(o.objective_tolerance, 1e-5f);
  EXPECT_EQ(o.gradient_tolerance, 1e-5f);
  EXPECT_EQ(o.initial_step, 1.0f);
  EXPECT_EQ(o.step_shrink, 0.5f);
  EXPECT_EQ(o.sufficient_decrease, 0.1f);
  EXPECT_EQ(o.min_step, 1e-5f);
  EXPECT_EQ(o.merge_distance, 0.001f);
  EXPECT_EQ(o.plane_tolerance, 0.005f);
  EXPECT_EQ(o.merge_normal_cosine, 0.995f);
  EXPECT_EQ(o.min_alignment_cosine, 0.70710677f);
}

// Checks the options inside a default-constructed Batches, before any stage has written to them.
// The seed and iteration counts are checked here, outside expect_fixed_fields, because the stage
// replaces them.
TEST(SdfPairRecords, AFreshBatchHoldsTheDefaultOptions) {
  const phys_collision::collision_tasks::batches::Batches batches;
  EXPECT_EQ(batches.sdf_settings.initial_points, 40u);
  EXPECT_EQ(batches.sdf_settings.iterations, 10u);
  expect_fixed_fields(batches.sdf_settings);
}

TEST(SdfPairRecords, TheStageOptionsTakeTheModelsSeedAndIterationCounts) {
  // 7 and 3 differ from each other and from the defaults 40 and 10, so swapped arguments or a
  // count left at its default would fail.
  const SdfPairOptions options = sdf_pair_options(7, 3);
  EXPECT_EQ(options.initial_points, 7u);
  EXPECT_EQ(options.iterations, 3u);
  expect_fixed_fields(options);
}

TEST(SdfPairRecords, PairSidesAreTaggedSdfSphereCuboidCapsuleCylinder) {
  // The index is the alternative's position in the variant, so reordering the alternatives, or
  // inserting one before the last, shifts these numbers.
  EXPECT_EQ(SdfPairShape(Sdf{0x0000000200000005}).index(), 0u);
  EXPECT_EQ(SdfPairShape(Sphere{0.5f}).index(), 1u);
  EXPECT_EQ(SdfPairShape(Cuboid{Eigen::Vector3f(1, 2, 3)}).index(), 2u);
  EXPECT_EQ(SdfPairShape(Capsule{0.0f, 0.5f}).index(), 3u);
  EXPECT_EQ(SdfPairShape(Cylinder{1.0f, 0.5f}).index(), 4u);

  SdfPair pair;
  // The id packs two 32-bit halves: 2 in the upper and 5 in the lower.
  pair.shape_a = Sdf{0x0000000200000005};
  pair.shape_b = Capsule{0.25f, 0.5f};
  pair.handle = 0x0000000300000001;
  EXPECT_EQ(std::get<Sdf>(pair.shape_a).shape_id & 0xFFFFFFFF, 5u);  // slot
  EXPECT_EQ(std::get<Sdf>(pair.shape_a).shape_id >> 32, 2u);         // generation
  EXPECT_EQ(std::get<Capsule>(pair.shape_b).half_height, 0.25f);
  // Nothing above assigns flipped, so this reads its initial value.
  EXPECT_FALSE(pair.flipped);
}

}  // namespace
