// Spheres, capsules, cuboids and cylinders against one large triangle: from the
// front, from behind, sunk below a height field's surface, at random tilts, and
// against triangles without area.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/capsule_triangle_tester.hpp"
#include "phys_collision/collision_tasks/cuboid_triangle_tester.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/sphere_triangle_tester.hpp"
#include "phys_collision/collision_tasks/triangle_cylinder_tester.hpp"

namespace triangle_testers_test {

namespace {

using namespace pair_test_runner;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::SphereIncludingPairWide;
using phys_collision::collision_tasks::pairs::StandardPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
using phys_collision::shapes::shape::Capsule;
using phys_collision::shapes::shape::Cuboid;
using phys_collision::shapes::shape::Cylinder;
using phys_collision::shapes::shape::Sphere;
using phys_collision::shapes::triangle::Triangle;
namespace shapes = phys_collision::shapes;

using SphereItem = PairItem<Sphere, Triangle>;
using CapsuleItem = PairItem<Capsule, Triangle>;
using CuboidItem = PairItem<Cuboid, Triangle>;
using CylinderItem = PairItem<Triangle, Cylinder>;
using SphereMesh = SphereIncludingPairWide<shapes::TriangleWide>;
using SphereField = SphereIncludingPairWide<shapes::HFieldTriangleWide>;
using CapsuleMesh = StandardPairWide<shapes::CapsuleWide, shapes::TriangleWide>;
using CapsuleField = StandardPairWide<shapes::CapsuleWide, shapes::HFieldTriangleWide>;
using CuboidMesh = StandardPairWide<shapes::CuboidWide, shapes::TriangleWide>;
using CuboidField = StandardPairWide<shapes::CuboidWide, shapes::HFieldTriangleWide>;
using CylinderMesh = StandardPairWide<shapes::TriangleWide, shapes::CylinderWide>;
using CylinderField = StandardPairWide<shapes::HFieldTriangleWide, shapes::CylinderWide>;

constexpr std::uint32_t SUNK = 256;
constexpr std::uint32_t FACE_NORMAL = 0x8000;

// (b − a) × (c − a) points to −y: the front (the side above a height field) is +y.
const Triangle LARGE{Eigen::Vector3f(-10, 0, -10), Eigen::Vector3f(10, 0, -10), Eigen::Vector3f(-10, 0, 10)};
const Eigen::Quaternionf TURN(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()));
const Eigen::Quaternionf ALONG_Y = Eigen::Quaternionf::Identity();
const Eigen::Quaternionf ALONG_X(Eigen::AngleAxisf(static_cast<float>(-M_PI_2), Eigen::Vector3f::UnitZ()));
const Eigen::Quaternionf ALONG_Z(Eigen::AngleAxisf(static_cast<float>(M_PI_2), Eigen::Vector3f::UnitX()));
// Along z, the +z half raised by ALPHA.
constexpr float ALPHA = 0.3f;
const Eigen::Quaternionf TILTED_ACROSS(Eigen::AngleAxisf(static_cast<float>(M_PI_2) - ALPHA, Eigen::Vector3f::UnitX()));
// A height-field slope falling along x, and a point 0.005 straight over its corner a:
// over the triangle's footprint, outside its prism along the slope's normal.
const Triangle SLOPE{Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(1, -0.3f, 0), Eigen::Vector3f(0, 0, 1)};
const Eigen::Vector3f SLOPE_UP = Eigen::Vector3f(0.3f, 1, 0).normalized();
const Eigen::Vector3f OVER_CORNER(0.001f, 0.005f, 0.3f);

/// Shape A at `centre` in the triangle's frame, its local y axis turned by `axis`
/// there; the whole pair turned by TURN.
template <class Shape>
PairItem<Shape, Triangle> posed(const Shape& shape, const Eigen::Vector3f& centre, const Eigen::Quaternionf& axis,
                                float margin = 0.0f, const Triangle& triangle = LARGE) {
  PairItem<Shape, Triangle> item;
  item.shape_a = shape;
  item.shape_b = triangle;
  item.orientation_a = TURN * axis;
  item.orientation_b = TURN;
  item.offset_b = -(TURN * centre);
  item.margin = margin;
  return item;
}

/// The triangle as shape A, the cylinder B at `centre` in its frame, turned by `axis`.
CylinderItem cylinder_at(const Cylinder& cylinder, const Eigen::Vector3f& centre, const Eigen::Quaternionf& axis,
                         float margin = 0.0f, const Triangle& triangle = LARGE) {
  CylinderItem item;
  item.shape_a = triangle;
  item.shape_b = cylinder;
  item.orientation_a = TURN;
  item.orientation_b = TURN * axis;
  item.offset_b = TURN * centre;
  item.margin = margin;
  return item;
}

struct Contact {
  /// From A's centre, in the triangle's frame.
  Eigen::Vector3f offset;
  float depth;
  std::uint32_t feature_id;
};

struct Case {
  std::string name;
  std::function<ConvexContactManifold()> test;
  /// In the triangle's frame.
  Eigen::Vector3f normal;
  std::vector<Contact> contacts;
};

template <class Record, class Item>
std::function<ConvexContactManifold()> tested(const Item& item, std::size_t slots = 2) {
  return [item, slots] { return run_one<Record>(item, slots); };
}

/// Like expect_contacts, in any slot order (the area reduction picks the order).
void expect_contact_sets(const std::vector<Case>& cases, float tolerance = 1e-5f) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvexContactManifold m = c.test();
    ASSERT_EQ(m.count, c.contacts.size());
    if (m.count == 0) continue;
    EXPECT_LT((m.normal - TURN * c.normal).norm(), tolerance) << (TURN.conjugate() * m.normal).transpose();
    for (const Contact& expected : c.contacts) {
      std::size_t matches = 0;
      for (std::size_t k = 0; k < m.count; ++k) {
        const bool same = m.contacts[k].feature_id == expected.feature_id &&
                          std::abs(m.contacts[k].depth - expected.depth) < tolerance &&
                          (m.contacts[k].offset - TURN * expected.offset).norm() < tolerance;
        matches += same ? 1 : 0;
      }
      EXPECT_EQ(matches, 1u) << expected.feature_id << " at " << expected.offset.transpose();
    }
  }
}

void expect_contacts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvexContactManifold m = c.test();
    ASSERT_EQ(m.count, c.contacts.size());
    if (m.count == 0) continue;
    // Points ten units out carry float rounding of about 1e-5 into the normal.
    EXPECT_LT((m.normal - TURN * c.normal).norm(), 1e-4f) << (TURN.conjugate() * m.normal).transpose();
    for (std::size_t k = 0; k < m.count; ++k) {
      EXPECT_EQ(m.contacts[k].feature_id, c.contacts[k].feature_id) << k;
      EXPECT_NEAR(m.contacts[k].depth, c.contacts[k].depth, 1e-5f) << k;
      EXPECT_LT((m.contacts[k].offset - TURN * c.contacts[k].offset).norm(), 1e-5f)
          << k << ": " << (TURN.conjugate() * m.contacts[k].offset).transpose();
    }
  }
}

TEST(SphereTriangleTester, HeightFieldPushesSunkSpheresUp) {
  const Sphere ball{0.1f};
  const float corner = std::sqrt(2.0f) * 0.05f;
  const Eigen::Vector3f towards_corner = Eigen::Vector3f(0, 1, -1).normalized();
  const float height = SLOPE_UP.dot(OVER_CORNER);
  expect_contacts({
      // At most 0.01 above the surface and inside the triangle: sunk, pushed up by the
      // depth of its lowest point (the ground is solid below the surface, however
      // deep) from the plane point under its centre.
      {"JustAboveTheSurface", tested<SphereField>(posed(ball, {0, 0.005f, 0}, ALONG_Y)), {0, 1, 0},
       {{{0, -0.005f, 0}, 0.095f, SUNK}}},
      {"DeepBelowTheSurface", tested<SphereField>(posed(ball, {-2, -0.5f, -3}, ALONG_Y)), {0, 1, 0},
       {{{0, 0.5f, 0}, 0.6f, SUNK}}},
      {"JustAboveASlopeOverItsCorner", tested<SphereField>(posed(ball, OVER_CORNER, ALONG_Y, 0.0f, SLOPE)),
       SLOPE_UP, {{-height * SLOPE_UP, 0.1f - height, SUNK}}},
      // Higher up: an ordinary contact at the closest point.
      {"AboveTheSurface", tested<SphereField>(posed(ball, {0, 0.02f, 0}, ALONG_Y)), {0, 1, 0},
       {{{0, -0.02f, 0}, 0.08f, 0}}},
      // Below the plane but beside the triangle: in the ground under a neighbour, which
      // pushes it up; this triangle's edge would pull it down, so no contact.
      {"BesideAndBelowAnEdge", tested<SphereField>(posed(ball, {0, -0.05f, -10.05f}, ALONG_Y)), {0, 1, 0}, {}},
      // Beside the triangle and clearly above its plane: the closest point on the edge.
      {"BesideAndAboveAnEdge", tested<SphereField>(posed(ball, {0, 0.05f, -10.05f}, ALONG_Y)), towards_corner,
       {{{0, -0.05f, 0.05f}, 0.1f - corner, 4}}},
      // The mesh triangle from behind: pushed out through the front by the radius.
      {"MeshFromBehind", tested<SphereMesh>(posed(ball, {-2, -0.5f, -3}, ALONG_Y)), {0, 1, 0},
       {{{0, 0.5f, 0}, 0.1f, 0}}},
      {"MeshFromTheFront", tested<SphereMesh>(posed(ball, {-2, 0.05f, -3}, ALONG_Y)), {0, 1, 0},
       {{{0, -0.05f, 0}, 0.05f, 0}}},
  });
}

TEST(SphereTriangleTester, HeightFieldLanesBeyondTheCountOnlyKeepSunkContacts) {
  const Sphere ball{0.1f};
  for (const float height : {0.005f, 0.02f}) {
    SCOPED_TRACE(height);
    const std::vector<SphereItem> items{posed(ball, {0, 0.02f, 0}, ALONG_Y), posed(ball, {0, height, 0}, ALONG_Y)};
    SphereField record;
    phys_collision::collision_tasks::pairs::write_wide(record, items.begin(), items.size());
    const phys_collision::collision_tasks::traits::PairTestContext context{
        record.margin, 1, nullptr, record.offset_b, record.orientation_b, record.orientation_b};
    phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
    phys_collision::collision_tasks::traits::PairWideTest<shapes::SphereWide, shapes::HFieldTriangleWide>::test(
        record.shape_a, record.shape_b, context, manifold);
    EXPECT_TRUE(manifold.contact_exists[0].lane(0));
    EXPECT_EQ(manifold.contact_exists[0].lane(1), height < 0.01f);
  }
}

TEST(CapsuleTriangleTester, ContactsOnAMeshTriangle) {
  const Capsule capsule{0.5f, 0.1f};
  // Across the edge a-b (z = −10) at a right angle, the inner half raised by α: the
  // edge's axis (0, cos α, −sin α) wins over the face; the raised end, clipped at h,
  // gives a second, speculative contact.
  const float c = std::cos(ALPHA);
  const float s = std::sin(ALPHA);
  const Eigen::Quaternionf raised = TILTED_ACROSS;
  const Eigen::Vector3f across{0, 0.05f, -10};
  const Eigen::Vector3f edge_normal{0, c, -s};
  const Eigen::Vector3f far_point{0, 0, -10 + 0.5f * c};
  expect_contacts({
      // Lying flat: the projections of the axis's ends, depth r − height.
      {"FlatOnTheFace", tested<CapsuleMesh>(posed(capsule, {-2, 0.08f, -3}, ALONG_X)), {0, 1, 0},
       {{{-0.5f, -0.08f, 0}, 0.02f, FACE_NORMAL}, {{0.5f, -0.08f, 0}, 0.02f, 1}}},
      // Upright: one contact below the axis, depth r + δ.
      {"Upright", tested<CapsuleMesh>(posed(capsule, {-2, 0.55f, -3}, ALONG_Y)), {0, 1, 0},
       {{{0, -0.55f, 0}, 0.05f, FACE_NORMAL}}},
      {"AcrossAnEdge", tested<CapsuleMesh>(posed(capsule, across, raised, 0.2f)), edge_normal,
       {{{0, -0.05f, 0}, 0.1f - 0.05f * c, 0},
        {far_point - across, 0.1f + edge_normal.dot(far_point - across), 1}}},
      // Along the edge a-b just outside the triangle: the edge's axis wins and the two
      // contacts bound the overlap of the capsule's projection with the edge.
      {"AlongAnEdge", tested<CapsuleMesh>(posed(capsule, {-2, 0.05f, -10.05f}, ALONG_X)),
       Eigen::Vector3f(0, 1, -1).normalized(),
       {{{-0.5f, -0.05f, 0.05f}, 0.1f - std::sqrt(0.005f), 0}, {{0.5f, -0.05f, 0.05f}, 0.1f - std::sqrt(0.005f), 1}}},
      // Behind the one-sided triangle, lying or standing: nothing.
      {"FlatBehind", tested<CapsuleMesh>(posed(capsule, {-2, -0.08f, -3}, ALONG_X)), {0, 1, 0}, {}},
      {"UprightBehind", tested<CapsuleMesh>(posed(capsule, {-2, -0.3f, -3}, ALONG_Y)), {0, 1, 0}, {}},
      {"BeyondTheMargin", tested<CapsuleMesh>(posed(capsule, {-2, 0.2f, -3}, ALONG_X, 0.05f)), {0, 1, 0}, {}},
  });
}

TEST(CapsuleTriangleTester, HeightFieldPushesSunkCapsulesUp) {
  const Capsule capsule{0.5f, 0.1f};
  const Eigen::Quaternionf tilted(Eigen::AngleAxisf(0.6f, Eigen::Vector3f::UnitX()));
  // Sunk: pushed up by the depth of the lowest point, r + h·|cos θ| − s for a centre
  // s above the plane (h + r + 0.5 upright 0.5 down, r + 0.5 lying), from the plane
  // point under the centre.
  const float tilted_depth = 0.1f + 0.5f * std::cos(0.6f) - 0.005f;
  const float corner_height = SLOPE_UP.dot(OVER_CORNER);
  expect_contacts({
      {"UprightSunk", tested<CapsuleField>(posed(capsule, {-2, -0.5f, -3}, ALONG_Y)), {0, 1, 0},
       {{{0, 0.5f, 0}, 1.1f, SUNK}}},
      {"LyingSunk", tested<CapsuleField>(posed(capsule, {-2, -0.5f, -3}, ALONG_X)), {0, 1, 0},
       {{{0, 0.5f, 0}, 0.6f, SUNK}}},
      {"TiltedJustAboveTheSurface", tested<CapsuleField>(posed(capsule, {-2, 0.005f, -3}, tilted)), {0, 1, 0},
       {{{0, -0.005f, 0}, tilted_depth, SUNK}}},
      // Lying across the slope (along z, in its plane) just over its corner.
      {"LyingOverASlopesCorner", tested<CapsuleField>(posed(capsule, OVER_CORNER, ALONG_Z, 0.0f, SLOPE)), SLOPE_UP,
       {{-corner_height * SLOPE_UP, 0.1f - corner_height, SUNK}}},
      // Above the surface: the same contacts as on a mesh triangle.
      {"FlatOnTheSurface", tested<CapsuleField>(posed(capsule, {-2, 0.08f, -3}, ALONG_X)), {0, 1, 0},
       {{{-0.5f, -0.08f, 0}, 0.02f, FACE_NORMAL}, {{0.5f, -0.08f, 0}, 0.02f, 1}}},
  });
}

TEST(CapsuleTriangleTester, LanesOfOneCallMatchSingleCalls) {
  const Capsule capsule{0.5f, 0.1f};
  const std::vector<CapsuleItem> items{posed(capsule, {-2, 0.08f, -3}, ALONG_X), posed(capsule, {-2, -0.5f, -3}, ALONG_Y),
                                       posed(capsule, {0, 0.05f, -10}, TILTED_ACROSS, 0.2f),
                                       posed(capsule, {-2, 0.55f, -3}, ALONG_Y)};
  expect_lanes_match_single_calls<CapsuleMesh>(std::span<const CapsuleItem>(items), 2);
  expect_lanes_match_single_calls<CapsuleField>(std::span<const CapsuleItem>(items), 2);
}

TEST(CuboidTriangleTester, ContactsOnATriangle) {
  const Cuboid cube{Eigen::Vector3f(0.5f, 0.5f, 0.5f)};
  // Resting flat 0.05 deep: the four bottom corners, ids 2·[+x] + [+z].
  const std::vector<Contact> corners{{{-0.5f, -0.45f, -0.5f}, 0.05f, 0},
                                     {{-0.5f, -0.45f, 0.5f}, 0.05f, 1},
                                     {{0.5f, -0.45f, -0.5f}, 0.05f, 2},
                                     {{0.5f, -0.45f, 0.5f}, 0.05f, 3}};
  // Half over the edge a-b (z = −10): the two corners inside and where the edge
  // enters and leaves the bottom face.
  const std::vector<Contact> straddling{{{-0.5f, -0.45f, 0.5f}, 0.05f, 1},
                                        {{0.5f, -0.45f, 0.5f}, 0.05f, 3},
                                        {{-0.5f, -0.45f, 0}, 0.05f, 4},
                                        {{0.5f, -0.45f, 0}, 0.05f, 4}};
  const Eigen::Quaternionf spun = Eigen::AngleAxisf(0.4f, Eigen::Vector3f::UnitY()) * TILTED_ACROSS;
  // The cube's reach along the up normal: Σ h·|m| over its own axes.
  const float spun_extent = 0.5f * (spun.conjugate() * Eigen::Vector3f::UnitY()).cwiseAbs().sum();
  const float slope_extent = 0.5f * SLOPE_UP.cwiseAbs().sum();
  const float corner_height = SLOPE_UP.dot(OVER_CORNER);
  expect_contact_sets({
      {"FlatOnAMeshTriangle", tested<CuboidMesh>(posed(cube, {-2, 0.45f, -3}, ALONG_Y), 4), {0, 1, 0}, corners},
      {"FlatOnAHeightFieldTriangle", tested<CuboidField>(posed(cube, {-2, 0.45f, -3}, ALONG_Y), 4), {0, 1, 0},
       corners},
      {"StraddlingAnEdge", tested<CuboidMesh>(posed(cube, {-2, 0.45f, -10}, ALONG_Y), 4), {0, 1, 0}, straddling},
      // A small triangle inside the bottom face: each edge gives only its end vertex.
      {"SmallTriangleUnderTheFace",
       tested<CuboidMesh>(posed(cube, {0, 0.45f, 0}, ALONG_Y, 0.0f,
                                Triangle{{-0.2f, 0, -0.2f}, {0.2f, 0, -0.2f}, {-0.2f, 0, 0.2f}}),
                          4),
       {0, 1, 0},
       {{{0.2f, -0.45f, -0.2f}, 0.05f, 4}, {{-0.2f, -0.45f, 0.2f}, 0.05f, 5}, {{-0.2f, -0.45f, -0.2f}, 0.05f, 6}}},
      // Behind the one-sided mesh triangle: nothing.
      {"BehindAMeshTriangle", tested<CuboidMesh>(posed(cube, {-2, -0.45f, -3}, ALONG_Y), 4), {0, 1, 0}, {}},
      // Height field: hovering within the margin gives nothing (the cuboid must reach
      // below the plane); sunk, one contact pushing up by the depth of its lowest
      // point (extent along m minus the centre's height) from under the centre.
      {"HoveringOverAHeightField", tested<CuboidField>(posed(cube, {-2, 0.52f, -3}, ALONG_Y, 0.1f), 4), {0, 1, 0},
       {}},
      {"SunkIntoAHeightField", tested<CuboidField>(posed(cube, {-2, -0.3f, -3}, ALONG_Y), 4), {0, 1, 0},
       {{{0, 0.3f, 0}, 0.8f, SUNK}}},
      {"SunkAndSpun", tested<CuboidField>(posed(cube, {-2, 0.005f, -3}, spun), 4), {0, 1, 0},
       {{{0, -0.005f, 0}, spun_extent - 0.005f, SUNK}}},
      {"JustOverASlopesCorner", tested<CuboidField>(posed(cube, OVER_CORNER, ALONG_Y, 0.0f, SLOPE), 4), SLOPE_UP,
       {{-corner_height * SLOPE_UP, slope_extent - corner_height, SUNK}}},
  });
}

TEST(CuboidTriangleTester, LanesOfOneCallMatchSingleCalls) {
  const Cuboid box{Eigen::Vector3f(0.5f, 0.3f, 0.2f)};
  const Eigen::Quaternionf tipped(Eigen::AngleAxisf(0.5f, Eigen::Vector3f(1, 0, 1).normalized()));
  const std::vector<CuboidItem> items{posed(box, {-2, 0.25f, -3}, ALONG_Y), posed(box, {-2, 0.4f, -10}, tipped),
                                      posed(box, {-2, -0.3f, -3}, ALONG_X), posed(box, {0.1f, 0.2f, -0.2f}, tipped)};
  expect_lanes_match_single_calls<CuboidMesh>(std::span<const CuboidItem>(items), 4);
  expect_lanes_match_single_calls<CuboidField>(std::span<const CuboidItem>(items), 4);
}

TEST(TriangleCylinderTester, ContactsOnATriangle) {
  const Cylinder cylinder{0.5f, 0.3f};
  // Offsets are from the triangle's origin; the normal points from the cylinder to
  // the triangle. Standing 0.05 deep: the four interior cap points.
  const std::vector<Contact> standing{{{-1.7f, 0, -3}, 0.05f, 8},
                                      {{-2.3f, 0, -3}, 0.05f, 9},
                                      {{-2, 0, -2.7f}, 0.05f, 10},
                                      {{-2, 0, -3.3f}, 0.05f, 11}};
  // Lying on its side 0.05 deep: the ends of the side line facing the triangle.
  const std::vector<Contact> lying{{{-2.5f, 0, -3}, 0.05f, 0}, {{-1.5f, 0, -3}, 0.05f, 1}};
  expect_contact_sets({
      {"StandingOnAMeshTriangle", tested<CylinderMesh>(cylinder_at(cylinder, {-2, 0.45f, -3}, ALONG_Y), 4),
       {0, -1, 0}, standing},
      {"StandingOnAHeightField", tested<CylinderField>(cylinder_at(cylinder, {-2, 0.45f, -3}, ALONG_Y), 4),
       {0, -1, 0}, standing},
      {"LyingOnAMeshTriangle", tested<CylinderMesh>(cylinder_at(cylinder, {-2, 0.25f, -3}, ALONG_X), 4),
       {0, -1, 0}, lying},
      // Under the one-sided mesh triangle: nothing; under a height field: one contact
      // its extent below the centre, pushing up by the depth of its lowest point.
      {"StandingUnderAMeshTriangle", tested<CylinderMesh>(cylinder_at(cylinder, {-2, -0.45f, -3}, ALONG_Y), 4),
       {0, -1, 0}, {}},
      {"LyingUnderAMeshTriangle", tested<CylinderMesh>(cylinder_at(cylinder, {-2, -0.25f, -3}, ALONG_X), 4),
       {0, -1, 0}, {}},
      {"StandingSunk", tested<CylinderField>(cylinder_at(cylinder, {-2, -0.3f, -3}, ALONG_Y), 4), {0, -1, 0},
       {{{-2, -0.8f, -3}, 0.8f, SUNK}}},
      {"LyingSunk", tested<CylinderField>(cylinder_at(cylinder, {-2, -0.2f, -3}, ALONG_X), 4), {0, -1, 0},
       {{{-2, -0.5f, -3}, 0.5f, SUNK}}},
      // Beside the edge a-b (z = −10) and below the plane: in the ground under a
      // neighbour, no contact from this triangle.
      {"BesideAndBelowAnEdge", tested<CylinderField>(cylinder_at(cylinder, {0, -0.1f, -10.2f}, ALONG_Y), 4),
       {0, -1, 0}, {}},
  });
  // Standing over the edge a-b (z = −10): the refiner finds the face normal; the edge
  // enters and leaves the cap circle, and one interior cap point lies over the triangle.
  const float chord = std::sqrt(0.3f * 0.3f - 0.2f * 0.2f);
  expect_contact_sets({{"StandingOverAnEdge",
                        tested<CylinderMesh>(cylinder_at(cylinder, {0, 0.45f, -10.2f}, ALONG_Y), 4),
                        {0, -1, 0},
                        {{{-chord, 0, -10}, 0.05f, 0}, {{chord, 0, -10}, 0.05f, 4}, {{0, 0, -9.9f}, 0.05f, 10}}}},
                      1e-4f);
}

TEST(TriangleCylinderTester, LanesOfOneCallMatchSingleCalls) {
  const Cylinder cylinder{0.5f, 0.3f};
  const Eigen::Quaternionf tipped(Eigen::AngleAxisf(0.5f, Eigen::Vector3f(1, 0, 1).normalized()));
  const std::vector<CylinderItem> items{
      cylinder_at(cylinder, {-2, 0.45f, -3}, ALONG_Y), cylinder_at(cylinder, {0, 0.4f, -10.1f}, tipped),
      cylinder_at(cylinder, {-2, -0.3f, -3}, ALONG_X), cylinder_at(cylinder, {-2, 0.2f, -3}, tipped)};
  expect_lanes_match_single_calls<CylinderMesh>(std::span<const CylinderItem>(items), 4);
  expect_lanes_match_single_calls<CylinderField>(std::span<const CylinderItem>(items), 4);
}

/// Every contact lies on the plane y = 0 of the triangle's frame (offsets from the
/// point `origin` there), the normal is `normal`, and the deepest depth is `overlap`.
void expect_pressed_into_the_face(const ConvexContactManifold& m, const Eigen::Vector3f& origin,
                                  const Eigen::Vector3f& normal, float overlap) {
  ASSERT_GT(m.count, 0u);
  EXPECT_LT((m.normal - TURN * normal).norm(), 1e-4f);
  float deepest = -1.0f;
  for (std::size_t k = 0; k < m.count; ++k) {
    EXPECT_NEAR((TURN.conjugate() * m.contacts[k].offset + origin).y(), 0.0f, 1e-4f) << k;
    deepest = std::max(deepest, m.contacts[k].depth);
  }
  EXPECT_NEAR(deepest, overlap, 1e-4f);
}

TEST(TriangleTesters, DeepestContactOverTheFaceIsTheAnalyticOverlap) {
  // Shapes at random tilts pressed 0 to 0.05 into the middle of the large triangle:
  // far from its edges the overlap is the shape's reach below the plane.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> press(0.0f, 0.05f);
  const Eigen::Vector3f up = Eigen::Vector3f::UnitY();
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE(trial);
    const Eigen::Vector3f axis(unit(random), unit(random), unit(random));
    const Eigen::Quaternionf tilt(Eigen::AngleAxisf(3.0f * unit(random), axis.normalized()));
    const float overlap = press(random);
    const Eigen::Vector3f local_up = tilt.conjugate() * up;  // m in the shape's axes
    const float along = std::abs(local_up.y());              // |cos| of the shape's axis against m
    const float across = std::sqrt(std::max(1.0f - along * along, 0.0f));

    const Cuboid box{Eigen::Vector3f(0.5f, 0.3f, 0.2f)};
    const Eigen::Vector3f box_centre(-2, box.half_extents.dot(local_up.cwiseAbs()) - overlap, -3);
    const CuboidItem cuboid = posed(box, box_centre, tilt);
    expect_pressed_into_the_face(run_one<CuboidMesh>(cuboid, 4), box_centre, up, overlap);
    expect_pressed_into_the_face(run_one<CuboidField>(cuboid, 4), box_centre, up, overlap);

    const Capsule pill{0.5f, 0.1f};
    const Eigen::Vector3f pill_centre(-2, 0.5f * along + 0.1f - overlap, -3);
    const CapsuleItem capsule = posed(pill, pill_centre, tilt);
    expect_pressed_into_the_face(run_one<CapsuleMesh>(capsule, 2), pill_centre, up, overlap);
    expect_pressed_into_the_face(run_one<CapsuleField>(capsule, 2), pill_centre, up, overlap);

    // The triangle is shape A here: offsets from its origin, normal towards it.
    const Cylinder drum{0.5f, 0.3f};
    const CylinderItem cylinder = cylinder_at(drum, {-2, 0.5f * along + 0.3f * across - overlap, -3}, tilt);
    expect_pressed_into_the_face(run_one<CylinderMesh>(cylinder, 4), Eigen::Vector3f::Zero(), -up, overlap);
    expect_pressed_into_the_face(run_one<CylinderField>(cylinder, 4), Eigen::Vector3f::Zero(), -up, overlap);
  }
}

TEST(TriangleTesters, TrianglesWithoutAreaGiveNoContact) {
  const float nan = std::nanf("");
  const std::vector<std::pair<std::string, Triangle>> triangles{
      {"Collinear", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
      {"RepeatedVertex", {{-1, 0, 0}, {-1, 0, 0}, {1, 0, 1}}},
      {"NotFinite", {{-1, 0, 0}, {1, 0, 0}, {0, 0, nan}}},
      {"Overflowing", {{-3e38f, 0, -3e38f}, {3e38f, 0, -3e38f}, {-3e38f, 0, 3e38f}}},
  };
  for (const auto& [name, triangle] : triangles) {
    SCOPED_TRACE(name);
    // Overlapping the line or point the triangle has collapsed to.
    const SphereItem sphere = posed(Sphere{0.5f}, {0, 0.1f, 0}, ALONG_Y, 0.1f, triangle);
    const CapsuleItem capsule = posed(Capsule{0.5f, 0.2f}, {0, 0.1f, 0}, ALONG_X, 0.1f, triangle);
    EXPECT_EQ(run_one<SphereMesh>(sphere, 1).count, 0u);
    EXPECT_EQ(run_one<SphereField>(sphere, 1).count, 0u);
    EXPECT_EQ(run_one<CapsuleMesh>(capsule, 2).count, 0u);
    EXPECT_EQ(run_one<CapsuleField>(capsule, 2).count, 0u);
    const CuboidItem cuboid = posed(Cuboid{Eigen::Vector3f(0.5f, 0.2f, 0.3f)}, {0, 0.1f, 0}, ALONG_X, 0.1f, triangle);
    EXPECT_EQ(run_one<CuboidMesh>(cuboid, 4).count, 0u);
    EXPECT_EQ(run_one<CuboidField>(cuboid, 4).count, 0u);
    const CylinderItem cylinder = cylinder_at(Cylinder{0.5f, 0.3f}, {0, 0.1f, 0}, ALONG_X, 0.1f, triangle);
    EXPECT_EQ(run_one<CylinderMesh>(cylinder, 4).count, 0u);
    EXPECT_EQ(run_one<CylinderField>(cylinder, 4).count, 0u);
  }
}

}  // namespace

}  // namespace triangle_testers_test
