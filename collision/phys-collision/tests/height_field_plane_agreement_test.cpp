// A shape on a height field gets the contacts it gets on a plane of the same slope:
// the same deepest depth, and contact points that hold up its centre as the plane's
// do (the field's points span a support polygon containing the centre, with as much
// room around it). Boxes, upright cylinders, hexagonal prisms and lying capsules,
// flat, tilted and on ramps, over fields of several resolutions. A lying capsule
// whose axis runs over the triangles' edges (a grid line, a diagonal, the border, or
// just beside and across them) gets the depth of the ground under each point of it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/height_field/plugin.hpp"
#include "polygon_hulls.hpp"

namespace height_field_plane_agreement {

using namespace phys_collision::shapes::shape;
using Eigen::Quaternionf;
using Eigen::Vector2f;
using Eigen::Vector3f;
using narrow_phase_fixtures::Pose;
using narrow_phase_fixtures::RecordingCallback;
using phys_collision::collision_tasks::batches::Batches;
using phys_collision::height_field::plugin::HeightFieldPlugin;
using FieldShape = phys_collision::height_field::shape::HeightField;

constexpr float MARGIN = 0.01f;
constexpr float SPAN = 2.0f;  // the field's side

/// A contact in world axes: point (on the shape's surface for the plane convention of
/// offsets from A), normal from the ground to the shape, depth.
struct WorldContact {
  Vector3f point;
  Vector3f normal;
  float depth;
};

std::vector<WorldContact> contacts_of(const RecordingCallback& reports, const Vector3f& shape_position) {
  std::vector<WorldContact> out;
  for (const auto& report : reports.reports) {
    if (report.manifold.index() == 0) {
      const auto& m = report.convex();
      for (std::size_t k = 0; k < m.count; ++k) {
        out.push_back({shape_position + m.contacts[k].offset, m.normal, m.contacts[k].depth});
      }
    } else {
      const auto& m = report.concave();
      for (std::size_t k = 0; k < m.count; ++k) {
        out.push_back({shape_position + m.contacts[k].offset, m.contacts[k].normal, m.contacts[k].depth});
      }
    }
  }
  return out;
}

/// Signed distance from `p` to the boundary of the convex hull of `points` (all in
/// the plane of the ground, coordinates along two unit tangents): positive inside.
/// Fewer than three points, or points on one line, hold nothing: −∞.
float room_inside(std::vector<Vector2f> points, const Vector2f& p) {
  std::sort(points.begin(), points.end(), [](const Vector2f& a, const Vector2f& b) {
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
  });
  const auto turn = [](const Vector2f& o, const Vector2f& a, const Vector2f& b) {
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
  };
  std::vector<Vector2f> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t start = hull.size();
    for (const Vector2f& q : points) {
      while (hull.size() >= start + 2 && turn(hull[hull.size() - 2], hull.back(), q) <= 1e-12f) hull.pop_back();
      hull.push_back(q);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  if (hull.size() < 3) return -INFINITY;
  float room = INFINITY;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const Vector2f a = hull[i];
    const Vector2f e = hull[(i + 1) % hull.size()] - a;
    room = std::min(room, (e.x() * (p.y() - a.y()) - e.y() * (p.x() - a.x())) / e.norm());
  }
  return room;
}

struct Ground {
  float slope;  // height rises by slope per unit of x
  Vector3f normal() const { return Vector3f(-slope, 1.0f, 0.0f).normalized(); }
  float height(float x) const { return slope * x; }
};

/// The field's surface: the triangles (p00, p10, p01) and (p01, p10, p11) of each
/// cell over the samples of `height` at the nodes, SPAN wide and centred on the origin.
struct Terrain {
  Terrain(const std::function<float(float, float)>& height, std::size_t samples)
      : samples(samples), cell(SPAN / static_cast<float>(samples - 1)) {
    for (std::size_t r = 0; r < samples; ++r) {
      for (std::size_t c = 0; c < samples; ++c) heights.push_back(height(node(c), node(r)));
    }
  }

  float node(std::size_t i) const { return cell * static_cast<float>(i) - SPAN / 2; }

  /// The plane of the triangle under (x, z), as a unit normal and the height there.
  std::pair<Vector3f, float> under(float x, float z) const {
    const auto index = [&](float w) {
      return std::clamp<std::size_t>(static_cast<std::size_t>(std::floor((w + SPAN / 2) / cell)), 0, samples - 2);
    };
    const std::size_t c = index(x), r = index(z);
    const float u = (x - node(c)) / cell, v = (z - node(r)) / cell;
    const auto at = [&](std::size_t dc, std::size_t dr) { return heights[(r + dr) * samples + c + dc]; };
    // Slopes along x and z of the triangle holding (u, v).
    const bool first = u + v <= 1.0f;
    const float sx = first ? at(1, 0) - at(0, 0) : at(1, 1) - at(0, 1);
    const float sz = first ? at(0, 1) - at(0, 0) : at(1, 1) - at(1, 0);
    const float y = first ? at(0, 0) + u * sx + v * sz : at(1, 1) - (1 - u) * sx - (1 - v) * sz;
    return {Vector3f(-sx / cell, 1.0f, -sz / cell).normalized(), y};
  }

  /// r less the distance from a point of the axis to the ground's plane under it.
  float depth(const Vector3f& axis_point, float radius) const {
    const auto [normal, y] = under(axis_point.x(), axis_point.z());
    return radius - (axis_point.y() - y) * normal.y();
  }

  std::size_t samples;
  float cell;
  std::vector<float> heights;
};

/// Field and plane for one ground, and the pushes of one shape onto each.
struct Scene {
  Scene(const Terrain& terrain, const Vector3f& plane_normal) {
    field = HeightField{HeightFieldPlugin::PLUGIN_ID,
                        hulls.container.set_mut<FieldShape>().insert(*FieldShape::new_basic(
                            terrain.samples, terrain.samples, terrain.heights, terrain.cell, terrain.cell))};
    prism = ConvexHull{hulls.add(polygon_hulls::prism(6, 0.09f, 0.05f))};
    batches.plugins.emplace(HeightFieldPlugin::PLUGIN_ID, std::make_unique<HeightFieldPlugin>());
    plane_pose.orientation = Quaternionf::FromTwoVectors(Vector3f::UnitY(), plane_normal);
  }

  std::vector<WorldContact> on(const Shape& shape, const Pose& pose, bool on_field) {
    batches.clear();
    narrow_phase_fixtures::push(batches, 0, shape, pose, on_field ? field : InfinitePlane{},
                                on_field ? Pose{} : plane_pose, MARGIN, &hulls.container);
    RecordingCallback reports;
    batches.execute(&hulls.container, reports);
    return contacts_of(reports, pose.position);
  }

  polygon_hulls::Hulls hulls;
  Shape field = HeightField{};
  Shape prism = ConvexHull{};
  Pose plane_pose;
  Batches batches;
};

struct Figures {
  float deepest = -INFINITY;
  float room = -INFINITY;  // of the centre inside the penetrating points' polygon
  float spread = 0.0f;     // the largest distance between two penetrating points
};

Figures figures(const std::vector<WorldContact>& contacts, const Vector3f& centre, const Vector3f& normal) {
  const Vector3f t1 = normal.unitOrthogonal();
  const Vector3f t2 = normal.cross(t1);
  Figures f;
  std::vector<Vector2f> points;
  for (const WorldContact& c : contacts) {
    f.deepest = std::max(f.deepest, c.depth);
    if (c.depth >= 0.0f) points.emplace_back(t1.dot(c.point), t2.dot(c.point));
  }
  f.room = room_inside(points, Vector2f(t1.dot(centre), t2.dot(centre)));
  for (const Vector2f& a : points) {
    for (const Vector2f& b : points) f.spread = std::max(f.spread, (a - b).norm());
  }
  return f;
}

TEST(HeightFieldPlaneAgreement, FlatBottomedShapesGetThePlanesDepthAndSupport) {
  struct ShapeCase {
    std::string name;
    Shape shape;
    float half_height;  // of the lowest point under the centre, along the normal
    Quaternionf turn;   // from the shape's frame to the ground's
  };
  struct PoseCase {
    Ground ground;
    Vector3f spot;  // x, z on the ground
    float yaw;      // about the normal
    float tilt;     // about the ground's first tangent
  };
  const Quaternionf lying(Eigen::AngleAxisf(static_cast<float>(M_PI / 2), Vector3f::UnitZ()));
  const PoseCase poses[] = {
      {{0.0f}, {0.013f, 0, -0.021f}, 0.0f, 0.0f},   {{0.0f}, {0.31f, 0, 0.27f}, 0.7f, 0.0f},
      {{0.0f}, {-0.2f, 0, 0.05f}, 0.3f, 0.004f},    {{0.15f}, {0.013f, 0, -0.021f}, 0.0f, 0.0f},
      {{0.15f}, {0.4f, 0, -0.3f}, 1.1f, -0.003f},   {{0.075f}, {-0.37f, 0, 0.12f}, 2.0f, 0.002f},
  };
  for (const std::size_t samples : {11u, 41u, 81u}) {
    for (const PoseCase& p : poses) {
      Scene scene(Terrain([&](float x, float) { return p.ground.height(x); }, samples), p.ground.normal());
      const ShapeCase shapes[] = {
          {"box", Cuboid{Vector3f(0.1f, 0.05f, 0.08f)}, 0.05f, Quaternionf::Identity()},
          {"cylinder", Cylinder{0.05f, 0.08f}, 0.05f, Quaternionf::Identity()},
          {"prism", scene.prism, 0.05f, Quaternionf::Identity()},
          {"capsule", Capsule{0.12f, 0.03f}, 0.03f, lying},
      };
      const Vector3f n = p.ground.normal();
      const Quaternionf to_ground = Quaternionf::FromTwoVectors(Vector3f::UnitY(), n);
      const Quaternionf yaw(Eigen::AngleAxisf(p.yaw, n));
      const Quaternionf tilt(Eigen::AngleAxisf(p.tilt, to_ground * Vector3f::UnitX()));
      for (const ShapeCase& s : shapes) {
        SCOPED_TRACE(s.name + " on " + std::to_string(samples) + " samples, slope " + std::to_string(p.ground.slope) +
                     " at " + std::to_string(p.spot.x()) + ", " + std::to_string(p.spot.z()));
        const Vector3f ground_point(p.spot.x(), p.ground.height(p.spot.x()), p.spot.z());
        // Sunk 0.5 mm, as a body resting under its weight.
        const Pose pose{ground_point + n * (s.half_height - 0.0005f), tilt * yaw * to_ground * s.turn};
        const Figures plane = figures(scene.on(s.shape, pose, false), pose.position, n);
        const Figures field = figures(scene.on(s.shape, pose, true), pose.position, n);
        EXPECT_NEAR(field.deepest, plane.deepest, 2e-5f);
        if (plane.room > 0.0f) {
          EXPECT_GE(field.room, 0.5f * plane.room) << "plane " << plane.room;
        } else {  // a line of contacts (the capsule): as long as the plane's
          EXPECT_GE(field.spread, 0.9f * plane.spread);
        }
      }
    }
  }
}

TEST(HeightFieldPlaneAgreement, LyingCapsuleOverTriangleEdgesGetsTheDepthsOfTheGroundUnderIt) {
  constexpr float RADIUS = 0.03f, HALF = 0.12f;
  struct Surface {
    std::string name;
    std::function<float(float, float)> height;
  };
  const Surface grounds[] = {
      {"flat", [](float, float) { return 0.0f; }},
      {"ramp", [](float x, float) { return 0.15f * x; }},
      {"valley along z = 0", [](float, float z) { return 0.1f * std::abs(z); }},
      {"ridge along z = 0", [](float, float z) { return -0.1f * std::abs(z); }},
      {"bumps", [](float x, float z) { return 0.02f * (1.0f + std::sin(2.0f * x) * std::cos(1.5f * z)); }},
  };
  struct Line {
    std::string name;
    Vector2f centre;  // x, z
    float yaw;        // of the axis from +x towards +z
  };
  const float diagonal = static_cast<float>(-M_PI / 4);  // the cells' diagonals p10–p01
  const Line lines[] = {
      {"along the grid line z = 0", {0.013f, 0.0f}, 0.0f},
      {"along the grid line x = 0", {0.0f, -0.021f}, static_cast<float>(M_PI / 2)},
      {"along the diagonals x + z = 0", {0.013f, -0.013f}, diagonal},
      {"along the border z = -1", {0.013f, -1.0f}, 0.0f},
      {"beside z = 0 by 2 um", {0.013f, -2e-6f}, 0.0f},
      {"beside z = 0 by 0.3 mm", {0.013f, 3e-4f}, 0.0f},
      {"across z = 0 at 2e-4 rad", {0.013f, 0.0f}, 2e-4f},
  };
  for (const std::size_t samples : {11u, 41u, 81u}) {
    for (const Surface& ground : grounds) {
      const Terrain terrain(ground.height, samples);
      Scene scene(terrain, Vector3f::UnitY());
      for (const Line& line : lines) {
        for (const float pitch : {0.0f, 0.01f}) {
          SCOPED_TRACE(ground.name + ", " + std::to_string(samples) + " samples, " + line.name + ", pitch " +
                       std::to_string(pitch));
          // Level with the ground along the line, then pitched; the centre 0.5 mm
          // deeper than resting on the ground under it.
          const Vector3f heading(std::cos(line.yaw), 0.0f, std::sin(line.yaw));
          const auto ground_at = [&](float t) {
            const Vector2f xz = line.centre + t * Vector2f(heading.x(), heading.z());
            return terrain.under(xz.x(), xz.y()).second;
          };
          const float rise = (ground_at(HALF) - ground_at(-HALF)) / (2 * HALF) + pitch;
          const Vector3f axis = (heading + Vector3f(0.0f, rise, 0.0f)).normalized();
          const auto [normal, y] = terrain.under(line.centre.x(), line.centre.y());
          const Vector3f centre(line.centre.x(), y + (RADIUS - 0.0005f) / normal.y(), line.centre.y());
          const Pose pose{centre, Quaternionf::FromTwoVectors(Vector3f::UnitY(), axis)};

          // The truth along the axis: the deepest point, and whether all of it is in
          // the ground.
          float deepest = -INFINITY, shallowest = INFINITY;
          for (int k = 0; k <= 4000; ++k) {
            const float depth = terrain.depth(centre + axis * (HALF * (static_cast<float>(k) / 2000.0f - 1.0f)), RADIUS);
            deepest = std::max(deepest, depth);
            shallowest = std::min(shallowest, depth);
          }

          const std::vector<WorldContact> contacts = scene.on(Capsule{HALF, RADIUS}, pose, true);
          EXPECT_FALSE(contacts.empty());
          float reported = -INFINITY, lo = INFINITY, hi = -INFINITY;
          for (const WorldContact& c : contacts) {
            // Each contact is a point of the ground, r − depth below a point of the
            // axis along its normal, as deep as the ground under that point says.
            const Vector3f on_axis = c.point + c.normal * (RADIUS - c.depth);
            const float t = (on_axis - centre).dot(axis);
            EXPECT_LT((centre + axis * t - on_axis).norm(), 1e-5f);
            EXPECT_LE(std::abs(t), HALF + 1e-5f);
            EXPECT_NEAR(c.depth, terrain.depth(centre + axis * t, RADIUS), 2e-5f) << "at t = " << t;
            reported = std::max(reported, c.depth);
            lo = std::min(lo, t), hi = std::max(hi, t);
          }
          EXPECT_NEAR(reported, deepest, 2e-5f);
          if (shallowest > 0.0f) {  // lying in the ground all along: held all along
            EXPECT_GE(hi - lo, 0.8f * 2 * HALF);
          }
        }
      }
    }
  }
}

TEST(HeightFieldPlaneAgreement, LyingCapsuleAlongACreaseIsHeldOncePerPointOfItsAxis) {
  // Over the crease the axis is over the footprints of both faces' triangles, and
  // each gave a contact for the same axis point: the crease held it twice.
  constexpr float RADIUS = 0.03f, HALF = 0.12f;
  struct Crease {
    std::string name;
    std::function<float(float, float)> height;
    Vector2f centre;  // x, z on the crease z = 0
  };
  const Crease creases[] = {
      {"valley", [](float, float z) { return 0.1f * std::abs(z); }, {0.013f, 0.0f}},
      {"shallow valley", [](float, float z) { return 4e-3f * std::abs(z); }, {0.013f, 0.0f}},
      {"ridge", [](float, float z) { return -0.1f * std::abs(z); }, {0.013f, 0.0f}},
      {"the bumps' hollow", [](float x, float z) { return 0.02f * (1.0f + std::sin(2.0f * x) * std::cos(1.5f * z)); },
       {static_cast<float>(-M_PI / 4), 0.0f}},
  };
  for (const std::size_t samples : {11u, 41u}) {
    for (const Crease& crease : creases) {
      for (const float beside : {0.0f, 1e-6f}) {
        SCOPED_TRACE(crease.name + ", " + std::to_string(samples) + " samples, " + std::to_string(beside) + " beside");
        const Terrain terrain(crease.height, samples);
        Scene scene(terrain, Vector3f::UnitY());
        const Vector2f spot = crease.centre + Vector2f(0.0f, beside);
        const float y = std::max(terrain.under(spot.x() - HALF, spot.y()).second,
                                 terrain.under(spot.x() + HALF, spot.y()).second);
        const Vector3f centre(spot.x(), y + RADIUS - 0.0005f, spot.y());
        const Pose pose{centre, Quaternionf::FromTwoVectors(Vector3f::UnitY(), Vector3f::UnitX())};
        const std::vector<WorldContact> contacts = scene.on(Capsule{HALF, RADIUS}, pose, true);
        ASSERT_FALSE(contacts.empty());
        std::vector<Vector3f> on_axis;
        for (const WorldContact& c : contacts) {
          on_axis.push_back(c.point + c.normal * (RADIUS - c.depth));
          EXPECT_LT(std::abs(on_axis.back().y() - centre.y()) + std::abs(on_axis.back().z() - centre.z()), 1e-5f);
        }
        for (std::size_t i = 0; i < on_axis.size(); ++i) {
          for (std::size_t j = i + 1; j < on_axis.size(); ++j) {
            EXPECT_GT((on_axis[i] - on_axis[j]).norm(), 1e-4f) << "contacts " << i << " and " << j;
          }
        }
      }
    }
  }
}

}  // namespace height_field_plane_agreement
