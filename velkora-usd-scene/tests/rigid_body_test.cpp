// The rigid-body, mass, articulation, filtered-pairs and collision readers on the text
// fixture and on its binary twin.

#include <gtest/gtest.h>

#include <limits>

#include "scene_fixture.hpp"
#include "velkora_usd_scene/schemas/rigid_body.hpp"

namespace velkora_usd_scene {
namespace {

using testing::fixture;
using Attrs = std::vector<UsdUnsupportedAuthoredAttr>;

class BodyReading : public ::testing::TestWithParam<const char*> {
 protected:
  UsdStage stage = UsdStage::open(fixture(GetParam())).value();
  UsdSchemaReadContext context;

  template <class R>
  std::optional<R> read(std::string_view path) {
    SchemaRead<R> record;
    if constexpr (requires { R::read(stage, path, context); })
      record = R::read(stage, path, context);
    else
      record = read_api_schema<R>(stage, path, context);
    EXPECT_TRUE(record) << record.error().message();
    return record ? *record : std::nullopt;
  }
};

TEST_P(BodyReading, ABareBodyHasNothingAndRecordsNothing) {
  EXPECT_EQ(read<UsdPhysicsBody>("/Bare"), UsdPhysicsBody{});
  EXPECT_TRUE(context.unsupported_attrs.empty());
}

TEST_P(BodyReading, AFullBodyCarriesItsRecordsAndReportsWhatItDropsInTableOrder) {
  UsdPhysicsBody expected{
      .kinematic_enabled = true,
      .mass = UsdPhysicsMass{.mass = 2.5},
      .disable_gravity = true,
      .collision = UsdPhysicsCollision{.collision_enabled = true,
                                       .contact_offset = double{0.02f},
                                       .mass = UsdPhysicsMass{.mass = 2.5},
                                       .filtered_pairs = UsdPhysicsFilteredPairs{{"/B", "/A"}}},
      .articulation = UsdPhysicsArticulation{"/Full",
                                             PhysxArticulationApi{true, 32, 4, double{0.005f}, 0.001, false},
                                             UsdPhysicsFilteredPairs{{"/B", "/A"}}},
      .filtered_pairs = UsdPhysicsFilteredPairs{{"/B", "/A"}},
  };
  EXPECT_EQ(read<UsdPhysicsBody>("/Full"), expected);
  EXPECT_EQ(context.unsupported_attrs, (Attrs{
                                           {"/Full", "PhysicsRigidBodyAPI", "physics:startsAsleep"},
                                           {"/Full", "PhysicsRigidBodyAPI", "physics:velocity"},
                                           {"/Full", "PhysicsRigidBodyAPI", "physics:angularVelocity"},
                                           {"/Full", "PhysxRigidBodyAPI", "physxRigidBody:linearDamping"},
                                           {"/Full", "PhysxRigidBodyAPI", "physxRigidBody:cfmScale"},
                                           {"/Full", "LegacyPhysxColliderAttrs", "physxCollider:restOffset"},
                                       }));
}

TEST_P(BodyReading, OnlyTheRigidBodyApiMakesABody) {
  EXPECT_EQ(read<UsdPhysicsBody>("/NoBodyApi"), std::nullopt);
  EXPECT_FALSE(UsdPhysicsBody::exists(stage, "/NoBodyApi").value());
  EXPECT_TRUE(UsdPhysicsBody::exists(stage, "/Bare").value());
  // PhysX attributes without their schema, and a non-boolean kinematic flag, are ignored.
  EXPECT_EQ(read<UsdPhysicsBody>("/IgnoredPhysx"), UsdPhysicsBody{});
  EXPECT_TRUE(context.unsupported_attrs.empty());
}

TEST_P(BodyReading, AFailingCollisionReadFailsTheBody) {
  auto body = UsdPhysicsBody::read(stage, "/BadCollision", context);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().message(), "invalid PhysicsMeshCollisionAPI physics:approximation token \"ConvexHull\" on /BadCollision");
}

TEST_P(BodyReading, UnspecifiedMassValuesAreAbsent) {
  EXPECT_EQ(read<UsdPhysicsMass>("/Masses"), (UsdPhysicsMass{.density = 1000}));
  EXPECT_EQ(read<UsdPhysicsMass>("/Masses2"), (UsdPhysicsMass{.center_of_mass = std::array<double, 3>{0, double{0.1f}, 0},
                                                              .diagonal_inertia = std::array<double, 3>{0, 0, 1},
                                                              .principal_axes = std::array<double, 4>{1, 0, 0, 0}}));
  EXPECT_EQ(read<UsdPhysicsMass>("/OneInfinite"), UsdPhysicsMass{});
  EXPECT_EQ(read<UsdPhysicsMass>("/EmptyMass"), UsdPhysicsMass{});
  EXPECT_EQ(read<UsdPhysicsMass>("/Bare"), std::nullopt);
}

TEST_P(BodyReading, ArticulationRootsCarryTheirPhysxSettingsWhenApplied) {
  EXPECT_EQ(read<UsdPhysicsArticulation>("/RootOnly"), (UsdPhysicsArticulation{"/RootOnly", std::nullopt, std::nullopt}));
  EXPECT_EQ(read<UsdPhysicsArticulation>("/RootWithEmptyPhysx"),
            (UsdPhysicsArticulation{"/RootWithEmptyPhysx", PhysxArticulationApi{}, std::nullopt}));
  EXPECT_EQ(read<UsdPhysicsArticulation>("/Bare"), std::nullopt);
  auto huge = UsdPhysicsArticulation::read(stage, "/HugeCount", context);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message(),
            "integer attribute /HugeCount.physxArticulation:solverPositionIterationCount is out of i64 range: "
            "9223372036854775808");
  EXPECT_EQ(read<UsdPhysicsFilteredPairs>("/PairsWithoutApi"), std::nullopt);
  EXPECT_TRUE(context.unsupported_attrs.empty());
}

TEST_P(BodyReading, CollisionRecordsFollowTheirApis) {
  EXPECT_EQ(read<UsdPhysicsCollision>("/MeshCollider"),
            (UsdPhysicsCollision{.approximation = MeshCollisionApproximation::Sdf}));
  EXPECT_EQ(read<UsdPhysicsCollision>("/DisabledCollider"),
            (UsdPhysicsCollision{.collision_enabled = false, .approximation = MeshCollisionApproximation::None}));
  EXPECT_EQ(read<UsdPhysicsCollision>("/Bare"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothForms, BodyReading, ::testing::Values("bodies.usda", "bodies.usdc"));

}  // namespace
}  // namespace velkora_usd_scene
