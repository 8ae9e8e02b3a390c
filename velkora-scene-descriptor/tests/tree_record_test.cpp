// Kinematic tree records (hierarchy, body, link, joint, geometry, site) read from JSON,
// and the walks and counts over a link tree.

#include <gtest/gtest.h>

#include <limits>

#include "read_support.hpp"
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace velkora_scene_descriptor::multibody;
using read_support::expect_errors;
using read_support::read;

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(TreeRecords, EmptyFormsGiveTheRecordDefaults) {
  for (const char* document : {"{}", "[]", "[[], []]", R"({"links": 1})"}) {
    const auto h = read<hierarchy::Hierarchy>(document);
    EXPECT_TRUE(h.bodies.empty() && h.geoms.empty() && h.lights.empty() && h.cameras.empty() && h.sites.empty() &&
                h.gaussian_splats.empty())
        << document;
  }
  const auto body = read<body::Body>("{}");
  EXPECT_FALSE(body.mocap);
  EXPECT_FALSE(body.free);
  const auto link = read<link::Link>(R"({"pos": [1, 2, 3]})");
  EXPECT_FALSE(link.name);
  EXPECT_TRUE(link.local_rotation.coeffs().isApprox(Eigen::Vector4f(0, 0, 0, 1), 0.0f));
  EXPECT_TRUE(link.local_translation.isZero(0.0f));
  EXPECT_FALSE(link.inertial.mass);
  EXPECT_EQ(link.gravcomp, 0.0f);
  EXPECT_FALSE(link.disable_self_collision);
  EXPECT_TRUE(link.children.empty() && link.joints.empty() && link.geoms.empty());
}

TEST(TreeRecords, HierarchyArrayFormAndBodies) {
  const auto h = read<hierarchy::Hierarchy>(R"([[{"link": {"name": "base"}, "free": null}], [{"name": "floor"}]])");
  ASSERT_EQ(h.bodies.size(), 1u);
  EXPECT_EQ(h.bodies[0].link.name, "base");
  EXPECT_FALSE(h.bodies[0].free);
  ASSERT_EQ(h.geoms.size(), 1u);
  EXPECT_EQ(h.geoms[0].name, "floor");
  const auto free = read<body::Body>(R"({"mocap": true, "free": {"name": "root", "friction_loss": 0.5, "armature": 1}})");
  EXPECT_TRUE(free.mocap);
  ASSERT_TRUE(free.free);
  EXPECT_EQ(free.free->name, "root");
  EXPECT_EQ(free.free->friction_loss, 0.5f);
  expect_errors<hierarchy::Hierarchy>({
      {R"({"bodies": null})", "invalid type: null, expected a sequence at line 1 column 15"},
      {R"({"geoms": [], "geoms": []})", "duplicate field `geoms` at line 1 column 22"},
      {R"({"bodies": [5]})", "invalid type: integer `5`, expected struct Body at line 1 column 14"},
  });
}

TEST(TreeRecords, LinkPoseIsTakenAsRead) {
  const auto link = read<link::Link>(R"({"local_rotation": [0, 0, 0, 2], "local_translation": [1, 2, 3]})");
  EXPECT_EQ(link.local_rotation.coeffs(), Eigen::Vector4f(0, 0, 0, 2));
  EXPECT_EQ(link.local_translation, Eigen::Vector3f(1, 2, 3));
  expect_errors<link::Link>({
      {R"({"local_rotation": [0, 0, 1]})", "invalid length 3, expected a matrix array at line 1 column 28"},
      {R"({"local_translation": [0, 0, 0, 1]})", "invalid length 3, expected a matrix array at line 1 column 34"},
  });
}

TEST(TreeRecords, JointDefaultsAndKeys) {
  for (const char* document : {"{}", "[]", R"({"type": "Ball", "damping": {"a": 1}})"}) {
    const auto joint = read<joint::Joint>(document);
    EXPECT_FALSE(joint.name) << document;
    EXPECT_EQ(joint.type_, joint::JointType::Revolute);
    EXPECT_TRUE(joint.axis.isZero(0.0f) && joint.pos.isZero(0.0f));
    EXPECT_EQ(joint.pos_limit, (physics::Range{-inf, inf}));
    EXPECT_EQ(joint.limit_force, force::ConstraintForceModel(force::AccelerationSpring{{2500.0f, 100.0f}}));
    EXPECT_FALSE(joint.actuator_force_limit);
    EXPECT_EQ(joint.friction_damping, (force::ImpedanceDamping{100.0f, 0.0f}));
    EXPECT_FALSE(joint.spring_damper);
    EXPECT_EQ(joint.armature, 0.0f);
  }
  EXPECT_EQ(read<joint::Joint>(R"({"type_": "Ball"})").type_, joint::JointType::Ball);
  EXPECT_EQ(read<joint::Joint>(R"({"type_": {"Ball": null}})").type_, joint::JointType::Ball);
  const auto slide = read<joint::Joint>(R"(["slider", "Slide"])");
  EXPECT_EQ(slide.name, "slider");
  EXPECT_EQ(slide.type_, joint::JointType::Slide);
  const auto full = read<joint::Joint>(R"({"ref_": 0.5, "pos_limit": {"lower": 2, "upper": 1},
      "actuator_force_limit": [-1, 1], "limit_force": {"Hard": [0.1, 0.2]},
      "spring_damper": {"coeff": {"StiffnessDamping": {"k": 1, "d": 2}}, "target_pos": 0.25}})");
  EXPECT_EQ(full.ref_, 0.5f);
  EXPECT_EQ(full.pos_limit, (physics::Range{2, 1}));
  EXPECT_EQ(full.actuator_force_limit, (physics::Range{-1, 1}));
  EXPECT_EQ(full.limit_force, force::ConstraintForceModel(force::Hard{0.1f, 0.2f}));
  ASSERT_TRUE(full.spring_damper);
  EXPECT_EQ(full.spring_damper->coeff, force::SpringDampCoeff(force::CoeffStiffnessDamping{{1, 2}}));
  EXPECT_EQ(full.spring_damper->target_pos, 0.25f);
  expect_errors<joint::Joint>({
      {R"({"type_": "Hinge"})",
       "unknown variant `Hinge`, expected one of `Revolute`, `Slide`, `Ball` at line 1 column 17"},
      {R"({"type_": {"Ball": 0}})", "invalid type: integer `0`, expected unit at line 1 column 21"},
      {R"({"axis": [1, 0]})", "invalid length 2, expected a matrix array at line 1 column 15"},
      {R"({"axis": [1, 0, 0, 0]})", "invalid length 3, expected a matrix array at line 1 column 21"},
      {R"({"name": null, "name": "j"})", "duplicate field `name` at line 1 column 22"},
  });
}

TEST(TreeRecords, FreeJointRequiresItsNumbers) {
  const auto free = read<joint::FreeJoint>(R"({"friction_loss": 1, "armature": 2})");
  EXPECT_FALSE(free.name);
  EXPECT_EQ(free.armature, 2.0f);
  const joint::FreeJoint built;
  EXPECT_FALSE(built.name);
  EXPECT_EQ(built.friction_loss, 0.0f);
  expect_errors<joint::FreeJoint>({
      {"{}", "missing field `friction_loss` at line 1 column 2"},
      {R"({"armature": 1})", "missing field `friction_loss` at line 1 column 15"},
      {R"({"friction_loss": 1})", "missing field `armature` at line 1 column 20"},
      {"[null, 1]", "invalid length 2, expected struct FreeJoint with 3 elements at line 1 column 9"},
  });
}

void expect_default_geometry(const geom::Geometry& g) {
  EXPECT_FALSE(g.name);
  EXPECT_EQ(g.priority, 0u);
  EXPECT_EQ(g.shape, geom::ShapeType::Sphere);
  EXPECT_TRUE(g.position.isZero(0.0f));
  EXPECT_EQ(g.orientation.coeffs(), Eigen::Vector4f(0, 0, 0, 1));
  EXPECT_FALSE(g.mesh || g.mesh_scale || g.hfield);
  EXPECT_EQ(g.size, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(g.collision_mask.collide_group, 1u);
  EXPECT_EQ(g.collision_mask.collide_with, 1u);
  EXPECT_FALSE(g.visual.material || g.visual.color);
  EXPECT_EQ(g.visual.group, 0);
  EXPECT_FALSE(g.inertial.pos || g.inertial.orientation || g.inertial.mass || g.inertial.diag_inertia);
  const auto& m = g.physics_material;
  EXPECT_EQ(m.contact_model, force::ConstraintForceModel(force::ImpedanceModel{
                                 {{2500.0f, 100.0f}, {0.9f, 0.95f, 0.001f, 0.5f, 2.0f}}}));
  EXPECT_EQ(m.force_mix, 1.0f);
  EXPECT_EQ(m.density, 1000.0f);
  EXPECT_EQ(m.friction, (std::array<float, 3>{1.0f, 0.005f, 0.0001f}));
  EXPECT_EQ(m.condim, 3);
  EXPECT_EQ(g.margin, 0.0f);
  EXPECT_EQ(g.gap, 0.0f);
}

TEST(TreeRecords, GeometryDefaults) {
  expect_default_geometry(read<geom::Geometry>("{}"));
  expect_default_geometry(read<geom::Geometry>("[]"));
  expect_default_geometry(read<geom::Geometry>(R"({"colour": [1, 0, 0, 1]})"));
  const auto box = read<geom::Geometry>(R"({"shape": "Box", "size": [0.5, 0.5, 0.5]})");
  EXPECT_EQ(box.shape, geom::ShapeType::Box);
  EXPECT_EQ(box.size, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
  const auto seq = read<geom::Geometry>(R"(["g", 2, "Capsule"])");
  EXPECT_EQ(seq.name, "g");
  EXPECT_EQ(seq.priority, 2u);
  EXPECT_EQ(seq.shape, geom::ShapeType::Capsule);
  EXPECT_EQ(seq.physics_material.density, 1000.0f);
  const auto visual = read<geom::Geometry>(R"({"visual": {"group": 4}})").visual;
  EXPECT_EQ(visual.group, 4);
  EXPECT_FALSE(visual.material || visual.color);
  const auto coloured = read<geom::GeomVisualAttrs>(R"(["mat", [0.5, 0.5, 0.5, 1], 1])");
  EXPECT_EQ(coloured.material, "mat");
  EXPECT_EQ(coloured.color, (visuals::Color{{0.5f, 0.5f, 0.5f, 1.0f}}));
}

TEST(TreeRecords, GeometryErrors) {
  expect_errors<geom::Geometry>({
      {R"({"shape": "box"})",
       "unknown variant `box`, expected one of `Plane`, `Sphere`, `Capsule`, `Cylinder`, `Box`, `Ellipsoid`, "
       "`Mesh`, `HField`, `InfinitePlane`, `Sdf` at line 1 column 15"},
      {R"({"shape": true})", "expected value at line 1 column 11"},
      {R"({"gap": 1, "gap": 2})", "duplicate field `gap` at line 1 column 17"},
      {R"({"collision_mask": {"collide_group": 1}})", "missing field `collide_with` at line 1 column 39"},
      {R"({"visual": {}})", "missing field `group` at line 1 column 13"},
      {R"({"physics_material": {"density": 1}})", "missing field `contact_model` at line 1 column 35"},
      {R"({"size": [1, 2]})", "invalid length 2, expected an array of length 3 at line 1 column 15"},
      {R"({"orientation": [0, 0, 1]})", "invalid length 3, expected a matrix array at line 1 column 25"},
      {R"({"priority": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 16"},
      {R"({"priority": 1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 17"},
  });
  expect_errors<geom::CollisionMask>({{"[1]", "invalid length 1, expected struct CollisionMask with 2 elements at line 1 column 3"}});
  expect_errors<geom::GeomVisualAttrs>(
      {{"[null, null]", "invalid length 2, expected struct GeomVisualAttrs with 3 elements at line 1 column 12"}});
  expect_errors<geom::PhysicsMaterial>(
      {{"[]", "invalid length 0, expected struct PhysicsMaterial with 5 elements at line 1 column 2"}});
}

TEST(TreeRecords, ShapeTypeIsNamedByTextInJson) {
  // JSON names a variant by its text only; a number or null is no enumeration value.
  expect_errors<geom::Geometry>({{R"({"shape": 8})", "expected value at line 1 column 11"},
                                 {R"({"shape": null})", "expected value at line 1 column 11"}});
  EXPECT_EQ(read_support::read<geom::Geometry>(R"({"shape": {"InfinitePlane": null}})").shape,
            geom::ShapeType::InfinitePlane);
}

TEST(TreeRecords, CollisionMaskDisplay) {
  EXPECT_EQ(geom::CollisionMask{}.display(),
            "group: 00000000000000000000000000000001, \n collide_with: 00000000000000000000000000000001");
  EXPECT_EQ((geom::CollisionMask{5, 0xFFFFFFFFu}.display()),
            "group: 00000000000000000000000000000101, \n collide_with: 11111111111111111111111111111111");
}

TEST(TreeRecords, ValidateInertial) {
  struct Case {
    const char* inertial;
    const char* message;  // null: valid
  };
  const Case cases[] = {
      {R"({"mass": 0, "pos": [0, 0, 0]})", "zero mass cannot be combined with authored inertial component(s): pos"},
      {R"({"mass": 0, "pos": [0, 0, 0], "diag_inertia": [1, 1, 1]})",
       "zero mass cannot be combined with authored inertial component(s): pos, diag_inertia"},
      {R"({"mass": 0, "pos": [0, 0, 0], "orientation": [0, 0, 0, 1], "diag_inertia": [1, 1, 1]})",
       "zero mass cannot be combined with authored inertial component(s): pos, orientation, diag_inertia"},
      {R"({"mass": -0.0, "orientation": [0, 0, 0, 1]})",
       "zero mass cannot be combined with authored inertial component(s): orientation"},
      {R"({"mass": 0})", nullptr},
      {R"({"pos": [0, 0, 0]})", nullptr},
      {R"({"mass": 1, "pos": [0, 0, 0], "orientation": [0, 0, 0, 1], "diag_inertia": [1, 1, 1]})", nullptr},
  };
  for (const auto& c : cases) {
    geom::Geometry g;
    g.inertial = read<physics::Inertia>(c.inertial);
    EXPECT_EQ(read_support::message_of(g.validate_inertial()), c.message ? c.message : "<ok>") << c.inertial;
  }
}

TEST(TreeRecords, SiteRequiresSixKeys) {
  const char* minimal = R"({"position": [0, 0, 1], "orientation": [0, 0, 0, 1], "shape": "Box", "group": 2,
      "rgba": [1, 0, 0, 1], "size": [1, 2, 3], "extra": {"a": []}})";
  const auto site = read<site::Site>(minimal);
  EXPECT_FALSE(site.name || site.material || site.from_to);
  EXPECT_EQ(site.shape, site::SiteShape::Box);
  EXPECT_EQ(site.group, 2);
  EXPECT_EQ(site.rgba, (visuals::Color{{1, 0, 0, 1}}));
  EXPECT_EQ(site.size, (std::array<float, 3>{1, 2, 3}));
  const auto seq = read<site::Site>(
      R"(["s", [0, 0, 0], [0, 0, 0, 1], "Sphere", 0, "m", [1, 1, 1, 1], [1, 1, 1], [0, 0, 0, 1, 1, 1]])");
  EXPECT_EQ(seq.material, "m");
  EXPECT_EQ(seq.from_to, (std::array<float, 6>{0, 0, 0, 1, 1, 1}));
  const site::Site built;
  EXPECT_FALSE(built.name || built.material || built.from_to);
  EXPECT_EQ(built.rgba, (visuals::Color{{0.5f, 0.5f, 0.5f, 1.0f}}));
  EXPECT_EQ(built.shape, site::SiteShape::Sphere);
  expect_errors<site::Site>({
      {"{}", "missing field `position` at line 1 column 2"},
      {R"({"position": [0, 0, 0], "orientation": [0, 0, 0, 1], "shape": "Box", "group": 0, "rgba": [1, 1, 1, 1]})",
       "missing field `size` at line 1 column 102"},
      {R"({"shape": "Ellipsoid"})",
       "unknown variant `Ellipsoid`, expected one of `Sphere`, `Capsule`, `Cylinder`, `Box` at line 1 column 21"},
      {R"({"rgba": [1, 1, 1]})", "invalid length 3, expected an array of length 4 at line 1 column 18"},
      {R"({"group": 256})", "invalid value: integer `256`, expected u8 at line 1 column 14"},
      {R"(["s", [0, 0, 0], [0, 0, 0, 1], "Sphere", 0, null, [1, 1, 1, 1], [1, 1, 1]])",
       "invalid length 8, expected struct Site with 9 elements at line 1 column 74"},
  });
}

/// base → [A → [C], B]
link::Link sample_tree() {
  return read<link::Link>(R"({"name": "base", "children": [
      {"name": "A", "children": [{"name": "C"}]}, {"name": "B"}]})");
}

std::vector<std::string> names_of(link::LinkIter links) {
  std::vector<std::string> names;
  while (const link::Link* l = links.next()) names.push_back(l->name.value_or("?"));
  return names;
}

TEST(LinkWalks, PreOrderChildrenInListOrder) {
  EXPECT_EQ(names_of(read<link::Link>(R"({"name": "x"})").iter_links()), (std::vector<std::string>{"x"}));
  const auto tree = sample_tree();
  EXPECT_EQ(names_of(tree.iter_links()), (std::vector<std::string>{"base", "A", "C", "B"}));

  hierarchy::Hierarchy h;
  h.bodies.push_back(body::Body{.link = tree, .mocap = false, .free = std::nullopt});
  h.bodies.push_back(body::Body{.link = read<link::Link>(R"({"name": "D"})"), .mocap = false, .free = std::nullopt});
  h.geoms.push_back(geom::Geometry{});
  std::vector<std::string> all;
  auto links = h.iter_links();
  while (const link::Link* l = links.next()) all.push_back(*l->name);
  EXPECT_EQ(all, (std::vector<std::string>{"base", "A", "C", "B", "D"}));

  hierarchy::Hierarchy only_world_items;
  only_world_items.geoms.push_back(geom::Geometry{});
  EXPECT_EQ(only_world_items.iter_links().next(), nullptr);
}

TEST(LinkWalks, CollidersOfEveryLinkAreOpenForChange) {
  auto tree = read<link::Link>(R"({"geoms": [{}], "children": [{"geoms": [{}, {}]}, {}]})");
  link::CollidersIterMut colliders{link::LinkIterMut(tree)};
  std::vector<std::size_t> sizes;
  while (auto* geoms = colliders.next()) {
    sizes.push_back(geoms->size());
    for (auto& g : *geoms) g.margin = 1.0f;
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 0}));
  EXPECT_EQ(tree.children[0].geoms[1].margin, 1.0f);
}

TEST(LinkWalks, DegreeOfFreedomCounts) {
  struct Case {
    const char* link;
    std::size_t pos, vel;
  };
  const Case cases[] = {
      {"{}", 0, 0},
      {R"({"joints": [{"type_": "Ball"}]})", 4, 3},
      {R"({"joints": [{"type_": "Revolute"}, {"type_": "Slide"}]})", 2, 2},
      {R"({"joints": [{"type_": "Ball"}], "children": [{"joints": [{}]}]})", 5, 4},
  };
  for (const auto& c : cases) {
    const auto l = read<link::Link>(c.link);
    EXPECT_EQ(l.num_dof_pos(), c.pos) << c.link;
    EXPECT_EQ(l.num_dof_vel(), c.vel) << c.link;
  }
}

/// A link with every part set away from its default, and a child that has a child.
link::Link populated_link() {
  auto l = read<link::Link>(R"({"name": "base", "local_rotation": [0, 1, 0, 0], "local_translation": [1, 2, 3],
      "inertial": {"mass": 2}, "gravcomp": 1, "disable_self_collision": true,
      "children": [{"name": "A", "joints": [{"name": "a"}], "children": [{"name": "C"}]}, {"name": "B"}],
      "joints": [{"name": "j"}], "geoms": [{"name": "g"}]})");
  l.sites.resize(1);
  l.lights.resize(1);
  l.cameras.resize(1);
  l.gaussian_splats.resize(1);
  return l;
}

TEST(LinkCopies, CopyEveryPartOfEveryLink) {
  const link::Link original = populated_link();
  const std::string text = serde::debug_text(original);
  const link::Link copy(original);
  EXPECT_EQ(serde::debug_text(copy), text);
  link::Link assigned = read<link::Link>(R"({"name": "old", "children": [{}]})");
  assigned = original;
  EXPECT_EQ(serde::debug_text(assigned), text);
  // Assigning a link its own descendant copies the descendant before the tree is replaced.
  assigned = assigned.children[0];
  EXPECT_EQ(serde::debug_text(assigned), serde::debug_text(original.children[0]));
  assigned = assigned;
  EXPECT_EQ(serde::debug_text(assigned), serde::debug_text(original.children[0]));
}

TEST(LinkWalks, ChainsOfAnyDepthNeedNoDeepStack) {
  constexpr std::size_t depth = 100000;
  link::Link chain = read<link::Link>(R"({"name": "l", "joints": [{"type_": "Ball"}]})");
  for (std::size_t i = 1; i < depth; ++i) {
    link::Link parent = read<link::Link>(R"({"name": "l", "joints": [{}]})");
    parent.children.push_back(std::move(chain));
    chain = std::move(parent);
  }
  link::Link copy = chain;
  copy.modify_name_with_kind(tools::name::NameModifyKind::Prefix, "p_", false);
  EXPECT_EQ(copy.num_dof_pos(), depth + 3);
  EXPECT_EQ(copy.num_dof_vel(), depth + 2);
  std::size_t count = 0;
  auto links = copy.iter_links();
  while (const link::Link* l = links.next()) count += l->name == "p_l" ? 1 : 0;
  EXPECT_EQ(count, depth);
  chain = copy;
  EXPECT_EQ(chain.num_dof_pos(), depth + 3);
}

}  // namespace
