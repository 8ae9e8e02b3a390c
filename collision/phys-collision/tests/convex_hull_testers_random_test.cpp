// Random poses with A pushed a little into B (or held within the margin above it):
// every contact a hull tester reports lies on A's surface, and moving it by depth
// along the normal lands on B's surface.

#include <cmath>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>
#include <Eigen/Core>
#include <Eigen/Geometry>

#include "least_overlap.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/capsule_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_infinite_plane_tester.hpp"
#include "phys_collision/collision_tasks/cuboid_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/cylinder_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/sphere_convex_hull_tester.hpp"
#include "polygon_hulls.hpp"

namespace {

using namespace phys_collision;
using namespace phys_collision::collision_tasks;
using batches::PairItem;
using Eigen::Vector3d;
using Eigen::Vector3f;
using least_overlap::Posed;
using narrow_phase_fixtures::Pose;
using shapes::ConvexHullWide;
using shapes::shape::Capsule;
using shapes::shape::ConvexHull;
using shapes::shape::Cuboid;
using shapes::shape::Cylinder;
using shapes::shape::InfinitePlane;
using shapes::shape::Shape;
using shapes::shape::Sphere;

/// A hull of the container at `pose`.
Posed posed_hull(const shapes::convex_hull::ConvexHull& hull, const Pose& pose) {
  const Eigen::Quaterniond q = pose.orientation.cast<double>();
  const Vector3d position = pose.position.cast<double>();
  const Vector3d shift = hull.shift().value_or(Vector3f::Zero()).cast<double>();
  return {[&hull, q, position](const Vector3d& p) {
            return polygon_hulls::face_distance(hull, (q.conjugate() * (p - position)).cast<float>());
          },
          [&hull, q, position, shift](const Vector3d& m) {
            const Vector3d local = q.conjugate() * m;
            double best = -INFINITY;
            for (std::uint32_t k = 0; k < hull.point_count(); ++k) {
              best = std::max(best, (hull.vertex(k).cast<double>() + shift).dot(local));
            }
            return position.dot(m) + best;
          }};
}

/// The infinite plane at `pose` (support only along its normal, where it is 0).
Posed posed_plane(const Pose& pose) {
  const Vector3d up = pose.orientation.cast<double>() * Vector3d::UnitY();
  const Vector3d position = pose.position.cast<double>();
  return {[up, position](const Vector3d& p) { return up.dot(p - position); },
          [up, position](const Vector3d&) { return up.dot(position); }};
}

struct Scene {
  polygon_hulls::Hulls hulls;
  Posed posed(const Shape& shape, const Pose& pose) const {
    if (const auto* h = shape.get<ConvexHull>()) return posed_hull(hulls.get(h->shape_id), pose);
    if (shape.get<InfinitePlane>() != nullptr) return posed_plane(pose);
    return least_overlap::posed(shape, pose);
  }
};

/// How a tester's contacts relate to the surfaces.
struct Expect {
  /// Contacts stand on an axis point moved by this radius against the normal.
  float inset = 0.0f;
  /// Contacts carried along the normal land on the plane of one of B's faces, not
  /// always inside that face (side lines clipped against a face prism).
  bool on_face_plane = false;
  /// Every contact has depth ≥ −margin (side contacts of cylinders need not).
  bool within_margin = true;
  /// How far a contact may lie off A's surface.
  double off_a = 3e-4;
};

/// Distance from the shape-frame point `p` to the nearest face plane of `hull`.
double face_plane_distance(const shapes::convex_hull::ConvexHull& hull, const Vector3d& p) {
  double nearest = INFINITY;
  for (std::uint32_t f = 0; f < hull.face_count(); ++f) {
    const auto& bundle = hull.bounding_planes()[f / 4];
    const std::size_t lane = f % 4;
    const Vector3d n(bundle.normal_x[lane], bundle.normal_y[lane], bundle.normal_z[lane]);
    nearest = std::min(nearest, std::fabs(n.dot(p) - bundle.offset[lane]));
  }
  return nearest;
}

/// Runs 60 random poses of (a, b): B at the origin, A over a random face of B (or
/// over the plane) near the face's middle, touching its plane and then pushed up to
/// 0.08 further in along its normal (margin 0.02). Checks
/// each contact p: |sd_A(p + inset·n) + inset| and |sd_B(p + depth·n)| within 3e-4.
template <class Record, class A, class B>
void check_random_poses(Scene& scene, const A& a, const B& b, std::size_t slots, const Expect& expect, unsigned seed) {
  const float inset = expect.inset;
  pair_test_runner::RandomPoses random(seed);
  std::size_t with_contacts = 0;
  for (int trial = 0; trial < 60; ++trial) {
    PairItem<A, B> item;
    item.shape_a = a;
    item.shape_b = b;
    item.orientation_a = random.orientation();
    item.orientation_b = random.orientation();
    item.margin = 0.02f;
    const Pose pose_b{Vector3f::Zero(), item.orientation_b};
    const Posed posed_b = scene.posed(Shape(b), pose_b);
    const Posed centred_a = scene.posed(Shape(a), {Vector3f::Zero(), item.orientation_a});
    // Over the plane, or over a random face of the hull somewhere near its middle.
    const Eigen::Quaternionf q_b = item.orientation_b;
    Vector3f u = q_b * Vector3f::UnitY();
    Vector3f foot = Vector3f::Zero();
    if constexpr (std::is_same_v<B, ConvexHull>) {
      const auto& hull = scene.hulls.get(b.shape_id);
      const auto face = static_cast<std::uint32_t>(random.uniform(0.0f, static_cast<float>(hull.face_count()) - 0.01f));
      const auto& bundle = hull.bounding_planes()[face / 4];
      const std::size_t lane = face % 4;
      const Vector3f normal(bundle.normal_x[lane], bundle.normal_y[lane], bundle.normal_z[lane]);
      const Vector3f centroid(bundle.centroid_x[lane], bundle.centroid_y[lane], bundle.centroid_z[lane]);
      const Vector3f across = random.vector(0.15f);
      u = q_b * normal;
      foot = q_b * (centroid + hull.shift().value_or(Vector3f::Zero()) + across - normal * normal.dot(across));
    }
    const float push = random.uniform(0.0f, 0.08f);
    const Vector3f position_a = foot + u * (static_cast<float>(centred_a.support(-u.cast<double>())) - push);
    item.offset_b = -position_a;
    const Posed posed_a = scene.posed(Shape(a), {position_a, item.orientation_a});

    const auto m = pair_test_runner::run_one<Record>(item, slots, &scene.hulls.container);
    with_contacts += m.count > 0;
    EXPECT_NEAR(m.normal.norm(), 1.0f, 1e-5f);
    for (std::size_t k = 0; k < m.count; ++k) {
      const Vector3f normal = m.normal;
      const Vector3d n = normal.cast<double>();
      const Vector3f point = position_a + m.contacts[k].offset;
      const Vector3d p = point.cast<double>();
      EXPECT_NEAR(posed_a.distance(p + inset * n) + inset, 0.0, expect.off_a)
          << "trial " << trial << " contact " << k << " of " << m.count << " push " << push << " feature "
          << m.contacts[k].feature_id << " depth " << m.contacts[k].depth;
      const Vector3d on_b = p + m.contacts[k].depth * n;
      if constexpr (std::is_same_v<B, ConvexHull>) {
        if (expect.on_face_plane) {
          const Vector3f local = item.orientation_b.conjugate() * on_b.cast<float>();
          const auto& hull = scene.hulls.get(b.shape_id);
          const Vector3f shift = hull.shift().value_or(Vector3f::Zero());
          EXPECT_LT(face_plane_distance(hull, (local - shift).cast<double>()), 3e-4)
              << "trial " << trial << " contact " << k << " push " << push;
          continue;
        }
      }
      EXPECT_NEAR(posed_b.distance(on_b), 0.0, 3e-4) << "trial " << trial << " contact " << k << " push " << push;
      if (expect.within_margin) {
        EXPECT_GE(m.contacts[k].depth, -item.margin);
      }
    }
  }
  EXPECT_GT(with_contacts, 30u) << "most poses touch";
}

TEST(ConvexHullTestersRandomPoses, ContactsLieOnBothSurfaces) {
  Scene scene;
  const ConvexHull box{scene.hulls.add(polygon_hulls::box({0.5f, 0.3f, 0.4f}), Vector3f(0.1f, -0.05f, 0.02f))};
  const ConvexHull prism{scene.hulls.add(polygon_hulls::prism(7, 0.4f, 0.3f))};
  for (const ConvexHull& b : {box, prism}) {
    SCOPED_TRACE(b.shape_id == box.shape_id ? "box hull" : "prism hull");
    {
      SCOPED_TRACE("sphere");
      check_random_poses<pairs::SphereIncludingPairWide<ConvexHullWide>>(scene, Sphere{0.3f}, b, 1, {}, 1);
    }
    {
      SCOPED_TRACE("capsule");
      check_random_poses<pairs::StandardPairWide<shapes::CapsuleWide, ConvexHullWide>>(
          scene, Capsule{0.3f, 0.2f}, b, 2, {.inset = 0.2f, .on_face_plane = true}, 2);
    }
    {
      SCOPED_TRACE("cuboid");
      check_random_poses<pairs::StandardPairWide<shapes::CuboidWide, ConvexHullWide>>(
          scene, Cuboid{{0.3f, 0.2f, 0.25f}}, b, 4, {}, 3);
    }
    {
      SCOPED_TRACE("cylinder");
      check_random_poses<pairs::StandardPairWide<shapes::CylinderWide, ConvexHullWide>>(
          scene, Cylinder{0.25f, 0.3f}, b, 4, {.on_face_plane = true, .within_margin = false}, 4);
    }
    {
      // Edge ends within 0.02·s (in edge parameter) short of A's side planes are
      // snapped onto them: such contacts may lie off A's face by that much.
      SCOPED_TRACE("hull");
      check_random_poses<pairs::FliplessPairWide<ConvexHullWide>>(scene, b.shape_id == box.shape_id ? prism : box, b, 4,
                                                                  {.off_a = 0.01}, 5);
    }
    {
      SCOPED_TRACE("plane");
      check_random_poses<pairs::StandardPairWide<ConvexHullWide, shapes::InfinitePlaneWide>>(scene, b, InfinitePlane{},
                                                                                             4, {}, 6);
    }
  }
}

}  // namespace
