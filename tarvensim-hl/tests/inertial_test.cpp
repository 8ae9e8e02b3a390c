/*
 * Checks how the mass, first moment and inertia of a link are worked out from its geometries and
 * from authored values. Most tests go through one helper that passes a geometry list and an
 * optional authored inertia, and compare the result with closed-form solids. The results are taken
 * about the link origin, not the centre of mass, so offset shapes carry a parallel-axis term. The
 * last tests call the validation of a resolved inertia and the diagonalisation directly.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "tarvensim_hl/model/inertial/inertial.hpp"
#include "world_fixtures.hpp"

namespace {

using namespace world_fixtures;
using namespace tarvensim_hl::model::inertial;
using velkora_scene_descriptor::physics::Inertia;

// Given as the axis argument by link_inertia. With it, the symmetry axis of capsules and cylinders
// lies on z, so their axial moment is zz.
constexpr std::uint64_t kZ = 2;

// The mesh set passed on is empty, so only primitive shapes can resolve here. Errors are returned
// to the test and not raised.
std::expected<velkora_math::spatial::spatial_inertia::RigidBodyInertia, Error> link_inertia(
    std::vector<Geometry> geoms, Inertia authored = {}) {
  return compute_inertial_attrs(authored, geoms, kZ, tarvensim_hl::asset::MeshModelSet{});
}

TEST(Inertial, UnitBoxOfWater) {
  const auto inertia = link_inertia({unit_box()});
  ASSERT_TRUE(inertia.has_value()) << inertia.error().message();
  EXPECT_FLOAT_EQ(inertia->mass, 1000.0f);
  // For a cube of side 1 and mass 1000, each moment is m (1 + 1) / 12 = m / 6, about 166.7.
  EXPECT_NEAR(inertia->inertia.xx, 1000.0f / 6.0f, 1e-3f);
  EXPECT_NEAR(inertia->inertia.yy, 1000.0f / 6.0f, 1e-3f);
  EXPECT_NEAR(inertia->inertia.zz, 1000.0f / 6.0f, 1e-3f);
  EXPECT_NEAR(inertia->inertia.xy, 0.0f, 1e-4f);
  EXPECT_EQ(inertia->first_moment, Eigen::Vector3f::Zero());
}

TEST(Inertial, SolidCapsuleAlongZ) {
  // r = 0.1, L = 1: axial 0.004882 and transverse 0.11003 per unit mass.
  const auto inertia = link_inertia({geom(ShapeType::Capsule, {0.1f, 0.5f, 0.0f}, 1.0f)});
  ASSERT_TRUE(inertia.has_value()) << inertia.error().message();
  const float pi = std::numbers::pi_v<float>;
  // Cylinder plus the two caps, which together form one sphere. The cylinder holds about 88% of
  // the volume, so the axial value is 0.882 * 0.005 + 0.118 * 0.004 = 0.004882.
  const float volume = pi * 0.01f * 1.0f + 4.0f / 3.0f * pi * 0.001f;
  EXPECT_NEAR(inertia->mass, volume, 1e-6f);
  EXPECT_NEAR(inertia->inertia.zz / inertia->mass, 0.004882f, 2e-6f);
  EXPECT_NEAR(inertia->inertia.xx / inertia->mass, 0.11003f, 2e-5f);
  EXPECT_NEAR(inertia->inertia.yy / inertia->mass, 0.11003f, 2e-5f);
}

TEST(Inertial, CylinderAxialMomentOnZ) {
  const auto inertia = link_inertia({geom(ShapeType::Cylinder, {0.1f, 0.5f, 0.0f}, 1.0f)});
  ASSERT_TRUE(inertia.has_value());
  // r² / 2 = 0.005 along the axis, and (3 r² + h²) / 12 with h = 1 across it. The size gives the
  // half height, 0.5.
  EXPECT_NEAR(inertia->inertia.zz / inertia->mass, 0.005f, 1e-6f);
  EXPECT_NEAR(inertia->inertia.xx / inertia->mass, (0.03f + 1.0f) / 12.0f, 1e-5f);
}

TEST(Inertial, OffsetGeometryShiftsByParallelAxis) {
  // Sphere of mass m at (0, 0, -1): I_xx = 0.4 m r² + m.
  Geometry ball = geom(ShapeType::Sphere, {0.1f, 0, 0}, 1000.0f, {0, 0, -1});
  // The authored mass replaces the one that the density of 1000 would give.
  ball.inertial.mass = 2.0f;
  const auto inertia = link_inertia({ball});
  ASSERT_TRUE(inertia.has_value());
  EXPECT_FLOAT_EQ(inertia->mass, 2.0f);
  EXPECT_NEAR(inertia->inertia.xx, 0.4f * 2.0f * 0.01f + 2.0f, 1e-5f);
  // The offset lies along z, so it adds nothing to zz, while xx gains 2 * 1² and becomes 2.008.
  // The first moment is mass times centre, 2 * -1.
  EXPECT_NEAR(inertia->inertia.zz, 0.4f * 2.0f * 0.01f, 1e-5f);
  EXPECT_NEAR(inertia->first_moment.z(), -2.0f, 1e-6f);
}

TEST(Inertial, SkippedAndFailingGeometries) {
  Geometry zero_mass = unit_box();
  zero_mass.inertial.mass = 0.0f;
  Geometry zero_density = unit_box();
  zero_density.physics_material.density = 0.0f;
  // Differs from the skipped box only in having an authored position. That is enough to have its
  // inertia treated as authored, which needs a positive mass, so it fails where the plain one is
  // skipped.
  Geometry zero_density_with_pos = zero_density;
  zero_density_with_pos.inertial.pos = Eigen::Vector3f::Zero();
  zero_density_with_pos.name = "foot";
  Geometry negative_density = unit_box();
  negative_density.physics_material.density = -1.0f;
  // A plane has no volume, so its density yields mass 0 and fails on the mass. Once a mass is
  // authored, the check gets further and fails on the zero moments.
  Geometry plane = geom(ShapeType::Plane, {1, 1, 0});
  Geometry plane_with_mass = plane;
  plane_with_mass.inertial.mass = 1.0f;
  Geometry bad_sphere = geom(ShapeType::Sphere, {0.0f, 0, 0});
  Geometry mesh = geom(ShapeType::Mesh, {0, 0, 0});

  struct Case {
    const char* label;
    std::vector<Geometry> geoms;
    std::string error;  // empty: resolves to zero mass
  };
  // The index in a message is the place in the list: the "foot" box comes second and is reported
  // as 1. A geometry without a name is shown as "<unnamed>".
  const std::vector<Case> cases = {
      {"authored zero mass", {zero_mass}, ""},
      {"zero density", {zero_density}, ""},
      {"no geometries", {}, ""},
      {"zero density with pos", {unit_box(), zero_density_with_pos},
       "Geometry index 1 (\"foot\"): authored Geometry inertia requires positive mass"},
      {"negative density", {negative_density}, "Geometry index 0 (\"<unnamed>\"): Geometry density must be non-negative"},
      {"plane with density", {plane}, "Geometry index 0 (\"<unnamed>\"): non-positive mass 0"},
      {"plane with mass", {plane_with_mass},
       "Geometry index 0 (\"<unnamed>\"): non-positive principal inertia [[0.0, 0.0, 0.0]]"},
      {"zero radius", {bad_sphere}, "Geometry index 0 (\"<unnamed>\"): assertion failed: radius > 0.0"},
      {"mesh without path", {mesh}, "Geometry index 0 (\"<unnamed>\"): mesh path is not specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto inertia = link_inertia(c.geoms);
    if (c.error.empty()) {
      ASSERT_TRUE(inertia.has_value()) << inertia.error().message();
      EXPECT_EQ(inertia->mass, 0.0f);
      EXPECT_EQ(inertia->inertia.to_matrix(), Eigen::Matrix3f::Zero());
    } else {
      ASSERT_FALSE(inertia.has_value());
      EXPECT_EQ(inertia.error().message(), c.error);
    }
  }
}

TEST(Inertial, CompleteAuthoredLinkInertiaIgnoresGeometries) {
  Inertia authored;
  authored.mass = 2.0f;
  authored.pos = Eigen::Vector3f(0, 0, 1);
  authored.diag_inertia = Eigen::Vector3f(1, 2, 2);
  // A sphere of radius -1 would be refused if it were evaluated, so success proves that a complete
  // authored inertia bypasses the geometries.
  const auto inertia = link_inertia({geom(ShapeType::Sphere, {-1.0f, 0, 0})}, authored);
  ASSERT_TRUE(inertia.has_value());
  EXPECT_FLOAT_EQ(inertia->mass, 2.0f);
  // The authored moments hold about the centre at (0, 0, 1). Moving to the link origin adds 2 * 1²
  // to xx, giving 3, and leaves zz at 2.
  EXPECT_NEAR(inertia->inertia.xx, 1.0f + 2.0f, 1e-6f);
  EXPECT_NEAR(inertia->inertia.zz, 2.0f, 1e-6f);
  EXPECT_EQ(inertia->first_moment, Eigen::Vector3f(0, 0, 2));
}

TEST(Inertial, AuthoredLinkMassOverridesGeometryMass) {
  Inertia authored;
  // Mass alone does not make the inertia complete, so the box is still evaluated, but its 1000
  // gives way to the authored 5.
  authored.mass = 5.0f;
  const auto inertia = link_inertia({unit_box()}, authored);
  ASSERT_TRUE(inertia.has_value());
  EXPECT_FLOAT_EQ(inertia->mass, 5.0f);
}

TEST(Inertial, AuthoredMassAndMomentsWithoutPosUseTheShapeCentre) {
  Geometry g = geom(ShapeType::Box, {0.5f, 0.5f, 0.5f}, 1000.0f, {1, 0, 0});
  g.inertial.mass = 1.0f;
  g.inertial.diag_inertia = Eigen::Vector3f(0.1f, 0.1f, 0.1f);
  const auto inertia = link_inertia({g});
  ASSERT_TRUE(inertia.has_value());
  EXPECT_NEAR(inertia->first_moment.x(), 1.0f, 1e-6f);
  // With no authored position, the moments are taken about the box centre at (1, 0, 0): 0.1 + 1 *
  // 1² = 1.1.
  EXPECT_NEAR(inertia->inertia.yy, 1.1f, 1e-5f);
}

TEST(ValidateResolvedInertia, Table) {
  auto with = [](float mass, Eigen::Vector3f moments, std::optional<Eigen::Quaternionf> q = {}) {
    return ResolvedInertia{q, mass, Eigen::Vector3f::Zero(), moments};
  };
  struct Case {
    ResolvedInertia inertia;
    bool allow_zero;
    std::string error;
  };
  // Moments of 1, 1 and 2.0000015 break the triangle rule by so little that they pass, while 2.1
  // does not. The flag admits only the all-zero inertia: a mass of -1 is refused even with it set.
  // A quaternion that is off unit length by 2e-6 is already refused.
  const std::vector<Case> cases = {
      {with(1, {1, 1, 2.0f + 1.5e-6f}), false, ""},
      {with(1, {1, 1, 2.1f}), false, "principal moments must satisfy triangle inequalities"},
      {with(0, {0, 0, 0}), true, ""},
      {with(0, {0, 0, 0}), false, "non-positive mass 0"},
      {with(-1, {1, 1, 1}), true, "non-positive mass -1"},
      {with(1, {0, 0, 0}), false, "non-positive principal inertia [[0.0, 0.0, 0.0]]"},
      {with(1, {1, -1, 1}), false, "non-positive principal inertia [[1.0, -1.0, 1.0]]"},
      {with(std::nanf(""), {1, 1, 1}), false, "mass must be finite"},
      {with(1, {1, 1, INFINITY}), false, "principal moments must be finite"},
      {with(1, {1, 1, 1}, Eigen::Quaternionf(1.0f + 2e-6f, 0, 0, 0)), false,
       "principal orientation must be a valid unit quaternion"},
      {with(1, {1, 1, 1}, Eigen::Quaternionf(std::nanf(""), 0, 0, 0)), false, "principal orientation must be finite"},
  };
  for (const Case& c : cases) {
    const auto valid = validate_resolved_inertia(c.inertia, c.allow_zero);
    if (c.error.empty()) {
      // GoogleTest evaluates the streamed message only on failure, so error() is not called on a
      // result that holds a value.
      EXPECT_TRUE(valid.has_value()) << valid.error().message();
    } else {
      ASSERT_FALSE(valid.has_value()) << c.error;
      EXPECT_EQ(valid.error().message(), c.error);
    }
  }
  ResolvedInertia off_centre = with(1, {1, 1, 1});
  off_centre.center = Eigen::Vector3f(0, std::nanf(""), 0);
  EXPECT_EQ(validate_resolved_inertia(off_centre, false).error().message(), "center of mass must be finite");
}

TEST(ComputeDiagonalInertia, RecoversPrincipalMoments) {
  // diag(1, 2, 3) turned 90° about z: xx = 2, yy = 1.
  const auto [moments, q] = compute_diagonal_inertia({2, 0, 0, 1, 0, 3});
  // The order of the principal moments is not part of the contract tested here, so they are
  // compared sorted.
  std::vector<float> sorted{moments.x(), moments.y(), moments.z()};
  std::sort(sorted.begin(), sorted.end());
  EXPECT_NEAR(sorted[0], 1.0f, 1e-5f);
  EXPECT_NEAR(sorted[1], 2.0f, 1e-5f);
  EXPECT_NEAR(sorted[2], 3.0f, 1e-5f);
  const Eigen::Matrix3f r = q.toRotationMatrix();
  // Rebuilding the tensor ties the moments to the rotation. Sorted moments alone would also pass
  // with a wrong quaternion.
  const Eigen::Matrix3f back = r * moments.asDiagonal() * r.transpose();
  EXPECT_NEAR(back(0, 0), 2.0f, 1e-5f);
  EXPECT_NEAR(back(1, 1), 1.0f, 1e-5f);
}

}  // namespace
