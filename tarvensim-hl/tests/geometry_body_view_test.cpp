/*
 * Checks what the geometry and body views report about a compiled scene, and how a body view
 * writes joint positions into a state. Most tests compile the same four-body scene, wrap it in a
 * viewer and ask for a view by name or index. The box tests instead pair that scene with hand-made
 * geometry records, so that shape, size and mesh can vary without compiling again. The position
 * tests hold a reference into the state, which lets them see whether a refused write left anything
 * behind.
 */
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "k2_fixtures.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace {

using namespace k2_fixtures;
using phys_geom::aabb3::Aabb3;
using tarvensim_hl::model::SceneTreeViewer;
using tarvensim_hl::model::apparent::ApparentGeometry;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::model::collider::GeometryView;

Geometry named_geom(Geometry g, std::string name) {
  g.name = std::move(name);
  return g;
}

/// holder: a fixed link at (1, 0, 0) turned 90° about z with a box at (1, 0, 0) in it.
/// arm: root ─ h (hinge "jh") ─ b (ball "jb").
/// flyer: floating, with a child on a ball joint "jf"; still: floating, no joints.
Model scene() {
  // The turn of the link maps the box offset (1, 0, 0) to (0, 1, 0), so with the link at (1, 0, 0)
  // the box ends up at (1, 1, 0) in the world.
  Link holder = link("holder", {1, 0, 0}, {}, {named_geom(geom(ShapeType::Box, {0.1f, 0.1f, 0.1f}, 1000, {1, 0, 0}), "held")});
  holder.local_rotation = Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
  Link b = link("b", {0, 0, 1}, {named(JointType::Ball, {0, 0, 1}, "jb")}, {ball()});
  Link h = link("h", {0, 0, 1}, {named(JointType::Revolute, {1, 0, 0}, "jh")}, {ball()}, {b});
  Link flyer_child = link("flyer_child", {0, 0, 1}, {named(JointType::Ball, {0, 0, 1}, "jf")}, {ball()});
  // The two bodies passed with true are floating: their base adds 7 positions (translation, then
  // quaternion) and 6 velocities ahead of any joints. The floor belongs to the world and not to a
  // link.
  return compiled(world_of({body(holder), body(link("root", {0, 0, 0}, {}, {ball()}, {h})),
                            body(link("flyer", {0, 0, 2}, {}, {ball()}, {flyer_child}), true),
                            body(link("still", {0, 0, 3}, {}, {ball()}), true)},
                           {named_geom(geom(ShapeType::Plane, {2, 3, 0}), "floor")}));
}

TEST(GeometryView, PoseThroughTheOwnerLink) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  const InstanceState state = state_with(model, {});
  EXPECT_LT(distance(viewer.get_geom_by_name("held").get_pose(state).position, Eigen::Vector3f(1, 1, 0)), 1e-6f);
  // The size (2, 3, 0) of the floor must not leak into its pose. Having no link, it sits at its
  // own local position, the origin.
  EXPECT_EQ(viewer.get_geom_by_name("floor").get_pose(state).position, Eigen::Vector3f::Zero());
}

TEST(GeometryView, LocalBoxes) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  // An empty expected value stands for a shape without bounds, which is the infinite plane.
  struct Case {
    ShapeType shape;
    std::array<float, 3> size;
    std::optional<Aabb3> expected;
  };
  // Sizes are half extents. The plane takes the absolute value of -2 and ignores its third number,
  // so its box is flat at z = 0. A capsule adds its round caps to the half height, 0.5 + 0.1 =
  // 0.6, while a cylinder stops at 0.5.
  const Case cases[] = {
      {ShapeType::InfinitePlane, {1, 1, 1}, std::nullopt},
      {ShapeType::Plane, {-2, 3, 9}, Aabb3{{-2, -3, 0}, {2, 3, 0}}},
      {ShapeType::Sphere, {0.5f, 0, 0}, Aabb3{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
      {ShapeType::Capsule, {0.1f, 0.5f, 0}, Aabb3{{-0.1f, -0.1f, -0.6f}, {0.1f, 0.1f, 0.6f}}},
      {ShapeType::Cylinder, {0.1f, 0.5f, 0}, Aabb3{{-0.1f, -0.1f, -0.5f}, {0.1f, 0.1f, 0.5f}}},
      {ShapeType::Box, {1, 2, 3}, Aabb3{{-1, -2, -3}, {1, 2, 3}}},
      {ShapeType::Ellipsoid, {1, 2, 3}, Aabb3{{-1, -2, -3}, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    ApparentGeometry record;
    record.geometry.shape = c.shape;
    const GeometryView view{model, viewer.scene(), viewer.apparent(), record, 0, 0, 0};
    const std::optional<Aabb3> box = view.local_aabb_with_size(c.size);
    // Must be an ASSERT: the expected box is read below as soon as a box is returned, and that is
    // valid only if both are present.
    ASSERT_EQ(box.has_value(), c.expected.has_value()) << static_cast<int>(c.shape);
    if (box) {
      EXPECT_LT(distance(box->min, c.expected->min), 1e-6f) << static_cast<int>(c.shape);
      EXPECT_LT(distance(box->max, c.expected->max), 1e-6f) << static_cast<int>(c.shape);
    }
  }
  struct Bad {
    ShapeType shape;
    std::array<float, 3> size;
    const char* message;
  };
  // The bounds differ by shape: a capsule may have a half height of 0, where it is a sphere, but a
  // cylinder may not. Mesh and height field fail here because the record names no asset at all.
  const Bad bad[] = {
      {ShapeType::Sphere, {0, 0, 0}, "assertion failed: radius > 0.0"},
      {ShapeType::Capsule, {0.1f, -1, 0}, "assertion failed: half_height >= 0.0"},
      {ShapeType::Cylinder, {0.1f, 0, 0}, "assertion failed: half_height > 0.0"},
      {ShapeType::Box, {1, 0, 1}, "assertion failed: length[1] > 0.0"},
      {ShapeType::Ellipsoid, {1, 1, 0}, "Ellipsoid semi-axes must be positive"},
      {ShapeType::Mesh, {1, 1, 1}, "Mesh geom must reference a mesh asset"},
      {ShapeType::HField, {1, 1, 1}, "HField geom must reference an hfield asset"},
  };
  for (const Bad& c : bad) {
    ApparentGeometry record;
    record.geometry.shape = c.shape;
    const GeometryView view{model, viewer.scene(), viewer.apparent(), record, 0, 0, 0};
    EXPECT_EQ(fault_message([&] { view.local_aabb_with_size(c.size); }), c.message);
  }
  // Here an asset is named but the model does not hold it, which gives a different message from a
  // record without a reference.
  ApparentGeometry missing;
  missing.geometry.shape = ShapeType::HField;
  missing.geometry.hfield = "terrain";
  const GeometryView view{model, viewer.scene(), viewer.apparent(), missing, 0, 0, 0};
  EXPECT_EQ(fault_message([&] { view.local_aabb_with_size({}); }), "hfield asset terrain not found");
}

TEST(GeometryView, MeshBoxesBoundTheSourceMeshesPlacedByTransformAndScale) {
  Model model = scene();
  // The mesh set is edited in the model's own store, so the assets exist without loading any file.
  // This is why the model is not const in this test.
  auto* meshes = model.store_mut().try_get_mut<tarvensim_hl::asset::MeshModelSet>();
  ASSERT_NE(meshes, nullptr);
  tarvensim_hl::asset::CanonicalMesh near;
  near.bounds = Aabb3{{0, 0, 0}, {1, 1, 1}};
  tarvensim_hl::asset::CanonicalMesh far;
  far.bounds = Aabb3{{2, 0, 0}, {3, 1, 1}};
  // Sources refer to these by position: 0 is near, 1 is far.
  meshes->canonical.meshes = {near, far};
  // Given relative to (0, 0, 1), and scaled by (1, 2, 1): x = s ⊙ (v − p).
  meshes->canonical.sources["pair"] = {{0, 1}, {Eigen::Vector3f(0, 0, 1), std::nullopt, Eigen::Vector3f(1, 2, 1)}};
  // Only the far mesh, with neither offset nor scale, so its bounds come back unchanged when the
  // geometry has no scale either.
  meshes->canonical.sources["bare"] = {{1}, {}};
  // A source that exists but lists no meshes. It has no bounds to give and must fault differently
  // from an unknown name.
  meshes->canonical.sources["empty"] = {};
  const SceneTreeViewer viewer(model);
  struct Case {
    ShapeType shape;
    const char* mesh;
    std::optional<Eigen::Vector3f> scale;
    Aabb3 expected;
  };
  // For "pair" the two meshes span (0, 0, 0) to (3, 1, 1). Taking off (0, 0, 1) and scaling by (1,
  // 2, 1) gives (0, 0, -1) to (3, 2, 0). A geometry scale of (2, 1, 3) makes the total (2, 2, 3),
  // hence (0, 0, -3) to (6, 2, 0). The negative scale turns x from 2..3 into -3..-2, so minimum
  // and maximum have to be put back in order.
  const Case cases[] = {
      {ShapeType::Mesh, "pair", std::nullopt, Aabb3{{0, 0, -1}, {3, 2, 0}}},
      {ShapeType::Sdf, "pair", std::nullopt, Aabb3{{0, 0, -1}, {3, 2, 0}}},
      // The geometry's scale multiplies the source's, or stands alone without one.
      {ShapeType::Mesh, "pair", Eigen::Vector3f(2, 1, 3), Aabb3{{0, 0, -3}, {6, 2, 0}}},
      {ShapeType::Sdf, "bare", Eigen::Vector3f(-1, 1, 1), Aabb3{{-3, 0, 0}, {-2, 1, 1}}},
      {ShapeType::Mesh, "bare", std::nullopt, Aabb3{{2, 0, 0}, {3, 1, 1}}},
  };
  for (const Case& c : cases) {
    ApparentGeometry record;
    record.geometry.shape = c.shape;
    record.geometry.mesh = c.mesh;
    record.geometry.mesh_scale = c.scale;
    const GeometryView view{model, viewer.scene(), viewer.apparent(), record, 0, 0, 0};
    // The size of a mesh geometry plays no part.
    const std::optional<Aabb3> box = view.local_aabb_with_size({5, 5, 5});
    ASSERT_TRUE(box.has_value()) << c.mesh;
    EXPECT_LT(distance(box->min, c.expected.min), 1e-6f) << c.mesh;
    EXPECT_LT(distance(box->max, c.expected.max), 1e-6f) << c.mesh;
  }
  const std::pair<const char*, const char*> faults[] = {
      {"crate", "mesh asset crate not found"},
      {"empty", "mesh asset empty has no meshes"},
  };
  for (const auto& [mesh, message] : faults) {
    ApparentGeometry record;
    record.geometry.shape = ShapeType::Sdf;
    record.geometry.mesh = mesh;
    const GeometryView view{model, viewer.scene(), viewer.apparent(), record, 0, 0, 0};
    EXPECT_EQ(fault_message([&] { view.local_aabb_with_size({}); }), message);
  }
}

TEST(GeometryView, GeomLowMapsGiveTheColliderOwners) {
  ApparentModel apparent;
  apparent.geoms.resize(2);
  constexpr std::uint64_t none = tarvensim_core::model::kAbsentIndex;
  // The first entry starts at collider 0 and covers two, the second starts at 2 and covers one,
  // which gives the owners 0, 0, 1.
  apparent.set_geom_low_maps({{0, 2, 0}, {2, 1, 1}}, 3);
  EXPECT_EQ(apparent.collider_to_geom, (std::vector<std::uint64_t>{0, 0, 1}));
  // A second call replaces the table and does not append to it. With four colliders, the last is
  // covered by no entry and gets the absent index.
  apparent.set_geom_low_maps({{0, 2, 0}, {2, 1, 1}}, 4);
  EXPECT_EQ(apparent.collider_to_geom, (std::vector<std::uint64_t>{0, 0, 1, none}));
}

// Goes from the name of the root link to its record and reads the body index there. An unknown
// name throws from at().
std::uint64_t body_of(const Model& model, const char* root) {
  const auto& apparent = model.store().get<ApparentModel>();
  return apparent.links.at(apparent.link_names.at(root)).body;
}

// Ranges are pairs of first index and count. The arm has a hinge (1 position, 1 velocity) and a
// ball joint (4 and 3), so its counts are 5 and 4. Without a floating base, the joint range equals
// the whole range.
TEST(BodyView, DofRanges) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  const auto arm = viewer.body(body_of(model, "root"));
  const auto jh = dof_of(model, "jh");
  EXPECT_EQ(arm.dof_pos_indices(), std::make_pair(jh.first, std::uint64_t{5}));
  EXPECT_EQ(arm.dof_vel_indices(), std::make_pair(jh.second, std::uint64_t{4}));
  EXPECT_EQ(arm.joint_dof_pos_indices(), arm.dof_pos_indices());

  const auto flyer = viewer.body(body_of(model, "flyer"));
  // 7 for the floating base plus 4 for the ball joint; for velocities, 6 plus 3. The joint range
  // below leaves out the base and starts at "jf".
  EXPECT_EQ(flyer.dof_pos_indices().second, 11u);
  EXPECT_EQ(flyer.dof_vel_indices().second, 9u);
  EXPECT_EQ(flyer.joint_dof_pos_indices(), std::make_pair(dof_of(model, "jf").first, std::uint64_t{4}));

  const auto still = viewer.body(body_of(model, "still"));
  EXPECT_EQ(still.dof_pos_indices().second, 7u);
  EXPECT_EQ(still.dof_vel_indices().second, 6u);
  // A body without joints reports (0, 0) as its joint range, even when a floating base gives it
  // positions of its own. The first index therefore means nothing when the count is 0.
  EXPECT_EQ(still.joint_dof_pos_indices(), std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
  EXPECT_EQ(viewer.body(body_of(model, "holder")).joint_dof_pos_indices(),
            std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
}

TEST(BodyView, SetDofPosChecksQuaternions) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  InstanceState state = state_with(model, {});
  // A reference into the state, so later writes show up here without another lookup.
  const auto& dof = state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos;
  const auto arm = viewer.body(body_of(model, "root"));
  const std::uint64_t start = arm.dof_pos_indices().first;

  // The hinge angle comes first, then the ball quaternion as x, y, z, w.
  const std::vector<float> good = {0.5f, 0, 0, 0, 1};
  ASSERT_TRUE(arm.set_dof_pos(state, good, true));
  EXPECT_EQ(std::vector<float>(dof.begin() + start, dof.begin() + start + 5), good);

  // The hinge value 0.7 is fine by itself, but the quaternion has length 2. The old 0.5 must
  // survive, which shows that the whole input is checked before the first value is written.
  const std::vector<float> bad = {0.7f, 0, 0, 0, 2};
  EXPECT_EQ(arm.set_dof_pos(state, bad, true).error(), "The quaternion of joint 'jb' is invalid. [0.0, 0.0, 0.0, 2.0]");
  EXPECT_EQ(dof[start], 0.5f);  // Nothing written.

  const auto flyer = viewer.body(body_of(model, "flyer"));
  // Three translation values, the base quaternion of length 1.5, then a valid quaternion for "jf".
  // The message has to name the base and not the joint.
  const std::vector<float> bad_base = {0, 0, 0, 0, 0, 0, 1.5f, 0, 0, 0, 1};
  EXPECT_EQ(flyer.set_dof_pos(state, bad_base, true).error(),
            "The floating base quaternion is invalid. [0.0, 0.0, 0.0, 1.5]");
  // Without the floating base, the first ball joint's quaternion sits at offset 0.
  const std::vector<float> bad_joint = {0, 0, 0, 3};
  EXPECT_EQ(flyer.set_dof_pos(state, bad_joint, false).error(),
            "The quaternion of joint 'jf' is invalid. [0.0, 0.0, 0.0, 3.0]");
  // A half turn about z, with its 1 in third place. Finding it at the start of "jf" plus 2 shows
  // that the write skipped the base.
  const std::vector<float> joint_only = {0, 0, 1, 0};
  ASSERT_TRUE(flyer.set_dof_pos(state, joint_only, false));
  EXPECT_EQ(dof[dof_of(model, "jf").first + 2], 1.0f);
  // Five values are given for a joint range of four. rfind with position 0 can match only at the
  // start, so the message must begin with "assertion".
  EXPECT_EQ(fault_message([&] { flyer.set_dof_pos_unchecked(state, good, false); }).rfind("assertion", 0), 0u);
}

TEST(BodyView, SetDofPosRefusesValuesThatAreNotFinite) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  InstanceState state = state_with(model, {});
  const auto& dof = state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos;
  // A copy, unlike the reference above, so it keeps the values from before the refused calls.
  const std::vector<float> before = dof;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  const auto arm = viewer.body(body_of(model, "root"));
  EXPECT_EQ(arm.set_dof_pos(state, std::vector<float>{nan, 0, 0, 0, 1}, true).error(),
            "The position of joint 'jh' is not finite. [NaN]");
  const auto flyer = viewer.body(body_of(model, "flyer"));
  // The -inf is the y of the base translation. The translation has its own message, apart from
  // that of the base quaternion.
  EXPECT_EQ(flyer.set_dof_pos(state, std::vector<float>{0, -inf, 0, 0, 0, 0, 1, 0, 0, 0, 1}, true).error(),
            "The floating base translation is not finite. [0.0, -inf, 0.0]");
  EXPECT_EQ(dof, before);  // Nothing written.
}

}  // namespace
