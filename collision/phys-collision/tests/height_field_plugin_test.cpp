// The height-field plug-in: candidate cells, triangle culling and the child pairs it
// pushes for each partner kind.

#include "phys_collision/height_field/plugin.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "polygon_hulls.hpp"
#include "tarven_testing/fault_message.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using narrow_phase_fixtures::Pose;
using narrow_phase_fixtures::RecordingCallback;
using phys_collision::collision_tasks::batches::BatchKind;
using phys_collision::collision_tasks::batches::Batches;
using phys_collision::height_field::plugin::HeightFieldPlugin;
using phys_collision::height_field::plugin::MidPhaseResult;
using FieldShape = phys_collision::height_field::shape::HeightField;
using phys_collision::shapes::container::ShapeContainer;

// Stands for a missing height: a grid point holding it is expected to take every triangle that
// touches it out of the candidates.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

/// A 3 × 3 grid of cell size 1 (x and z from −1 to 1) with the given heights,
/// registered in `container`, and the batches with the plug-in.
struct Terrain {
  // The default is nine zeros, a flat field at y = 0, so a partner's lowest point can be read
  // directly as its distance to the surface.
  explicit Terrain(const std::vector<float>& heights = std::vector<float>(9, 0.0f)) {
    // The field has to be inserted first, because the shape refers to it by the id that insert
    // returns. Heights run row by row, x along a column index and z along a row index, so index 4
    // is row 1, column 1, the point at the origin.
    const auto id = container.set_mut<FieldShape>().insert(*FieldShape::new_basic(3, 3, heights, 1.0f, 1.0f));
    shape = HeightField{HeightFieldPlugin::PLUGIN_ID, id};
    // Registered under the same id the shape carries. A push of a height field into batches
    // without this entry faults with "plugin not found".
    batches.plugins.emplace(HeightFieldPlugin::PLUGIN_ID, std::make_unique<HeightFieldPlugin>());
  }

  // Fixes the margin at 0.05, the value the children are later checked for, and hands over the
  // container in which field and hull ids are looked up.
  void push(std::uint64_t pair_id, const Shape& a, const Pose& pose_a, const Shape& b, const Pose& pose_b) {
    narrow_phase_fixtures::push(batches, pair_id, a, pose_a, b, pose_b, 0.05f, &container);
  }

  /// The expected child count of the concave slot the sphere children share.
  std::uint64_t expected_children() {
    // Needs at least one sphere child, since the slot is reached through the first child's handle.
    // Tests that expect no children, or another partner kind, can't use it.
    const auto& children = batches.shape_batches.batch<BatchKind::SphereHFieldTriangle>();
    return batches.reduction.concave_entry(children.at(0).handle).expected_children;
  }

  ShapeContainer container;
  // A placeholder until the constructor stores the plug-in id and the id of the inserted field.
  Shape shape = HeightField{};
  Batches batches;
};

Pose at(const Vector3f& p) { return {p, Quaternionf::Identity()}; }

TEST(HeightFieldPlugin, SphereOverTheCentreGetsAllEightTrianglesOfItsFourCells) {
  Terrain t;
  MidPhaseResult mid;
  // Passed by reference and overwritten by the call, so it has to be a variable and not a
  // temporary.
  Quaternionf working = Quaternionf::Identity();
  const FieldShape& field = *t.container.find_set<FieldShape>()->get(t.shape.get<HeightField>()->shape_id);
  // The offset is field minus partner, so (-0.25, -0.2, -0.25) puts the partner at (0.25, 0.2,
  // 0.25). Adding that to its local box of ±0.5 gives -0.25 to 0.75 in x and z and -0.3 to 0.7 in
  // y.
  HeightFieldPlugin::mid_phase(mid, field, Vector3f(-0.25f, -0.2f, -0.25f), working, Quaternionf::Identity(),
                               {Vector3f::Constant(-0.5f), Vector3f::Constant(0.5f)}, false);
  EXPECT_TRUE(mid.box.min.isApprox(Vector3f(-0.25f, -0.3f, -0.25f)));
  EXPECT_TRUE(mid.box.max.isApprox(Vector3f(0.75f, 0.7f, 0.75f)));
  // The cell range is inclusive at both ends. In x the box runs from -0.25 to 0.75, which is 0.75
  // to 1.75 cells from the grid's edge at -1, hence columns 0 and 1; z gives the same rows.
  EXPECT_EQ(mid.first_column, 0u);
  EXPECT_EQ(mid.first_row, 0u);
  EXPECT_EQ(mid.last_column, 1u);
  EXPECT_EQ(mid.last_row, 1u);

  t.push(7, Sphere{0.5f}, at({0.25f, 0.2f, 0.25f}), t.shape, at(Vector3f::Zero()));
  const auto& children = t.batches.shape_batches.batch<BatchKind::SphereHFieldTriangle>();
  ASSERT_EQ(children.size(), 8u);
  // The total over all batches equals the sphere batch, so no child went anywhere else.
  EXPECT_EQ(t.batches.shape_batches.total_len(), 8u);
  EXPECT_EQ(t.expected_children(), 8u);
  EXPECT_EQ(t.batches.reduction.slot(children[0].handle).pair_id, 7u);
  for (const auto& child : children) {
    // One shared handle ties the eight children to a single slot, so their contacts end up in one
    // manifold for the pair.
    EXPECT_EQ(child.handle, children[0].handle);
    EXPECT_EQ(child.shape_a.radius, 0.5f);
    // The offset is the same for each child and measured to the field's origin, not to the
    // triangle. The triangle's vertices stay in the field's frame.
    EXPECT_TRUE(child.offset_b.isApprox(Vector3f(-0.25f, -0.2f, -0.25f)));
    EXPECT_FALSE(child.flipped);
    EXPECT_EQ(child.margin, 0.05f);
  }
  // Cell (0, 0) first: its first triangle, in the field's vertex order.
  EXPECT_EQ(children[0].shape_b.a, Vector3f(-1, 0, -1));
  EXPECT_EQ(children[0].shape_b.b, Vector3f(0, 0, -1));
  EXPECT_EQ(children[0].shape_b.c, Vector3f(-1, 0, 0));
}

TEST(HeightFieldPlugin, SphereRestingOnTheFieldIsReportedAsOneConcaveManifold) {
  Terrain t;
  RecordingCallback callback;
  // Sinking 0.01 into the surface over the inside of cell (1, 1).
  t.push(7, Sphere{0.5f}, at({0.25f, 0.49f, 0.25f}), t.shape, at(Vector3f::Zero()));
  t.batches.execute(&t.container, callback);
  ASSERT_EQ(callback.reports.size(), 1u);
  EXPECT_EQ(callback.reports[0].pair_id, 7u);
  const auto& manifold = callback.reports[0].concave();
  ASSERT_GE(manifold.count, 1u);
  // Starts below zero so that a contact with a small negative depth can still become the first
  // maximum.
  float deepest = -1.0f;
  for (std::size_t k = 0; k < manifold.count; ++k) {
    const auto& contact = manifold.contacts[k];
    EXPECT_GT(contact.normal.y(), 0.0f);  // from the terrain towards the sphere
    // The strict straight-up check runs at each new maximum, so a contact that is deepest only so
    // far must pass it too. The others need only lean upwards.
    if (contact.depth > deepest) {
      deepest = contact.depth;
      EXPECT_TRUE(contact.normal.isApprox(Vector3f::UnitY(), 1e-4f));
    }
  }
  // The centre is at 0.49 and the radius is 0.5, which leaves a depth of 0.01.
  EXPECT_NEAR(deepest, 0.01f, 1e-4f);
}

TEST(HeightFieldPlugin, ChildCountFollowsTheBoxAgainstTheTerrain) {
  struct Case {
    const char* name;
    Vector3f centre;
    std::vector<float> heights;
    std::uint64_t children;
  };
  const std::vector<float> flat(9, 0.0f);
  std::vector<float> holed = flat;
  holed[4] = NaN;  // the centre point, a vertex of six of the eight triangles
  // With radius 0.4 the first sphere's lowest point is 0.2, above the flat surface, so nothing is
  // pushed; a sphere far below still gets all eight, because depth under the terrain does not
  // cull. At x = z = 0.5 the box spans 0.1 to 0.9 and stays in cell (1, 1), giving two triangles.
  // With the hole, eight candidates lose the six that touch the centre point.
  const Case cases[] = {
      {"lowest point above the surface", {0.25f, 0.6f, 0.25f}, flat, 0},
      {"entirely below the surface", {0.25f, -2.0f, 0.25f}, flat, 8},
      {"beyond the grid in +x", {3.0f, 0.0f, 0.0f}, flat, 0},
      {"beyond the grid in -x", {-3.0f, 0.0f, 0.0f}, flat, 0},
      {"beyond the grid in +z", {0.0f, 0.0f, 2.6f}, flat, 0},
      {"inside one cell", {0.5f, 0.0f, 0.5f}, flat, 2},
      {"triangles with a missing height are skipped", {0.25f, 0.2f, 0.25f}, holed, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terrain t(c.heights);
    RecordingCallback callback;
    t.push(3, Sphere{0.4f}, at(c.centre), t.shape, at(Vector3f::Zero()));
    EXPECT_EQ(t.batches.shape_batches.total_len(), c.children);
    // The slot is expected even when no triangle survives culling, so a pair with zero children
    // still takes one.
    EXPECT_EQ(t.batches.reduction.slot_count(), 1u);
    // The two branches are needed because expected_children() reads the first child, which doesn't
    // exist for an empty pair.
    if (c.children == 0) {
      // The pair's slot waits for no child and is never reported.
      t.batches.execute(&t.container, callback);
      EXPECT_TRUE(callback.reports.empty());
    } else {
      EXPECT_EQ(t.expected_children(), c.children);
    }
  }
}

TEST(HeightFieldPlugin, APartnerAtMostTwoAndAHalfCellsWideKeepsEightContactsAWiderOneFour) {
  struct Case {
    const char* name;
    Shape partner;
    BatchKind batch;
    std::size_t kept;
  };
  // Cells are 1 wide, so the limit is 2.5. The longer horizontal side decides: half extents of 1.2
  // and 0.3 give 2.4 by 0.6 and keep eight contacts, while 1.3 and 0.3 give 2.6 by 0.6 and keep
  // four, however narrow the other side is.
  const Case cases[] = {
      {"cuboid 1.8 wide", Cuboid{Vector3f(0.9f, 0.2f, 0.9f)}, BatchKind::CuboidHFieldTriangle, 8},
      {"cuboid 2.4 long", Cuboid{Vector3f(1.2f, 0.2f, 0.3f)}, BatchKind::CuboidHFieldTriangle, 8},
      {"cuboid 2.6 long", Cuboid{Vector3f(1.3f, 0.2f, 0.3f)}, BatchKind::CuboidHFieldTriangle, 4},
      {"upright capsule", Capsule{0.2f, 0.3f}, BatchKind::CapsuleHFieldTriangle, 8},
      {"cylinder 2.6 across", Cylinder{0.2f, 1.3f}, BatchKind::HFieldTriangleCylinder, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terrain t;
    // At height 0.1 even the flattest partners, with a half height of 0.2, reach down to -0.1.
    // Each therefore gets the child that the handle lookup below depends on.
    t.push(3, c.partner, at({0.0f, 0.1f, 0.0f}), t.shape, at(Vector3f::Zero()));
    // The batch kind is a template argument, so a kind known only at run time needs one branch for
    // each. The branches must return the same handle type for the lambda to compile.
    const auto handle = [&] {
      if (c.batch == BatchKind::CuboidHFieldTriangle)
        return t.batches.shape_batches.batch<BatchKind::CuboidHFieldTriangle>().at(0).handle;
      if (c.batch == BatchKind::CapsuleHFieldTriangle)
        return t.batches.shape_batches.batch<BatchKind::CapsuleHFieldTriangle>().at(0).handle;
      return t.batches.shape_batches.batch<BatchKind::HFieldTriangleCylinder>().at(0).handle;
    }();
    EXPECT_EQ(t.batches.reduction.concave_entry(handle).max_contacts, c.kept);
  }
}

TEST(HeightFieldPlugin, ChildrenTakeTheBatchAndOrderOfThePartnersKind) {
  struct Case {
    const char* name;
    Shape partner;
    bool field_first;
    BatchKind batch;
    bool flipped;
  };
  // The flag is true when the push order is the reverse of the batch's own order. Sphere, capsule,
  // cuboid and ellipsoid come before the triangle in their batches, but the triangle comes before
  // the cylinder, so "field, cylinder" is not flipped and "cylinder, field" is.
  const Case cases[] = {
      {"field, sphere", Sphere{0.5f}, true, BatchKind::SphereHFieldTriangle, true},
      {"capsule, field", Capsule{0.3f, 0.2f}, false, BatchKind::CapsuleHFieldTriangle, false},
      {"cuboid, field", Cuboid{Vector3f(0.3f, 0.3f, 0.3f)}, false, BatchKind::CuboidHFieldTriangle, false},
      {"field, ellipsoid", Ellipsoid{Vector3f(0.3f, 0.3f, 0.3f)}, true, BatchKind::EllipsoidHFieldTriangle, true},
      {"field, cylinder", Cylinder{0.3f, 0.3f}, true, BatchKind::HFieldTriangleCylinder, false},
      {"cylinder, field", Cylinder{0.3f, 0.3f}, false, BatchKind::HFieldTriangleCylinder, true},
  };
  // The field is moved off the origin as well, so the expected offset must be a difference of both
  // positions: (0.5, 0.2, 0.5) from field to partner.
  const Vector3f partner_at(0.5f, 0.1f, 0.5f), field_at(0.0f, -0.1f, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terrain t;
    if (c.field_first) {
      t.push(1, t.shape, at(field_at), c.partner, at(partner_at));
    } else {
      t.push(1, c.partner, at(partner_at), t.shape, at(field_at));
    }
    ASSERT_EQ(t.batches.shape_batches.len(c.batch), 2u);  // the two triangles of cell (1, 1)
    // The item type differs by kind, so visit calls a generic lambda with the list for the kind
    // chosen at run time.
    t.batches.shape_batches.visit(c.batch, [&](const auto& items, auto) {
      for (const auto& item : items) {
        EXPECT_EQ(item.flipped, c.flipped);
        // Offsets run from the item's A to its B: partner → field when the partner
        // comes first, field → partner when the triangle does.
        const bool triangle_first = c.batch == BatchKind::HFieldTriangleCylinder;
        EXPECT_TRUE(item.offset_b.isApprox(triangle_first ? partner_at - field_at : field_at - partner_at));
      }
    });
  }
}

TEST(HeightFieldPlugin, HullPartnerUsesItsOwnBox) {
  Terrain t;
  polygon_hulls::Hulls hulls;
  // Push takes a single container, so the field and the hull must live in the same one. The
  // container is copied over, the hull added, and the result copied back; the field's id stays
  // usable throughout.
  hulls.container = t.container;
  const auto id = hulls.add(polygon_hulls::box(Vector3f(0.4f, 0.4f, 0.4f)));
  t.container = hulls.container;
  // The hull reaches from 0.1 to 0.9 in x and z and down to -0.1, so it meets just the two
  // triangles of cell (1, 1).
  t.push(2, ConvexHull{id}, at({0.5f, 0.3f, 0.5f}), t.shape, at(Vector3f::Zero()));
  const auto& children = t.batches.shape_batches.batch<BatchKind::HFieldTriangleConvexHull>();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].shape_b.shape_id, id);
  // The triangle is A in this batch while the hull was pushed first, hence the flip.
  EXPECT_TRUE(children[0].flipped);
  // One past the last added id names no hull, and the push itself faults instead of leaving a
  // child with a dangling id.
  EXPECT_EQ(fault_message([&] {
              t.push(3, ConvexHull{id + 1}, at({0.5f, 0.3f, 0.5f}), t.shape, at(Vector3f::Zero()));
            }),
            "hull must exist");
}

TEST(HeightFieldPlugin, RotatedPartnerIsBoxedInTheFieldsFrame) {
  Terrain t;
  const FieldShape& field = *t.container.find_set<FieldShape>()->get(t.shape.get<HeightField>()->shape_id);
  // A rod along x turned an eighth turn about y, the field an eighth turn the other
  // way: in the field's frame the rod lies along z.
  const Quaternionf eighth(Eigen::AngleAxisf(std::numbers::pi_v<float> / 4, Vector3f::UnitY()));
  MidPhaseResult mid;
  // Goes in as the first shape's orientation, here the partner's, and comes out as the field's.
  // The partner's own orientation is kept in the result.
  Quaternionf working = eighth;
  // The relative turn is an eighth plus an eighth, a quarter turn about y, which swaps the rod's x
  // and z extents. The offset (0, -1, 0) lifts it by 1, so y runs from 0.9 to 1.1.
  HeightFieldPlugin::mid_phase(mid, field, Vector3f(0, -1, 0), working, eighth.conjugate(),
                               {Vector3f(-0.9f, -0.1f, -0.1f), Vector3f(0.9f, 0.1f, 0.1f)}, false);
  EXPECT_TRUE(mid.box.min.isApprox(Vector3f(-0.1f, 0.9f, -0.9f), 1e-5f));
  EXPECT_TRUE(mid.box.max.isApprox(Vector3f(0.1f, 1.1f, 0.9f), 1e-5f));
  EXPECT_TRUE(working.isApprox(eighth.conjugate()));
  EXPECT_TRUE(mid.partner_orientation.isApprox(eighth));
  // The range is filled although the box floats 0.9 above the flat field; x from -0.1 to 0.1
  // straddles the middle line and so touches both columns.
  EXPECT_EQ(mid.first_column, 0u);
  EXPECT_EQ(mid.last_column, 1u);
  EXPECT_EQ(mid.first_row, 0u);
  EXPECT_EQ(mid.last_row, 1u);

  // Flipped: the field is A, the offset is negated to stay field − partner.
  MidPhaseResult flipped;
  Quaternionf field_first = eighth.conjugate();
  HeightFieldPlugin::mid_phase(flipped, field, Vector3f(0, 1, 0), field_first, eighth,
                               {Vector3f(-0.9f, -0.1f, -0.1f), Vector3f(0.9f, 0.1f, 0.1f)}, true);
  // The box must not depend on the push order, since it is expressed in the field's frame either
  // way.
  EXPECT_TRUE(flipped.box.min.isApprox(mid.box.min, 1e-5f));
  EXPECT_TRUE(flipped.offset.isApprox(Vector3f(0, -1, 0)));
  EXPECT_TRUE(flipped.flipped);
}

TEST(HeightFieldPlugin, PlanesAndOtherHeightFieldsYieldNoPairAtAll) {
  for (const bool other_field : {false, true}) {
    Terrain t;
    // Both branches of the conditional must have one type, so the plane is wrapped in a Shape
    // explicitly.
    const Shape other = other_field ? t.shape : Shape(InfinitePlane{});
    RecordingCallback callback;
    t.push(1, t.shape, at(Vector3f::Zero()), other, at(Vector3f::Zero()));
    t.push(2, other, at(Vector3f::Zero()), t.shape, at(Vector3f::Zero()));
    // Unlike a sphere that misses the terrain, which still takes a slot, these pairs must not
    // reserve one in either order.
    EXPECT_EQ(t.batches.reduction.slot_count(), 0u);
    EXPECT_EQ(t.batches.shape_batches.total_len(), 0u);
    t.batches.execute(&t.container, callback);
    EXPECT_TRUE(callback.reports.empty());
  }
}

TEST(HeightFieldPlugin, BrokenInvariantsFault) {
  Terrain t;
  // Carries the right plug-in id, so dispatch succeeds and the lookup of the field itself is what
  // fails.
  const Shape lost = HeightField{HeightFieldPlugin::PLUGIN_ID, t.shape.get<HeightField>()->shape_id + 1};
  EXPECT_EQ(fault_message([&] {
              narrow_phase_fixtures::push(t.batches, 1, Sphere{1.0f}, {}, t.shape, {}, 0.0f, nullptr);
            }),
            "shape container is required for height fields");
  EXPECT_EQ(fault_message([&] { t.push(1, Sphere{1.0f}, {}, lost, {}); }), "height field must exist");

  // The container is supplied here, which leaves the absent plug-in as the sole reason for the
  // fault.
  Batches bare;  // without the plug-in
  EXPECT_EQ(fault_message([&] {
              narrow_phase_fixtures::push(bare, 1, Sphere{1.0f}, {}, t.shape, {}, 0.0f, &t.container);
            }),
            "plugin not found");

  const HeightFieldPlugin plugin;
  // Pins the id as a literal, so a change to the value a clone reports fails here.
  EXPECT_EQ(plugin.clone_box()->plugin_id(), 0xa92af226u);
}

}  // namespace
