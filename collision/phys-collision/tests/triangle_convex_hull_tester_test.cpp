// Convex hulls against one large triangle: resting on its front, across an edge,
// behind it, sunk below a height field's surface, on a knife edge, and the lanes of
// one call against single calls.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/triangle_convex_hull_tester.hpp"
#include "polygon_hulls.hpp"
#include "tarven_testing/fault_message.hpp"

namespace triangle_convex_hull_tester_test {

namespace {

using namespace pair_test_runner;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::StandardPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
using phys_collision::shapes::ShapeId;
using phys_collision::shapes::shape::ConvexHull;
using phys_collision::shapes::triangle::Triangle;
namespace shapes = phys_collision::shapes;

using Item = PairItem<Triangle, ConvexHull>;
using Mesh = StandardPairWide<shapes::TriangleWide, shapes::ConvexHullWide>;
using Field = StandardPairWide<shapes::HFieldTriangleWide, shapes::ConvexHullWide>;

// (b − a) × (c − a) points to −y: the front (above a height field) is +y.
const Triangle LARGE{Vector3f(-10, 0, -10), Vector3f(20, 0, -10), Vector3f(-10, 0, 20)};
// The same orientation, its edge c → a along x = 0 (the triangle covers x ≥ 0).
const Triangle EDGE_AT_X0{Vector3f(0, 0, -10), Vector3f(20, 0, -10), Vector3f(0, 0, 20)};
const Triangle NO_AREA{Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
const Quaternionf TURN(Eigen::AngleAxisf(0.7f, Vector3f(1, 2, 3).normalized()));
const Vector3f DOWN(0, -1, 0);

struct Hulls {
  Hulls() {
    box = hulls.add(polygon_hulls::box(Vector3f(0.5f, 0.5f, 0.5f)));
    // Its origin half-way up, its knife edge at y = −0.5.
    polygon_hulls::Polyhedron standing = polygon_hulls::wedge(0.05f, 1.0f, 0.25f);
    for (Vector3f& v : standing.vertices) v.y() -= 0.5f;
    wedge = hulls.add(standing);
  }
  polygon_hulls::Hulls hulls;
  ShapeId box;
  ShapeId wedge;
};

/// The triangle at the origin and the hull at `centre` of its frame, the whole pair
/// turned by `turn`.
Item posed(const Triangle& triangle, ShapeId hull, const Vector3f& centre, const Quaternionf& turn, float margin) {
  Item item;
  item.shape_a = triangle;
  item.shape_b = ConvexHull{hull};
  item.orientation_a = turn;
  item.orientation_b = turn;
  item.offset_b = turn * centre;
  item.margin = margin;
  return item;
}

enum class Kind { Mesh, Field };

struct Case {
  const char* name;
  Kind kind;
  const Triangle* triangle;
  bool wedge;
  Vector3f centre;
  float margin;
  std::size_t count;
  Vector3f normal;  // in the triangle's frame
  float depth;
  std::vector<std::uint32_t> required_ids;
};

TEST(TriangleConvexHull, ContactsAgainstALargeTriangle) {
  const Hulls h;
  const Case cases[] = {
      {"mesh: box resting flat", Kind::Mesh, &LARGE, false, {1, 0.49f, 1}, 0.0f, 4, DOWN, 0.01f, {}},
      {"mesh: box within the margin", Kind::Mesh, &LARGE, false, {1, 0.55f, 1}, 0.1f, 4, DOWN, -0.05f, {}},
      {"mesh: box beyond the margin", Kind::Mesh, &LARGE, false, {1, 0.7f, 1}, 0.1f, 0, DOWN, 0, {}},
      {"mesh: box behind the triangle", Kind::Mesh, &LARGE, false, {1, -0.49f, 1}, 0.0f, 0, DOWN, 0, {}},
      {"mesh: box across an edge", Kind::Mesh, &EDGE_AT_X0, false, {0, 0.49f, 0}, 0.0f, 4, DOWN, 0.01f, {4, 5}},
      {"mesh: box beside an edge", Kind::Mesh, &EDGE_AT_X0, false, {-0.45f, 0.3f, 0}, 0.0f, 1, {1, 0, 0}, 0.05f, {0}},
      {"mesh: wedge on its knife edge", Kind::Mesh, &LARGE, true, {0, 0.49f, 0}, 0.0f, 1, DOWN, 0.01f, {0}},
      {"mesh: no area", Kind::Mesh, &NO_AREA, false, {0, 0.49f, 0}, 0.0f, 0, DOWN, 0, {}},
      {"field: box resting flat", Kind::Field, &LARGE, false, {1, 0.49f, 1}, 0.0f, 4, DOWN, 0.01f, {}},
      {"field: box sunk below the surface", Kind::Field, &LARGE, false, {1, -0.2f, 1}, 0.0f, 1, DOWN, 0.7f, {256}},
      {"field: box beside an edge takes the face normal", Kind::Field, &EDGE_AT_X0, false, {-0.45f, 0.3f, 0}, 0.0f,
       4, DOWN, 0.2f, {4, 5}},
      {"field: wedge on its knife edge", Kind::Field, &LARGE, true, {0, 0.49f, 0}, 0.0f, 1, DOWN, 0.01f, {0}},
      {"field: no area", Kind::Field, &NO_AREA, false, {0, 0.49f, 0}, 0.0f, 0, DOWN, 0, {}},
  };
  for (const Case& c : cases) {
    for (const Quaternionf& turn : {Quaternionf::Identity(), TURN}) {
      SCOPED_TRACE(c.name);
      const Item item = posed(*c.triangle, c.wedge ? h.wedge : h.box, c.centre, turn, c.margin);
      const ConvexContactManifold m = c.kind == Kind::Mesh ? run_one<Mesh>(item, 4, &h.hulls.container)
                                                           : run_one<Field>(item, 4, &h.hulls.container);
      ASSERT_EQ(m.count, c.count);
      if (c.count == 0) continue;
      EXPECT_TRUE((turn.conjugate() * m.normal).isApprox(c.normal, 1e-3f));
      std::vector<std::uint32_t> ids;
      for (std::size_t k = 0; k < m.count; ++k) {
        const Vector3f p = turn.conjugate() * m.contacts[k].offset;
        EXPECT_NEAR(m.contacts[k].depth, c.depth, 1e-3f) << "slot " << k;
        ids.push_back(m.contacts[k].feature_id);
        if (c.required_ids == std::vector<std::uint32_t>{256}) {
          // The box's lowest point, its half height 0.5 below the centre (the depth is
          // that point's under the plane).
          EXPECT_TRUE(p.isApprox(c.centre + 0.5f * c.normal, 1e-4f));
        } else {
          // On the triangle (its plane, or its edge x = 0 for a sideways normal),
          // within the hull's reach.
          EXPECT_NEAR(p.dot(c.normal), 0.0f, 1e-3f);
          EXPECT_GE(p.x(), c.triangle == &EDGE_AT_X0 ? -1e-4f : -10.0f);
          EXPECT_LE((p - c.centre).cwiseAbs().maxCoeff(), 0.5f + c.margin + 1e-3f);
        }
      }
      for (const std::uint32_t id : c.required_ids) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "feature id " << id;
      }
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "feature ids repeat";
    }
  }
}

TEST(TriangleConvexHull, LanesOfOneCallMatchSingleCalls) {
  const Hulls h;
  const Item items[] = {
      posed(LARGE, h.box, {1, 0.49f, 1}, TURN, 0.0f),
      posed(EDGE_AT_X0, h.box, {0, 0.49f, 0}, Quaternionf::Identity(), 0.0f),
      posed(LARGE, h.wedge, {0, 0.49f, 0}, TURN, 0.0f),
      posed(LARGE, h.box, {1, -0.2f, 1}, Quaternionf::Identity(), 0.05f),
  };
  expect_lanes_match_single_calls<Mesh>(std::span<const Item>(items), 4, &h.hulls.container);
  expect_lanes_match_single_calls<Field>(std::span<const Item>(items), 4, &h.hulls.container);
}

TEST(TriangleConvexHull, MissingContainerOrHullFaults) {
  const Hulls h;
  const Item lost = posed(LARGE, h.box + 7, {0, 0.49f, 0}, Quaternionf::Identity(), 0.0f);
  EXPECT_EQ(fault_message([&] { run_one<Mesh>(posed(LARGE, h.box, Vector3f::Zero(), TURN, 0.0f), 4, nullptr); }),
            "ShapeContainer is required for ConvexHullWide");
  EXPECT_EQ(fault_message([&] { run_one<Field>(lost, 4, &h.hulls.container); }), "hull must exist");
}

}  // namespace

}  // namespace triangle_convex_hull_tester_test
