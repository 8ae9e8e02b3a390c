// A box and a hull dropped into a rolling terrain settle and stay on it, and a
// capsule rolls on it without slipping: a small rigid-body loop (gravity, sequential
// contact impulses with friction) over the contacts the narrow phase reports for each
// body against the height field.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/height_field/plugin.hpp"
#include "polygon_hulls.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using Eigen::Matrix3f;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using narrow_phase_fixtures::RecordingCallback;
using phys_collision::collision_tasks::batches::Batches;
using phys_collision::height_field::plugin::HeightFieldPlugin;
using FieldShape = phys_collision::height_field::shape::HeightField;

// Points per side, not cells: 17 points make 16 cells of 0.25, a field 4 wide that spans -2 to 2
// in x and z.
constexpr std::size_t GRID = 17;
constexpr float CELL = 0.25f;
constexpr float DT = 1.0f / 240.0f;
const Vector3f GRAVITY(0, -9.81f, 0);

/// A bowl with ripples: h = 0.08·(x² + z²) + 0.03·sin(3x)·sin(3z).
float terrain_height(float x, float z) {
  // The field samples this at its grid points and is made of flat triangles in between, so heights
  // compared with this formula are slightly off the collision surface there.
  return 0.08f * (x * x + z * z) + 0.03f * std::sin(3.0f * x) * std::sin(3.0f * z);
}

// Position, velocity and spin are in the world frame. The first three members are given for each
// body and the rest start from their defaults.
struct Body {
  Shape shape;
  float mass;
  Vector3f inertia;  // principal moments in the body frame
  Vector3f position = Vector3f::Zero();
  Quaternionf orientation = Quaternionf::Identity();
  Vector3f velocity = Vector3f::Zero();
  Vector3f spin = Vector3f::Zero();

  Matrix3f inverse_inertia() const {
    // Turns the body-frame moments into the world frame as R · diag(1/I) · Rᵀ, so it must be
    // recomputed when the orientation changes. No moment may be zero.
    const Matrix3f r = orientation.toRotationMatrix();
    return r * inertia.cwiseInverse().asDiagonal() * r.transpose();
  }
};

// The lever arm r runs from the body's centre to the contact, n points from the terrain to the
// body, and depth is positive when they overlap.
struct Contact {
  Vector3f r;
  Vector3f n;
  float depth;
};

/// One step: gravity, then sequential impulses on the contacts (normal with a
/// positional bias, Coulomb friction μ = 0.8), then integration.
void step(Body& body, const std::vector<Contact>& contacts) {
  // Gravity comes before the solver, so the contacts can cancel the roughly 0.041 of downward
  // speed it adds in a step.
  body.velocity += GRAVITY * DT;
  const Matrix3f inv_i = body.inverse_inertia();
  // Impulses accumulated over the sweeps of this step; they start from zero and nothing carries
  // over to the next one.
  std::vector<float> normal(contacts.size(), 0.0f);
  std::vector<Vector3f> friction(contacts.size(), Vector3f::Zero());
  const auto apply = [&](const Vector3f& r, const Vector3f& impulse) {
    body.velocity += impulse / body.mass;
    body.spin += inv_i * r.cross(impulse);
  };
  // The impulse that changes the velocity at r along d by one unit. The direction d must have unit
  // length; when r is parallel to d the result is simply the mass.
  const auto effective_mass = [&](const Vector3f& r, const Vector3f& d) {
    return 1.0f / (1.0f / body.mass + d.dot((inv_i * r.cross(d)).cross(r)));
  };
  for (int iteration = 0; iteration < 20; ++iteration) {
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      const Contact& c = contacts[i];
      const Vector3f v = body.velocity + body.spin.cross(c.r);
      // Aims to remove a fifth of the overlap beyond 0.002 in each step. A depth of 0.012 gives
      // 0.2 · 240 · 0.01 = 0.48 of speed, which is 0.002 of travel per step.
      const float bias = 0.2f / DT * std::max(c.depth - 0.002f, 0.0f);
      // The clamp is on the accumulated impulse, not on the change, so a later sweep may take back
      // part of an earlier push while the total never pulls.
      const float new_normal = std::max(normal[i] + effective_mass(c.r, c.n) * (bias - v.dot(c.n)), 0.0f);
      apply(c.r, (new_normal - normal[i]) * c.n);
      normal[i] = new_normal;

      // Read again because the normal impulse has just changed both velocity and spin.
      const Vector3f vt = body.velocity + body.spin.cross(c.r);
      const Vector3f slip = vt - vt.dot(c.n) * c.n;
      // Without slip there is no direction to normalise; the friction gathered so far stays
      // applied.
      if (slip.norm() < 1e-9f) continue;
      const Vector3f t = slip.normalized();
      Vector3f total = friction[i] - effective_mass(c.r, t) * slip.norm() * t;
      const float limit = 0.8f * normal[i];
      // Scales the whole vector back to the friction cone and keeps its direction. With a normal
      // impulse of 2 the limit is 1.6.
      if (total.norm() > limit) total *= limit / total.norm();
      apply(c.r, total - friction[i]);
      friction[i] = total;
    }
  }
  body.position += body.velocity * DT;
  // Adds half the spin times the step to the orientation, multiplied from the left because the
  // spin is in the world frame. The sum is no longer of unit length, hence the normalisation.
  const Quaternionf turn(0.0f, body.spin.x() * DT * 0.5f, body.spin.y() * DT * 0.5f, body.spin.z() * DT * 0.5f);
  body.orientation.coeffs() += (turn * body.orientation).coeffs();
  body.orientation.normalize();
}

TEST(HeightFieldResting, BodiesSettleOnRollingTerrainWithoutFallingThrough) {
  std::vector<float> heights;
  const float half = CELL * (GRID - 1) * 0.5f;
  // The row is the outer loop and maps to z, the column to x, matching the order the field reads
  // its heights in.
  for (std::size_t r = 0; r < GRID; ++r) {
    for (std::size_t c = 0; c < GRID; ++c) heights.push_back(terrain_height(CELL * c - half, CELL * r - half));
  }
  polygon_hulls::Hulls hulls;
  const auto field_id =
      hulls.container.set_mut<FieldShape>().insert(*FieldShape::new_basic(GRID, GRID, heights, CELL, CELL));
  const auto hull_id = hulls.add(polygon_hulls::prism(6, 0.25f, 0.15f));
  const Shape terrain = HeightField{HeightFieldPlugin::PLUGIN_ID, field_id};

  const float box_mass = 1.0f;
  const Vector3f box_half(0.2f, 0.15f, 0.25f);
  // A solid box from its half extents: m/3 times the sum of the two other squares, for x (0.0225 +
  // 0.0625) / 3 ≈ 0.028.
  const Vector3f box_inertia = box_mass / 3.0f *
                               Vector3f(box_half.y() * box_half.y() + box_half.z() * box_half.z(),
                                        box_half.x() * box_half.x() + box_half.z() * box_half.z(),
                                        box_half.x() * box_half.x() + box_half.y() * box_half.y());
  // The order matters: starts is indexed alongside, and the final checks treat index 1 as the
  // capsule.
  std::vector<Body> bodies{
      {Cuboid{box_half}, box_mass, box_inertia},
      {Capsule{0.2f, 0.1f}, 0.8f, Vector3f(0.014f, 0.004f, 0.014f)},
      {ConvexHull{hull_id}, 1.0f, Vector3f(0.02f, 0.03f, 0.02f)},
  };
  // The y values are ignored; each body starts 0.5 above the terrain under it.
  const Vector3f starts[] = {{0.6f, 0, -0.3f}, {-0.5f, 0, 0.4f}, {0.2f, 0, 0.7f}};
  const Quaternionf tilt(Eigen::AngleAxisf(0.4f, Vector3f(1, 0, 1).normalized()));
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const Vector3f& s = starts[i];
    bodies[i].position = Vector3f(s.x(), terrain_height(s.x(), s.z()) + 0.5f, s.z());
    bodies[i].orientation = tilt;
  }

  Batches batches;
  batches.plugins.emplace(HeightFieldPlugin::PLUGIN_ID, std::make_unique<HeightFieldPlugin>());
  for (int n = 0; n < static_cast<int>(10.0f / DT); ++n) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      Body& body = bodies[i];
      SCOPED_TRACE(i);
      // Each body is solved alone against the field, so the previous body's pair has to go first.
      // The plug-in is registered once before the loop and must survive the clear.
      batches.clear();
      // The body is A and the field sits unrotated at the origin, so the offset from A to B is the
      // negated position.
      batches.push(i, {body.shape, terrain, -body.position, body.orientation, Quaternionf::Identity()},
                   &hulls.container, 0.02f);
      RecordingCallback reports;
      batches.execute(&hulls.container, reports);
      std::vector<Contact> contacts;
      for (const auto& report : reports.reports) {
        const auto& manifold = report.concave();
        for (std::size_t k = 0; k < manifold.count; ++k) {
          const auto& c = manifold.contacts[k];
          contacts.push_back({c.offset, c.normal, c.depth});
        }
      }
      // With no report the contact list is empty and the body simply falls.
      step(body, contacts);
      // Never through the surface: the centre stays above the terrain under it.
      ASSERT_GT(body.position.y() - terrain_height(body.position.x(), body.position.z()), 0.05f) << "step " << n;
    }
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    // The 0.1 below is the capsule's radius. The small absolute tolerance matters when it is
    // almost still at a turning point.
    if (i == 1) {
      // The capsule rolls to and fro in the bowl without slipping (nothing resists a
      // roll): its centre moves at ω·r.
      EXPECT_NEAR(bodies[i].velocity.norm(), 0.1f * bodies[i].spin.norm(), 0.05f * bodies[i].velocity.norm() + 1e-3f);
    } else {
      // Half of what gravity adds in a single step, so it holds only while the contacts carry the
      // body.
      EXPECT_LT(bodies[i].velocity.norm(), 0.02f);
      EXPECT_LT(bodies[i].spin.norm(), 0.1f);
    }
    const float clearance = bodies[i].position.y() - terrain_height(bodies[i].position.x(), bodies[i].position.z());
    EXPECT_LT(clearance, 0.35f);  // resting on the ground, not floating
  }
}

}  // namespace
