// What the hull testers share: hulls with polygon faces, clipping a line against a
// face's prism, the container faults, and lanes of one call that equal the same
// pairs tested alone.

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <Eigen/Core>

#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/capsule_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_infinite_plane_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"
#include "phys_collision/collision_tasks/cuboid_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/cylinder_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/sphere_convex_hull_tester.hpp"
#include "polygon_hulls.hpp"
#include "tarven_testing/fault_message.hpp"

namespace {

using namespace phys_collision;
using namespace phys_collision::collision_tasks;
using batches::PairItem;
using Eigen::Vector3f;
using shapes::ConvexHullWide;
using shapes::convex_hull::build_hull_from_convex_polygons;
using shapes::convex_hull::ConvexHullConstructState;

TEST(ConvexHullPolygons, BoxKeepsSixOutwardQuadsAndItsMassProperties) {
  // A box off the origin, given with mixed windings.
  polygon_hulls::Polyhedron p = polygon_hulls::box({0.5f, 1.0f, 1.5f});
  // Off the origin, a builder that took the origin as the inside point would orient faces wrongly,
  // and the centre of mass has a non-zero value to match.
  for (Vector3f& v : p.vertices) v += Vector3f(1, 2, 3);
  // Turns the first quad around, so the builder has to correct its winding for the outward check
  // below to pass.
  std::reverse(p.indices.begin(), p.indices.begin() + 4);
  const auto hull = polygon_hulls::build(p);
  // Polygons are kept whole; the same box given as triangles would have twelve faces.
  ASSERT_EQ(hull.face_count(), 6u);
  // The arguments of `box` are half extents, so the sides are 1, 2 and 3: the volume is 6 and the
  // surface 2 · (2 + 3 + 6) = 22.
  EXPECT_NEAR(hull.volume(), 6.0f, 1e-5f);
  EXPECT_NEAR(hull.surface_area(), 22.0f, 1e-5f);
  EXPECT_TRUE(hull.center_of_mass().isApprox(Vector3f(1, 2, 3), 1e-5f)) << hull.center_of_mass().transpose();
  for (std::uint32_t f = 0; f < 6; ++f) {
    const auto face = hull.face_vertices(f);
    ASSERT_EQ(face.size(), 4u);
    const auto at = [&](std::size_t k) { return hull.vertex(face[k].bundle * 4u + face[k].lane); };
    // Three consecutive corners give the winding's normal, and its dot product with the direction
    // from the box centre to the face centre is positive only if the face is counter-clockwise
    // from outside.
    const Vector3f normal = (at(1) - at(0)).cross(at(2) - at(0));
    const Vector3f centre = (at(0) + at(1) + at(2) + at(3)) / 4.0f;
    EXPECT_GT(normal.dot(centre - Vector3f(1, 2, 3)), 0.0f) << "face " << f << " runs counter-clockwise from outside";
  }
}

TEST(ConvexHullPolygons, RejectsMalformedInput) {
  const polygon_hulls::Polyhedron box = polygon_hulls::box(Vector3f::Constant(0.5f));
  struct Bad {
    const char* name;
    std::function<void(polygon_hulls::Polyhedron&)> change;
  };
  // The intact box has 8 vertices, 6 faces of 4 corners and 24 indices. Index 8 is thus the first
  // out of range, and a start of 30 lies past the index list. Setting the second start to 2 leaves
  // the first face with two corners.
  const Bad cases[] = {
      {"three vertices", [](auto& p) { p.vertices.resize(3); }},
      {"three faces",
       [](auto& p) {
         p.face_starts.resize(3);
         // The indices shrink along with the starts, 3 · 4 = 12, so the face count is the only
         // thing wrong.
         p.indices.resize(12);
       }},
      {"first start not 0", [](auto& p) { p.face_starts[0] = 1; }},
      {"face of two vertices", [](auto& p) { p.face_starts[1] = 2; }},
      {"start past the end", [](auto& p) { p.face_starts[5] = 30; }},
      {"index out of range", [](auto& p) { p.indices[7] = 8; }},
      {"face without area",
       [](auto& p) {
         // Three of the four corners coincide, which leaves a line. One such face refuses the
         // whole hull, whereas the triangle mesh builder skips a triangle without area.
         p.indices[1] = p.indices[0];
         p.indices[2] = p.indices[0];
       }},
  };
  for (const Bad& c : cases) {
    // Each case changes a fresh copy, so no damage carries over to the next one.
    polygon_hulls::Polyhedron p = box;
    c.change(p);
    EXPECT_FALSE(build_hull_from_convex_polygons(p.vertices, p.face_starts, p.indices).has_value()) << c.name;
  }
  polygon_hulls::Polyhedron flat = box;
  for (Vector3f& v : flat.vertices) v.y() = v.x();  // every vertex on the plane y = x
  // A side with constant x becomes points (x, x, z), a mere segment. The input is therefore
  // refused, not built with the state `VolumeTooSmall`.
  const auto squashed = build_hull_from_convex_polygons(flat.vertices, flat.face_starts, flat.indices);
  EXPECT_FALSE(squashed.has_value()) << "the faces along y = x have no area";
}

// The sides of a box 0.2 mm wide have doubled areas of 4e-8, below 2⁻²³, yet far above
// the rounding of their own size: the faces keep their planes and the box builds (its
// volume, 8e-12, is below 2⁻²³, hence the state). A face whose doubled area is within
// rounding of its size has no direction and is refused.
TEST(ConvexHullPolygons, SmallFacesKeepTheirPlanes) {
  const polygon_hulls::Polyhedron box = polygon_hulls::box(Vector3f::Constant(1e-4f));
  const auto built = build_hull_from_convex_polygons(box.vertices, box.face_starts, box.indices);
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->first.face_count(), 6u);
  // The tolerance is scaled to the value: the 1e-5 used for the larger box would accept a volume
  // of zero here.
  EXPECT_NEAR(built->first.volume(), 8e-12f, 1e-17f);
  EXPECT_EQ(built->second, shapes::convex_hull::ConvexHullConstructState::VolumeTooSmall);

  using shapes::convex_hull::face_vector_area;
  // Both triangles share a base of length 1 and differ only in height: 1e-3 for `thin`, 2.4e-8 for
  // `sliver`. The latter is below the float rounding step at 1, about 1.2e-7.
  const std::vector<Vector3f> corners{{0, 0, 0}, {1, 0, 0}, {0.5f, 1e-3f, 0}, {0.5f, 2.4e-8f, 0}};
  const std::vector<std::uint32_t> thin{0, 1, 2};
  const std::vector<std::uint32_t> sliver{0, 1, 3};
  ASSERT_TRUE(face_vector_area(corners, thin).has_value());
  // The vector's length is twice the triangle's area: base 1 times height 1e-3, without the half.
  EXPECT_NEAR(face_vector_area(corners, thin)->z(), 1e-3f, 1e-9f);
  EXPECT_FALSE(face_vector_area(corners, sliver).has_value());
}

TEST(SelectRangeOnSegmentVsHullFace, ClipsALineToTheFacePrism) {
  using convex_hull_tester_steps::select_range_on_segment_vs_hull_face;
  const auto hull = polygon_hulls::build(polygon_hulls::box(Vector3f::Constant(0.5f)));
  // Face 3 of this box has to be the one at y = +0.5, because `up` is passed as its normal in the
  // calls below.
  const auto top = hull.face_vertices(3);
  const Vector3f up = Vector3f::UnitY();

  // Along x through the face: entering at x = −0.5, leaving at x = +0.5 (from x0 = 0.2).
  const auto across = select_range_on_segment_vs_hull_face(Vector3f::UnitX(), {0.2f, 0.6f, 0.1f}, up, hull, top, 2.0f);
  // The bounds come back as fractions and are divided only here. The line starts at x = 0.2, so it
  // enters at −0.5 − 0.2 = −0.7 and leaves at 0.5 − 0.2 = 0.3.
  EXPECT_NEAR(across.num_min / across.den_min, -0.7f, 1e-6f);
  EXPECT_NEAR(across.num_max / across.den_max, 0.3f, 1e-6f);

  // Parallel to every side plane: no bound at all.
  const auto upright = select_range_on_segment_vs_hull_face(up, {0.1f, 0.6f, 0.1f}, up, hull, top, 2.0f);
  // The lower bound has a denominator of −1, so this fraction stands for the most negative float.
  // The half length of 2 is not applied as a limit: a caller gets an unbounded range and has to
  // clamp it itself.
  EXPECT_EQ(upright.num_min, 3.4028235e38f);
  EXPECT_EQ(upright.den_min, -1.0f);
  EXPECT_EQ(upright.num_max, 3.4028235e38f);
  EXPECT_EQ(upright.den_max, 1.0f);

  // Nearly parallel to the x side planes (R²/|e|² between 1e-5 and 3e-4): their
  // bounds are blended towards ±half_length.
  const Vector3f grazing = Vector3f(0.01f, 0, 1).normalized();
  // The direction's x part is about 0.01, so the squared ratio is 1e-4, inside the blending band.
  // Unblended, the x planes would be crossed near ±50; blended or not, they must not displace the
  // z planes' bounds at about ±0.500025.
  const auto blended = select_range_on_segment_vs_hull_face(grazing, {0, 0.6f, 0}, up, hull, top, 2.0f);
  const float lower = blended.num_min / blended.den_min;
  const float upper = blended.num_max / blended.den_max;
  EXPECT_NEAR(lower, -0.5f / grazing.z(), 1e-5f) << "the z side planes bound it";
  EXPECT_NEAR(upper, 0.5f / grazing.z(), 1e-5f);
}

/// Runs the test of `Record` on one pair of `Item` without a container.
template <class Record, class Item>
std::string fault_without_container(Item item) {
  // The item is taken by value, so setting the margin leaves the caller's pair alone.
  item.margin = 0.1f;
  return fault_message([&] { pair_test_runner::run<Record>(std::span<const Item>(&item, 1), nullptr); });
}

TEST(ConvexHullTesters, FaultWithoutAContainer) {
  using namespace shapes::shape;
  using pairs::StandardPairWide;
  // There are two wordings: the capsule and cuboid testers report a missing container with a
  // message of their own, the others with this one.
  const std::string for_hulls = "ShapeContainer is required for ConvexHullWide";
  EXPECT_EQ((fault_without_container<pairs::SphereIncludingPairWide<ConvexHullWide>>(
                PairItem<Sphere, ConvexHull>{Sphere{1}, ConvexHull{0}})),
            for_hulls);
  // The extra parentheses around the call are required: the macro would otherwise split its
  // arguments at the comma inside `StandardPairWide<...>`.
  EXPECT_EQ((fault_without_container<StandardPairWide<shapes::CapsuleWide, ConvexHullWide>>(
                PairItem<Capsule, ConvexHull>{Capsule{1, 1}, ConvexHull{0}})),
            "container must be Some");
  EXPECT_EQ((fault_without_container<StandardPairWide<shapes::CuboidWide, ConvexHullWide>>(
                PairItem<Cuboid, ConvexHull>{Cuboid{Vector3f::Ones()}, ConvexHull{0}})),
            "container must be Some");
  EXPECT_EQ((fault_without_container<pairs::FliplessPairWide<ConvexHullWide>>(
                PairItem<ConvexHull, ConvexHull>{ConvexHull{0}, ConvexHull{0}})),
            for_hulls);
  EXPECT_EQ((fault_without_container<StandardPairWide<shapes::CylinderWide, ConvexHullWide>>(
                PairItem<Cylinder, ConvexHull>{Cylinder{1, 1}, ConvexHull{0}})),
            for_hulls);
  EXPECT_EQ((fault_without_container<StandardPairWide<ConvexHullWide, shapes::InfinitePlaneWide>>(
                PairItem<ConvexHull, InfinitePlane>{ConvexHull{0}, InfinitePlane{}})),
            for_hulls);
}

TEST(ConvexHullTesters, AnUnknownHullFaults) {
  using namespace shapes::shape;
  polygon_hulls::Hulls hulls;
  hulls.add(polygon_hulls::box(Vector3f::Constant(0.5f)));
  // The low 32 bits are the slot and the high 32 bits the generation. Slot 0 is occupied, so the
  // fault comes from the generation alone: an id that does not match the stored one must not reach
  // the hull now in that slot.
  PairItem<Sphere, ConvexHull> item{Sphere{1}, ConvexHull{0x2'00000000}};  // slot 0, generation 2 of 1
  EXPECT_EQ(fault_message([&] {
              pair_test_runner::run<pairs::SphereIncludingPairWide<ConvexHullWide>>(
                  std::span<const PairItem<Sphere, ConvexHull>>(&item, 1), &hulls.container);
            }),
            "invalid shape id");
  // Slot 7 was never filled, as the container holds a single hull. It gives the same message as a
  // wrong generation, this time with the hull as shape A.
  PairItem<ConvexHull, InfinitePlane> on_plane{ConvexHull{7}};
  EXPECT_EQ(fault_message([&] {
              pair_test_runner::run<pairs::StandardPairWide<ConvexHullWide, shapes::InfinitePlaneWide>>(
                  std::span<const PairItem<ConvexHull, InfinitePlane>>(&on_plane, 1), &hulls.container);
            }),
            "invalid shape id");
}

/// Four pairs of A and B in random poses, A within reach of B.
template <class Item, class A, class B>
std::vector<Item> random_items(unsigned seed, A a, B b) {
  // Every call starts its own generator from the seed. The draws follow each other in one
  // sequence, so reordering the lines in the loop changes all the poses.
  pair_test_runner::RandomPoses random(seed);
  std::vector<Item> items(4);
  for (Item& item : items) {
    item.shape_a = a;
    item.shape_b = b;
    item.orientation_a = random.orientation();
    item.orientation_b = random.orientation();
    item.offset_b = random.vector(0.9f);
    item.margin = 0.05f;
  }
  return items;
}

TEST(ConvexHullTesters, LanesOfOneCallEqualThePairsTestedAlone) {
  using namespace shapes::shape;
  using pairs::StandardPairWide;
  polygon_hulls::Hulls hulls;
  const ConvexHull box{hulls.add(polygon_hulls::box({0.5f, 0.3f, 0.4f}), Vector3f(0.1f, -0.05f, 0.02f))};
  const ConvexHull prism{hulls.add(polygon_hulls::prism(7, 0.4f, 0.3f))};
  // Odd seeds use the box as B and even seeds the prism, so each tester meets both hulls.
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    const ConvexHull b = seed % 2 ? box : prism;
    const auto spheres = random_items<PairItem<Sphere, ConvexHull>>(seed, Sphere{0.3f}, b);
    // The number after the span is the contact slot count: one for a sphere, two for a capsule and
    // four for the remaining pairs, the same counts the random pose test uses.
    pair_test_runner::expect_lanes_match_single_calls<pairs::SphereIncludingPairWide<ConvexHullWide>>(
        std::span(spheres), 1, &hulls.container);
    const auto capsules = random_items<PairItem<Capsule, ConvexHull>>(seed, Capsule{0.3f, 0.2f}, b);
    pair_test_runner::expect_lanes_match_single_calls<StandardPairWide<shapes::CapsuleWide, ConvexHullWide>>(
        std::span(capsules), 2, &hulls.container);
    const auto cuboids = random_items<PairItem<Cuboid, ConvexHull>>(seed, Cuboid{{0.3f, 0.2f, 0.25f}}, b);
    pair_test_runner::expect_lanes_match_single_calls<StandardPairWide<shapes::CuboidWide, ConvexHullWide>>(
        std::span(cuboids), 4, &hulls.container);
    const auto cylinders = random_items<PairItem<Cylinder, ConvexHull>>(seed, Cylinder{0.25f, 0.3f}, b);
    pair_test_runner::expect_lanes_match_single_calls<StandardPairWide<shapes::CylinderWide, ConvexHullWide>>(
        std::span(cylinders), 4, &hulls.container);
    // Together with the choice of `b`, eight seeds cover all four combinations: seed 1 is prism on
    // box, 2 prism on prism, 3 box on box and 6 box on prism.
    const auto pairs_of_hulls = random_items<PairItem<ConvexHull, ConvexHull>>(seed, seed % 3 ? prism : box, b);
    pair_test_runner::expect_lanes_match_single_calls<pairs::FliplessPairWide<ConvexHullWide>>(
        std::span(pairs_of_hulls), 4, &hulls.container);
    // The lambda is called at once so that the list can be adjusted and still end up const.
    const auto on_plane = [&] {
      auto items = random_items<PairItem<ConvexHull, InfinitePlane>>(seed, b, InfinitePlane{});
      // The plane's distance from the hull's origin is at most the length of the offset, so
      // halving it brings the hull closer to the plane.
      for (auto& item : items) item.offset_b *= 0.5f;
      return items;
    }();
    pair_test_runner::expect_lanes_match_single_calls<StandardPairWide<ConvexHullWide, shapes::InfinitePlaneWide>>(
        std::span(on_plane), 4, &hulls.container);
  }
}

}  // namespace
