/*
 * Exercises the typed shape sets, the container that keys them, and the four-lane hull type that
 * resolves ids through that container. The tests insert a scaled cube hull or a two-row height
 * field, keep the returned id, and hand it back for typed access or per-shape queries. An id with
 * no matching shape gives nullptr from get, while a query that must have the shape throws a Fault
 * whose message is compared.
 */
#include "phys_collision/shapes/container.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "hull_fixtures.hpp"
#include "phys_collision/height_field/shape.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::shapes::container {
namespace shapes_container_test {
namespace {

using convex_hull::ConvexHull;
using Eigen::Vector3f;
using height_field::shape::HeightField;

// Vertices are scaled before the hull is built, so the edge length equals scale and cube(2.0f) has
// volume 8. The builder's result is dereferenced directly, so the mesh must yield a hull; only the
// first half of the returned pair is kept.
ConvexHull cube(float scale = 1.0f) {
  test::Mesh mesh = test::unit_cube();
  for (Vector3f& v : mesh.vertices) v *= scale;
  return convex_hull::build_hull_from_convex_mesh(mesh.vertices, mesh.indices)->first;
}

// Builds two rows of samples, all zero except the last, which alone sets the maximum height. The
// extent along x is cell_x · (columns − 1), so three columns of 2.0 span 4.
HeightField field(std::size_t columns, float cell_x, float max_height) {
  std::vector<float> heights(2 * columns, 0.0f);
  // Needs at least one column, because back() on an empty vector is undefined.
  heights.back() = max_height;
  return *HeightField::new_basic(2, columns, heights, cell_x, 1.0f);
}

template <class F>
void expect_fault(F&& f, const char* message) {
  // ADD_FAILURE is reached only if f returns normally. An exception of another type passes through
  // this handler and fails the test in the framework instead.
  try {
    f();
    ADD_FAILURE() << "expected fault " << message;
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), message);
  }
}

TEST(Shape, TagsAndPayloads) {
  namespace sh = shape;
  // The position in this array is the expected tag: element 2 must be the kind numbered 2, and so
  // on. Reordering the entries, or the kinds, breaks the loop below.
  const sh::Shape shapes[] = {sh::Cuboid{{1, 2, 3}}, sh::Sphere{1},        sh::Capsule{0.5f, 1},
                              sh::Cylinder{0.5f, 1}, sh::ConvexHull{7},    sh::Sdf{8},
                              sh::InfinitePlane{},   sh::Ellipsoid{{1, 2, 3}}, sh::HeightField{HEIGHT_FIELD_SET_KEY, 9}};
  for (std::size_t tag = 0; tag < std::size(shapes); ++tag) {
    EXPECT_EQ(static_cast<std::size_t>(shapes[tag].kind()), tag);
  }
  EXPECT_EQ(shapes[2].get<sh::Capsule>()->half_height, 0.5f);
  // Asking for a payload other than the stored kind gives nullptr, even though Capsule and
  // Cylinder have the same two dimensions.
  EXPECT_EQ(shapes[2].get<sh::Cylinder>(), nullptr);
  EXPECT_EQ(shapes[8].get<sh::HeightField>()->shape_id, 9u);
}

TEST(ShapeSet, LookupNeedsIndexOccupancyAndGeneration) {
  ShapeSet<ConvexHull> set;
  const ShapeId first = set.insert(cube());
  const ShapeId second = set.insert(cube(2.0f));
  EXPECT_EQ(first, 0x1'0000'0000u);  // slot 0, generation 1
  EXPECT_EQ(second, 0x1'0000'0001u);
  EXPECT_EQ(set.len(), 2u);
  ASSERT_NE(set.get(second), nullptr);
  // Doubling the edge multiplies the volume by 2³ = 8, which also shows that the second id reaches
  // the second cube.
  EXPECT_NEAR(set.get(second)->volume(), 8.0f, 1e-5f);
  EXPECT_EQ(set.get(0x2'0000'0000u), nullptr);  // occupied slot 0, other generation
  EXPECT_EQ(set.get(0x1'0000'0002u), nullptr);  // index out of range
  EXPECT_EQ(set.get(NULL_SHAPE_ID), nullptr);
  // The same two ids that get answers with nullptr are a fault for a computing query, which has no
  // empty result to return.
  expect_fault([&] { set.compute_volume(0x2'0000'0000u); }, "invalid shape id");
  expect_fault([&] { set.compute_aabb(NULL_SHAPE_ID); }, "invalid shape id");
}

TEST(ShapeSet, AnswersPerElementKind) {
  ShapeSet<ConvexHull> hulls;
  const ShapeId hull = hulls.insert(cube());
  EXPECT_EQ(hulls.max_radius_and_max_angular_expansion(hull), (std::pair{0.0f, 0.0f}));
  EXPECT_NEAR(hulls.compute_volume(hull), 1.0f, 1e-6f);
  EXPECT_EQ(hulls.contains_point_with_threshold(hull, Vector3f::Zero(), 0.01f), PointContainment::Inside);
  // A hull set answers containment but not signed distance, so the result is an empty optional
  // even at the centre.
  EXPECT_FALSE(hulls.signed_distance_to_point(hull, Vector3f::Zero()).has_value());
  // The bounds reach 0.01 past the half edge of 0.5. The expected value is written as the same sum
  // because the comparison is exact.
  EXPECT_EQ(hulls.compute_aabb(hull).max, Vector3f::Constant(0.5f + 0.01f));
  // The ray starts at x = −5 and meets the face at x = −0.5, hence 5 − 0.5 = 4.5.
  const auto hit = hulls.raycast(hull, {{-5, 0, 0}, {1, 0, 0}}, true, 10.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 4.5f, 1e-6f);

  ShapeSet<HeightField> fields;
  const ShapeId terrain = fields.insert(field(3, 2.0f, 10.0f));
  EXPECT_EQ(fields.compute_volume(terrain), 0.0f);
  // w = 2·(3 − 1) = 4, r = max(4·1.4142135·0.5, 10) = 10, expansion 10 − min(4, 10) = 6.
  EXPECT_EQ(fields.max_radius_and_max_angular_expansion(terrain), (std::pair{10.0f, 6.0f}));
  EXPECT_FALSE(fields.contains_point_with_threshold(terrain, Vector3f::Zero(), 0.1f).has_value());
  EXPECT_FALSE(fields.signed_distance_to_point(terrain, Vector3f::Zero()).has_value());
  // A wide, low field: r = w·√2/2 and expansion r − m.
  const ShapeId flat = fields.insert(field(11, 1.0f, 2.0f));
  // Here w = 10, so r = max(7.07, 2) = 7.07 and the expansion is 7.07 − min(10, 2) = 5.07.
  const auto [r, expansion] = fields.max_radius_and_max_angular_expansion(flat);
  // Both checks are exact, so the factors are floats multiplied in this order; regrouping them
  // could change the last bit.
  EXPECT_EQ(r, 10.0f * 1.4142135f * 0.5f);
  EXPECT_EQ(expansion, r - 2.0f);
}

TEST(ShapeContainer, SetsByKeyAndTypedAccess) {
  ShapeContainer container;
  // find_set does not create anything, whereas set_mut on the next line makes the set when it is
  // first asked for.
  EXPECT_EQ(container.find_set<ConvexHull>(), nullptr);
  const ShapeId id = container.set_mut<ConvexHull>().insert(cube());
  container.set_mut<HeightField>().insert(field(2, 1.0f, 0.0f));
  EXPECT_EQ(container.len(), 2u);
  EXPECT_TRUE(container.contains(CONVEX_HULL_SET_KEY));
  EXPECT_TRUE(container.contains(HEIGHT_FIELD_SET_KEY));
  EXPECT_FALSE(container.contains(SDF_SET_KEY));
  ASSERT_NE(container.find_set<ConvexHull>(), nullptr);
  EXPECT_NE(container.find_set<ConvexHull>()->get(id), nullptr);
  // Lookup by key alone gives a set that can be queried without naming its element type.
  EXPECT_NEAR(container.get(CONVEX_HULL_SET_KEY)->compute_volume(id), 1.0f, 1e-6f);
  // A set of the wrong element type under a key is a broken invariant.
  container.insert_set(SDF_SET_KEY, std::make_unique<ShapeSet<ConvexHull>>());
  expect_fault([&] { container.find_set<HeightField>(SDF_SET_KEY); }, "shape set type mismatch");
}

TEST(ShapeContainer, CloneIsDeep) {
  ShapeContainer original;
  const ShapeId id = original.set_mut<ConvexHull>().insert(cube());
  // Ids survive the copy: id names the same cube in both containers, which the checks below rely
  // on.
  ShapeContainer copy = original;
  const ShapeId added = copy.set_mut<ConvexHull>().insert(cube(3.0f));
  // If the two containers shared their sets, this shift would show up in the original's hull as
  // well.
  copy.set_mut<ConvexHull>().get_mut(id)->set_shift(Vector3f(1, 0, 0));
  copy.set_mut<HeightField>();
  EXPECT_EQ(original.find_set<ConvexHull>()->len(), 1u);
  EXPECT_EQ(original.find_set<ConvexHull>()->get(added), nullptr);
  EXPECT_FALSE(original.find_set<ConvexHull>()->get(id)->shift().has_value());
  // Creating a height field set in the copy must not add one to the original.
  EXPECT_EQ(original.len(), 1u);
  EXPECT_EQ(copy.find_set<ConvexHull>()->len(), 2u);
}

TEST(ConvexHullWide, SupportCentreAndShiftPerLane) {
  ShapeContainer container;
  auto& set = container.set_mut<ConvexHull>();
  const ShapeId small = set.insert(cube());
  ConvexHull shifted = cube(2.0f);
  shifted.set_shift(Vector3f(0, 0, 5));
  const ShapeId big = set.insert(shifted);

  ConvexHullWide lanes;
  // The lanes cover four situations: a plain hull, a shifted hull, a null id, and a valid id that
  // the mask will exclude.
  lanes.ids = {small, big, NULL_SHAPE_ID, big};
  const wide::Vec3x4 direction = wide::Vec3x4::splat(Vector3f(1, 1, 1));
  const SupportResultWide r = lanes.support_point_local_masked(direction, &container, wide::F32x4(0, 0, 0, 1));
  EXPECT_EQ(r.points.lane(0), Vector3f(0.5f, 0.5f, 0.5f));
  // Direction (1, 1, 1) has a single best corner on a cube, so the index is not subject to ties.
  EXPECT_EQ(r.vertex_indices[0], 7u);
  EXPECT_EQ(r.points.lane(1), Vector3f(1, 1, 1));  // hull frame: the shift is not applied
  EXPECT_EQ(r.points.lane(2), Vector3f::Zero());   // null id
  EXPECT_EQ(r.points.lane(3), Vector3f::Zero());   // skipped by the mask
  EXPECT_EQ(r.vertex_indices[3], 0u);
  // The unmasked call evaluates lane 3 too, so the zero above came from the mask and not from the
  // id.
  EXPECT_EQ(lanes.support_point_local(direction, &container).points.lane(3), Vector3f(1, 1, 1));

  // With a count of 2, only the first two lanes are looked up. Lane 0 has no shift and reads as
  // zero; lane 3 names the shifted hull, so its zero shows that the count was respected.
  const wide::Vec3x4 shifts = lanes.get_convexhull_shift_wide(&container, 2);
  EXPECT_EQ(shifts.lane(0), Vector3f::Zero());
  EXPECT_EQ(shifts.lane(1), Vector3f(0, 0, 5));
  EXPECT_EQ(shifts.lane(3), Vector3f::Zero());  // beyond the lane count
  const wide::Vec3x4 centres = lanes.get_center(&container, 1);
  EXPECT_LT(centres.lane(0).norm(), 1e-6f);
}

TEST(ConvexHullWide, Faults) {
  ShapeContainer container;
  ConvexHullWide lanes;
  // This is the id a first insertion would return, but nothing is ever inserted, so every lookup
  // of it must fail.
  lanes.ids[0] = 0x1'0000'0000u;
  const wide::Vec3x4 d = wide::Vec3x4::splat(Vector3f(1, 0, 0));
  expect_fault([&] { lanes.support_point_local(d, nullptr); },
               "ConvexHullWide::support_point_local called without a container");
  expect_fault([&] { lanes.support_point_local(d, &container); }, "hull must exist");
  // Creates an empty hull set. The fault before this line comes from a missing set, the one after
  // it from a missing shape in an existing set, and both carry the same message.
  container.set_mut<ConvexHull>();
  expect_fault([&] { lanes.support_point_local(d, &container); }, "hull must exist");
  expect_fault([&] { lanes.get_center(&container, 1); }, "invalid shape id");
  // For a counted lane, a null container is reported as an invalid id, unlike in the support
  // query, which has its own message for it.
  expect_fault([&] { lanes.get_convexhull_shift_wide(nullptr, 1); }, "invalid shape id");
}

}  // namespace
}  // namespace shapes_container_test
}  // namespace phys_collision::shapes::container
