/*
 * Exercises the per-world overrides of link mass properties, joint armature and friction loss, and
 * geom size and friction on one small compiled scene. Handles found by name through a
 * SceneTreeViewer write into an InstanceState. The first accepted override gives that state a
 * table of its own, while a rejected one adds none, so contains<> tells the two apart only as long
 * as nothing has been accepted; rejections are therefore tried first or on a new state. Link
 * overrides keep two tables in step: ApparentLinkInertias, looked up by the link's own index, and
 * LinkInertias, looked up by the low-level link that carries it.
 */
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "k2_fixtures.hpp"
#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace overrides_test {

namespace {

using namespace k2_fixtures;
using tarvensim_core::model::link::LinkInertias;
using tarvensim_hl::model::SceneTreeViewer;
using tarvensim_hl::model::collider::GeomSizes;
using tarvensim_hl::model::link::ApparentLinkInertias;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;

// NaN makes every ordered comparison false, so a test such as mass <= 0 would not catch it, and
// infinity passes any check for a positive value. The tests below therefore try both.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Geometry named_geom(Geometry g, std::string name) {
  g.name = std::move(name);
  return g;
}

/// arm: base (fixed, merged into the world) ─ p (hinge "jp"; a ball at (0, 0, 0.1))
///      ─ ch (fixed at (0, 0, 1): merged into p); base ─ q (hinge "jq"; a ball at its origin)
/// target: a mocap body. World-level: a sphere, a plane.
Model scene() {
  Link ch = link("ch", {0, 0, 1}, {}, {named_geom(ball(0.1f), "ch_ball")});
  // The ball's offset of 0.1 keeps p's centre of mass away from its origin; without it the
  // parallel-axis terms in the mass test would vanish and prove nothing.
  Link p = link("p", {0, 0, 0}, {named(JointType::Revolute, {1, 0, 0}, "jp")},
                {named_geom(geom(ShapeType::Sphere, {0.1f, 0, 0}, 1000, {0, 0, 0.1f}), "p_ball")}, {ch});
  Link q = link("q", {1, 0, 0}, {named(JointType::Revolute, {1, 0, 0}, "jq")},
                {named_geom(geom(ShapeType::Capsule, {0.1f, 0.2f, 0}), "q_capsule")});
  return compiled(world_of({body(link("base", {0, 0, 0}, {}, {ball()}, {p, q})),
                            body(link("target", {3, 0, 0}, {}, {ball()}), false, true)},
                           {named_geom(ball(0.2f), "free_ball"), named_geom(geom(ShapeType::Plane, {1, 1, 0}), "floor")}));
}

// Reads a link's inertia as the given world sees it: from the state's own table if an override has
// made one, otherwise from the model's. The reference points into whichever table was found, so
// tests that compare values across an override copy the result first. An unknown name throws from
// at().
const RigidBodyInertia& user_inertia(const Model& model, const InstanceState& state, const char* link) {
  const auto& apparent = model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  const auto* own = state.try_get<ApparentLinkInertias>();
  const auto& table = own ? *own : model.store().get<ApparentLinkInertias>();
  return table.inertias.at(apparent.link_names.at(link));
}

TEST(LinkOverrides, InvalidMassesChangeNothing) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  InstanceState state = state_with(model, {});
  const auto p = viewer.get_link_by_name("p");
  for (const float mass : {0.0f, -1.0f, kNaN, kInf}) {
    EXPECT_FALSE(p.override_mass(state, mass)) << mass;
  }
  // One bad coordinate is enough to refuse the whole vector.
  EXPECT_FALSE(p.override_center_of_mass(state, {0, kNaN, 0}));
  // A mocap link and a link merged into the world.
  EXPECT_FALSE(viewer.get_link_by_name("target").override_mass(state, 2.0f));
  EXPECT_FALSE(viewer.get_link_by_name("base").override_mass(state, 2.0f));
  // Refusal has to come before the copy: a table copied first would show up here even if its
  // values were unchanged.
  EXPECT_FALSE(state.contains<LinkInertias>());
  EXPECT_FALSE(state.contains<ApparentLinkInertias>());
  // Three absent values ask for no change, and that counts as success rather than refusal.
  EXPECT_TRUE(p.override_mass_properties(state, std::nullopt, std::nullopt, std::nullopt));
}

TEST(LinkOverrides, MassKeepsTheCentreOfMassAndCopiesTablesOnce) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  InstanceState state = state_with(model, {});
  const InstanceState other = state_with(model, {});
  const auto p = viewer.get_link_by_name("p");
  const RigidBodyInertia before = user_inertia(model, state, "p");
  ASSERT_LT(distance(before.center_of_mass(), Eigen::Vector3f(0, 0, 0.1f)), 1e-6f);
  // The stored tensor is about the link origin. Subtracting m(|c|²·1 − c·cᵀ) moves it to the
  // centre of mass; for c = (0, 0, 0.1) that term is m·diag(0.01, 0.01, 0).
  const Eigen::Matrix3f about_com_before =
      before.inertia.to_matrix() - before.mass * (0.01f * Eigen::Matrix3f::Identity() -
                                                  Eigen::Vector3f(0, 0, 0.1f) * Eigen::Vector3f(0, 0, 0.1f).transpose());

  ASSERT_TRUE(p.override_mass(state, 2.0f));
  EXPECT_TRUE(state.contains<LinkInertias>());
  EXPECT_TRUE(state.contains<ApparentLinkInertias>());
  const RigidBodyInertia after = user_inertia(model, state, "p");
  EXPECT_EQ(after.mass, 2.0f);
  EXPECT_LT(distance(after.center_of_mass(), Eigen::Vector3f(0, 0, 0.1f)), 1e-6f);
  const Eigen::Matrix3f about_com_after =
      after.inertia.to_matrix() - 2.0f * (0.01f * Eigen::Matrix3f::Identity() -
                                          Eigen::Vector3f(0, 0, 0.1f) * Eigen::Vector3f(0, 0, 0.1f).transpose());
  // A new mass leaves the tensor about the centre of mass as it was, not scaled with the mass.
  // About the link origin, xx and yy change by (2 − old mass)·0.01 and zz stays.
  EXPECT_LT(distance(about_com_after.reshaped(), about_com_before.reshaped()), 1e-6f);

  // Another world still reads the model's values.
  EXPECT_EQ(user_inertia(model, other, "p").mass, before.mass);

  // Moving the centre of mass carries the inertia about it along.
  ASSERT_TRUE(p.override_center_of_mass(state, {0.2f, 0, 0}));
  const RigidBodyInertia moved = user_inertia(model, state, "p");
  EXPECT_LT(distance(moved.center_of_mass(), Eigen::Vector3f(0.2f, 0, 0)), 1e-6f);
  // The mass set earlier survives, so the second override starts from the state's table and not
  // from the model's.
  EXPECT_EQ(moved.mass, 2.0f);
}

TEST(LinkOverrides, MergedChildChangesItsCarrierByItsOwnShare) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  InstanceState state = state_with(model, {});
  const auto ch = viewer.get_link_by_name("ch");
  const std::uint64_t carrier = ch.low_map.carrying();
  // ch is fixed to p, so both names lead to the same entry of LinkInertias, although user_inertia
  // finds them separately.
  EXPECT_EQ(carrier, viewer.get_link_by_name("p").low_map.carrying());
  // Taken from the model because the state has no table yet; after the override the state's own
  // table is read instead.
  const RigidBodyInertia low_before = model.store().get<LinkInertias>().inertias.at(carrier);
  const float m_old = user_inertia(model, state, "ch").mass;

  ASSERT_TRUE(ch.override_mass(state, m_old + 3.0f));
  const RigidBodyInertia low_after = state.get<LinkInertias>().inertias.at(carrier);
  EXPECT_NEAR(low_after.mass - low_before.mass, 3.0f, 1e-5f);
  // The child's centre sits at (0, 0, 1) in the carrier: the first moment grows by 3·(0, 0, 1).
  EXPECT_LT(distance(low_after.first_moment - low_before.first_moment, Eigen::Vector3f(0, 0, 3)), 1e-4f);
  // Three more kilograms at distance 1 along Z add 3·1² to xx about the carrier's origin, since
  // the child's tensor about its own centre is unchanged.
  EXPECT_NEAR(low_after.inertia.xx - low_before.inertia.xx, 3.0f, 1e-4f);
}

TEST(LinkOverrides, InertiaTensorsMustBePhysical) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  const auto q = viewer.get_link_by_name("q");
  struct Case {
    std::array<float, 6> inertia;  // Ixx, Iyy, Izz, Ixy, Ixz, Iyz
    bool accepted;
  };
  // A rigid body's principal moments are positive, and none exceeds the sum of the other two. The
  // off-diagonal terms count as well: xy = 2 on a unit diagonal gives eigenvalues 3, 1 and −1,
  // while {2, 2, 2, 0.5, 0, 0} gives 2.5, 2 and 1.5, which passes because 2.5 ≤ 3.5.
  const Case cases[] = {
      {{1, 1, 3, 0, 0, 0}, false},    // 3 > 1 + 1 + tol
      {{1, 1, 2, 0, 0, 0}, true},     // equality passes
      {{1, 1, 0, 0, 0, 0}, false},    // zero eigenvalue
      {{1e-39f, 1e-39f, 1e-39f, 0, 0, 0}, false},  // subnormal eigenvalues
      {{1, 1, 1, 2, 0, 0}, false},    // eigenvalue −1
      {{1, 1, kNaN, 0, 0, 0}, false},
      {{2, 2, 2, 0.5f, 0, 0}, true},
  };
  for (const Case& c : cases) {
    // Each case needs a new state, or the table left by an accepted case would make contains<>
    // true for the next refused one.
    InstanceState state = state_with(model, {});
    EXPECT_EQ(q.override_inertia(state, c.inertia), c.accepted) << c.inertia[2] << " " << c.inertia[3];
    EXPECT_EQ(state.contains<ApparentLinkInertias>(), c.accepted);
  }
  InstanceState state = state_with(model, {});
  ASSERT_TRUE(q.override_principal_inertia(state, {1, 2, 3}, Eigen::Quaternionf::Identity()));
  // The capsule's centre of mass is the link origin: the stored tensor is the given one.
  const auto& stored = user_inertia(model, state, "q").inertia;
  EXPECT_NEAR(stored.xx, 1.0f, 1e-6f);
  EXPECT_NEAR(stored.yy, 2.0f, 1e-6f);
  EXPECT_NEAR(stored.zz, 3.0f, 1e-6f);
  EXPECT_NEAR(stored.xy, 0.0f, 1e-6f);
  EXPECT_NEAR(stored.xz, 0.0f, 1e-6f);
  EXPECT_NEAR(stored.yz, 0.0f, 1e-6f);
  // Principal moments obey the same two rules. The state already holds a table by now, so only the
  // return value shows the refusal.
  EXPECT_FALSE(q.override_principal_inertia(state, {1, 1, 3}, Eigen::Quaternionf::Identity()));
  EXPECT_FALSE(q.override_principal_inertia(state, {0, 1, 1}, Eigen::Quaternionf::Identity()));
}

TEST(JointOverrides, NonNegativeValuesOnly) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  const auto jq = viewer.get_joint_by_name("jq");
  // Armature and friction loss are stored by low-level joint, not by the viewer's joint index;
  // value() throws if the joint has no low-level counterpart.
  const std::uint64_t low = jq.joint.low_joint.value();
  InstanceState state = state_with(model, {});
  for (const float bad : {-1.0f, kNaN, kInf}) {
    jq.set_armature_override(state, bad);
    jq.set_frictionloss_override(state, bad);
  }
  // The loop reads no result from the setters, so the absence of both tables is the evidence that
  // all six calls were refused.
  EXPECT_FALSE(state.contains<tarvensim_core::model::joint::JointArmatures>());
  EXPECT_FALSE(state.contains<tarvensim_core::model::constraint::JointFrictionLosses>());

  jq.set_armature_override(state, -0.0f);
  const float armature = state.get<tarvensim_core::model::joint::JointArmatures>().armatures.at(low);
  EXPECT_EQ(armature, 0.0f);
  // −0.0 is not less than zero, so it is accepted. It also compares equal to 0.0, and only the
  // sign bit shows that the value was stored as given rather than clamped.
  EXPECT_TRUE(std::signbit(armature));
  jq.set_frictionloss_override(state, 0.25f);
  EXPECT_EQ(state.get<tarvensim_core::model::constraint::JointFrictionLosses>().friction_losses.at(low), 0.25f);
}

TEST(GeometryOverrides, SizesByShape) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  InstanceState state = state_with(model, {});
  struct Case {
    const char* geom;
    std::array<float, 3> size;
    bool written;
  };
  const Case cases[] = {
      {"floor", {1, 1, 1}, false},         // a plane
      {"free_ball", {0, 1, 1}, false},     // radius must be positive
      {"q_capsule", {0.1f, 0, 0}, false},  // half height must be positive
      {"q_capsule", {0.1f, kNaN, 0}, false},
  };
  for (const Case& c : cases) EXPECT_FALSE(viewer.get_geom_by_name(c.geom).set_size_override(state, c.size)) << c.geom;
  EXPECT_FALSE(state.contains<GeomSizes>());

  const auto sphere = viewer.get_geom_by_name("free_ball");
  // A sphere uses only the first number, its radius. The −7 is therefore no reason to refuse, and
  // both spare numbers are stored unchanged.
  ASSERT_TRUE(sphere.set_size_override(state, {0.5f, -7, 9}));
  const GeomSizes& sizes = state.get<GeomSizes>();
  // Refused calls left no table, so the count starts at 1 with the first accepted write and
  // reaches 2 with the capsule's below.
  EXPECT_EQ(sizes.version, 1u);
  EXPECT_EQ(sizes.sizes.at(sphere.index), (std::array<float, 3>{0.5f, -7, 9}));
  // The new table holds the sizes of the other geoms too: the capsule still has the radius and
  // half height from scene().
  EXPECT_EQ(sizes.sizes.at(viewer.get_geom_by_name("q_capsule").index), (std::array<float, 3>{0.1f, 0.2f, 0}));
  ASSERT_TRUE(viewer.get_geom_by_name("q_capsule").set_size_override(state, {0.2f, 0.3f, 0}));
  EXPECT_EQ(state.get<GeomSizes>().version, 2u);
}

TEST(GeometryOverrides, FrictionOfTheMaterialEntry) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  InstanceState state = state_with(model, {});
  const auto g = viewer.get_geom_by_name("q_capsule");
  // All three coefficients are checked, so a single negative one refuses the write even though the
  // first is valid.
  g.set_friction_override(state, {1, -0.1f, 0});
  g.set_friction_override(state, {kNaN, 0, 0});
  EXPECT_FALSE(state.contains<tarvensim_core::model::collider::PhysMaterials>());

  g.set_friction_override(state, {1, 0.005f, 0.0001f});
  // Friction belongs to a material entry, not to the geom itself, so the lookup goes from the
  // geom's index to its low-level map and from there to the material.
  const std::uint64_t material = viewer.apparent().geom_low_maps.at(g.index).material_index;
  EXPECT_EQ(state.get<tarvensim_core::model::collider::PhysMaterials>().materials.at(material).friction,
            Eigen::Vector3f(1, 0.005f, 0.0001f));
  const InstanceState other = state_with(model, {});
  EXPECT_FALSE(other.contains<tarvensim_core::model::collider::PhysMaterials>());
}

}  // namespace

}  // namespace overrides_test
