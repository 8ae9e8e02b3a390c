/*
 * Checks how contacts become active contacts with constraint rows: which are kept, which material
 * applies, and which axes and velocities they get. Activation tests alter a few fields of a small
 * fixture, run it, and read the results from both the contact data and the pipeline. Material
 * tests call the mixing functions directly and need no fixture. Tables that run once per case
 * build a new fixture each time, except where state carried from one run to the next is the thing
 * under test.
 */
#include "tarvensim_collision/low/data/active_contacts.hpp"

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/contact_material.hpp"
#include "tarvensim_core/math.hpp"

namespace {

using namespace tarvensim_collision::low;
using tarvensim_core::model::collider::BodyRef;
using tarvensim_core::model::collider::Collider;
using tarvensim_core::model::collider::PhysMaterial;
using tarvensim_core::model::constraint::ConstraintForceModel;

/// Two colliders (0 on link 1, 1 on the world link or a mocap body) with one
/// material each, and one contact between them.
struct ContactFixture {
  std::vector<Collider> colliders{2};
  tarvensim_core::model::collider::PhysMaterials materials{std::vector<PhysMaterial>(2)};
  tarvensim_core::data::kinematics::LinkKinematics kinematics{2};
  tarvensim_core::data::kinematics::GlobalTransforms transforms;
  model::ContactModel contact_model;
  tarvensim_core::model::options::Options options;
  data::ContactData data;
  data::ContactPipelineData pipeline;

  ContactFixture() {
    colliders[0].parent = BodyRef::link(1);
    colliders[1].parent = BodyRef::link(0);
    colliders[1].material_index = 1;
    // Two links and one mocap body make three transforms, so a test can move collider 1 to mocap
    // body 0 without resizing.
    transforms.resize(3);
    data::Contact c;
    c.link_a = 1;
    c.collider_a = 0;
    c.collider_b = 1;
    c.normal = Eigen::Vector3f::UnitZ();
    c.position = Eigen::Vector3f(0.0f, 0.0f, 1.0f);
    // A slight penetration, which keeps the contact active in tests that leave the depth alone.
    c.depth = -0.001f;
    data.set.contacts.push_back(c);
  }

  // Leaves the contact model and every other field of the material as they were.
  void set_material(std::size_t i, Eigen::Vector3f friction, std::uint8_t condim) {
    materials.materials[i].friction = friction;
    materials.materials[i].condim = condim;
  }

  void run() {
    data::compute_active_contacts(data, pipeline,
                                  {colliders, kinematics, transforms, contact_model, options, materials});
  }
  // Means something only for the fixture's single contact; a test with more contacts checks the
  // list size itself.
  bool active() const { return data.set.active_contacts.size() == 1; }
};

TEST(ActiveContacts, GapKeepsOnlyContactsDeeperThanTheGap) {
  struct Case {
    float depth;
    bool active;
    float moved_depth;
  };
  // With a gap of 0.01, depth -0.005 is not deep enough and is dropped, while -0.02 is kept and
  // becomes -0.02 + 0.01 = -0.01.
  for (const Case& c : {Case{-0.005f, false, 0.0f}, Case{-0.02f, true, -0.01f}}) {
    ContactFixture f;
    f.colliders[0].gap = 0.01f;
    f.data.set.contacts[0].depth = c.depth;
    f.run();
    ASSERT_EQ(f.active(), c.active) << c.depth;
    if (!c.active) {
      // A dropped contact still has an entry in the map, with a marker that sets it apart from a
      // real index such as 0.
      EXPECT_EQ(f.data.set.contact_to_active[0], data::kNotActive);
      continue;
    }
    EXPECT_FLOAT_EQ(f.data.set.contacts[0].depth, c.moved_depth);
    // The contact point moves along the normal by half the gap: 1 + 0.01 / 2 = 1.005.
    EXPECT_FLOAT_EQ(f.data.set.contacts[0].position.z(), 1.005f);
    EXPECT_EQ(f.data.set.contact_to_active[0], 0u);
  }
}

TEST(ContactMaterial, PriorityOrMaximumOfBoth) {
  PhysMaterial a, b;
  a.friction = {1.0f, 0.1f, 0.0f};
  b.friction = {0.5f, 0.2f, 0.01f};
  a.condim = 3;
  b.condim = 6;
  a.contact_model = ConstraintForceModel::hard(0.0f, 0.2f);
  b.contact_model = ConstraintForceModel::acceleration_spring(100.0f, 10.0f);
  const tarvensim_core::model::options::Options options;
  data::ContactMaterial equal, b_first, a_first;
  // At equal priority each friction component takes the larger value, so slide comes from a and
  // the other two from b; condim is max(3, 6) = 6.
  data::write_contact_material(equal, a, 0, b, 0, options);
  EXPECT_EQ(equal.friction, Eigen::Vector3f(1.0f, 0.2f, 0.01f));
  EXPECT_EQ(equal.condim, 6);
  EXPECT_EQ(equal.model, a.contact_model);  // different kinds: the smaller kind wins
  // The higher priority wins outright: slide friction is b's 0.5, not the maximum of 1.0.
  data::write_contact_material(b_first, a, 1, b, 2, options);
  EXPECT_EQ(b_first.friction, b.friction);
  EXPECT_EQ(b_first.model, b.contact_model);
  // Over the earlier material: every field is written again.
  a_first = equal;
  // The winner is now the first argument, which shows that priority decides and not position.
  data::write_contact_material(a_first, b, 2, a, 1, options);
  EXPECT_EQ(a_first.friction, b.friction);  // even though the other's slide friction is larger
  EXPECT_EQ(a_first.condim, 6);
}

TEST(ContactMaterial, OverridesReplaceFrictionAndModel) {
  PhysMaterial a;
  tarvensim_core::model::options::Options options;
  // The override is taken whole, zeros included. Condim has no override here, so it must still
  // come from the material.
  options.contact_overrides.override_friction = Eigen::Vector3f(0.3f, 0.0f, 0.0f);
  options.override_contact_force = ConstraintForceModel::force_spring(10.0f, 1.0f);
  data::ContactMaterial m;
  data::write_contact_material(m, a, 0, a, 0, options);
  EXPECT_EQ(m.friction, Eigen::Vector3f(0.3f, 0.0f, 0.0f));
  EXPECT_EQ(m.model, *options.override_contact_force);
  EXPECT_EQ(m.condim, a.condim);
}

TEST(ContactMaterial, ForceMixWeights) {
  struct Case {
    float mix_a, mix_b, weight;
  };
  // The weight is mix_b / (mix_a + mix_b), so 1 and 3 give 3 / 4 = 0.75. When the sum is zero, as
  // for 0 + 0 and 2 - 2, the division has no usable result and 0.5 stands in.
  for (const Case& c : {Case{1.0f, 3.0f, 0.75f}, Case{1.0f, 0.0f, 0.0f}, Case{0.0f, 0.0f, 0.5f},
                        Case{2.0f, -2.0f, 0.5f}}) {
    EXPECT_EQ(data::force_mix_weight(c.mix_a, c.mix_b), c.weight) << c.mix_a << " " << c.mix_b;
  }
  const auto a = ConstraintForceModel::acceleration_spring(100.0f, 10.0f);
  const auto b = ConstraintForceModel::acceleration_spring(200.0f, 30.0f);
  // The weight is the second model's share: 0.25 × 100 + 0.75 × 200 = 175 and 0.25 × 10 + 0.75 ×
  // 30 = 25.
  const auto blended = data::combine(a, b, 0.75f);
  EXPECT_EQ(blended.kind, a.kind);
  EXPECT_FLOAT_EQ(blended.params[0], 175.0f);
  EXPECT_FLOAT_EQ(blended.params[1], 25.0f);
  // Parameters of different kinds do not mean the same thing and are not blended; the result is of
  // the hard kind.
  EXPECT_EQ(data::combine(b, ConstraintForceModel::hard(0.0f, 0.1f), 0.75f).kind,
            tarvensim_core::model::constraint::ConstraintForceKind::Hard);
}

TEST(ActiveContacts, HardSeparatingContactIsDroppedUnlessItPenetratesImpedanceStays) {
  // A separating hard contact that still penetrates keeps its row: dropped, it let
  // gravity take a body deeper within the step, for good without position correction.
  struct Case {
    bool hard;
    float depth;  // negative: penetrating
    bool active;
  };
  // Depth 0 does not count as penetrating, so the hard contact is dropped there too. The other
  // kind stays active at either sign of depth.
  const Case cases[] = {{true, 0.001f, false}, {true, 0.0f, false}, {true, -0.001f, true},
                        {false, 0.001f, true}, {false, -0.001f, true}};
  for (const Case& c : cases) {
    ContactFixture f;
    // Both materials are set so that the combined model is hard; otherwise they keep the default
    // model, which serves as the impedance case.
    if (c.hard) {
      f.materials.materials[0].contact_model = ConstraintForceModel::hard(0.0f, 0.2f);
      f.materials.materials[1].contact_model = ConstraintForceModel::hard(0.0f, 0.2f);
    }
    f.data.set.contacts[0].depth = c.depth;
    // Link 1 (A) moves down, away from B along the A→B normal +z... B is the
    // world: B − A velocity along +z is positive, so the bodies separate.
    f.kinematics.link_velocities[1] = tarvensim_core::data::kinematics::LinkKinematics::MotionVector::from_parts(
        Eigen::Vector3f::Zero(), Eigen::Vector3f(0.0f, 0.0f, -1.0f));
    f.run();
    EXPECT_EQ(f.active(), c.active) << c.hard << " " << c.depth;
    if (c.active) {
      EXPECT_FLOAT_EQ(f.pipeline.constraints.force_params[0].normal_velocity, 1.0f);
    }
  }
}

TEST(ActiveContacts, MocapSideHasZeroVelocity) {
  ContactFixture f;
  f.colliders[1].parent = BodyRef::mocap(0);
  f.kinematics.link_velocities[1] = tarvensim_core::data::kinematics::LinkKinematics::MotionVector::from_parts(
      Eigen::Vector3f::Zero(), Eigen::Vector3f(0.5f, 0.0f, 0.25f));
  f.contact_model.friction_count = 2;
  f.run();
  ASSERT_TRUE(f.active());
  // B counts as standing still, so the value is 0 - 0.25 = -0.25, negative because link 1 moves
  // towards it.
  EXPECT_FLOAT_EQ(f.pipeline.constraints.force_params[0].normal_velocity, -0.25f);
  for (const auto& axis : f.pipeline.constraints.friction_axes) {
    // The friction axes are perpendicular to +z, so only the 0.5 along x can show up here and the
    // 0.25 adds nothing.
    EXPECT_FLOAT_EQ(axis.relative_velocity, -axis.axis.dot(Eigen::Vector3f(0.5f, 0.0f, 0.25f)));
  }
}

TEST(ActiveContacts, AxesFollowCondimAndFrictionKind) {
  struct Case {
    std::uint8_t condim;
    model::FrictionKind kind;
    std::uint64_t count;
    std::uint64_t friction, torsional, rolling;
  };
  using K = model::FrictionKind;
  // Condim 1 has the normal alone, 3 adds friction axes, 4 adds one torsional axis, and 6 adds as
  // many rolling axes as there are friction axes. Without a friction kind the torsional axis
  // remains, since it turns about the normal and needs no tangent.
  for (const Case& c : {Case{1, K::Pyramid, 2, 0, 0, 0}, Case{3, K::Pyramid, 2, 2, 0, 0}, Case{4, K::Pyramid, 2, 2, 1, 0},
                        Case{6, K::Pyramid, 2, 2, 1, 2}, Case{6, K::Pyramid, 5, 5, 1, 5}, Case{6, K::None, 0, 0, 1, 0}}) {
    ContactFixture f;
    // Both sides get the same material because the larger condim of the two would win; a different
    // value on one side could hide the case's own.
    f.set_material(0, {1.0f, 0.1f, 0.01f}, c.condim);
    f.set_material(1, {1.0f, 0.1f, 0.01f}, c.condim);
    f.contact_model.friction_kind = c.kind;
    f.contact_model.friction_count = c.count;
    f.run();
    ASSERT_TRUE(f.active());
    EXPECT_EQ(f.data.num_friction_axes, c.friction) << int(c.condim);
    EXPECT_EQ(f.data.num_torsional_axes, c.torsional) << int(c.condim);
    EXPECT_EQ(f.data.num_rolling_axes, c.rolling) << int(c.condim);
    for (const auto& axis : f.pipeline.constraints.friction_axes) {
      // Each axis must be a unit vector in the contact plane; the tolerance leaves room for float
      // rounding.
      EXPECT_NEAR(axis.axis.dot(Eigen::Vector3f::UnitZ()), 0.0f, 1e-6f);
      EXPECT_NEAR(axis.axis.norm(), 1.0f, 1e-6f);
      EXPECT_EQ(axis.coefficient, 1.0f);
    }
  }
}

TEST(ActiveContacts, EachContactTakesItsOwnPairsMaterialAndItsOwnNormalsAxes) {
  // Colliders 1 and 2 both lie on the world with different friction; link 1 (A)
  // moves down. The contacts of pair (0, 1) come with two normals, and the pair
  // comes back after one of pair (0, 2).
  ContactFixture f;
  // The copy keeps the world link as parent, so colliders 1 and 2 differ in material only.
  f.colliders.push_back(f.colliders[1]);
  f.colliders[2].material_index = 2;
  f.materials.materials.resize(3);
  // Slide friction is 0.2, 0.45 and 0.7 for materials 0, 1 and 2. Against link 1's 0.2 the maximum
  // gives 0.45 for collider 1 and 0.7 for collider 2.
  for (std::size_t i = 0; i < 3; ++i) f.set_material(i, {0.2f + 0.25f * static_cast<float>(i), 0.0f, 0.0f}, 3);
  f.contact_model.friction_count = 2;
  f.kinematics.link_velocities[1] = tarvensim_core::data::kinematics::LinkKinematics::MotionVector::from_parts(
      Eigen::Vector3f::Zero(), Eigen::Vector3f(0.0f, 0.0f, -1.0f));
  // Held by value, because the clear below destroys the element it is copied from.
  const data::Contact first = f.data.set.contacts[0];
  struct Case {
    std::uint64_t collider_b;
    Eigen::Vector3f normal;
    float slide, normal_velocity;
  };
  // B stands still and A falls at speed 1, so the normal velocity equals the normal's z: 1, 0, 1
  // and 0.8. The last case returns to collider 1 and would show 0.7 if the previous pair's
  // material were carried over.
  const std::vector<Case> cases{{1, Eigen::Vector3f::UnitZ(), 0.45f, 1.0f},
                                {1, Eigen::Vector3f::UnitX(), 0.45f, 0.0f},
                                {2, Eigen::Vector3f::UnitZ(), 0.7f, 1.0f},
                                {1, Eigen::Vector3f(0.0f, 0.6f, 0.8f), 0.45f, 0.8f}};
  f.data.set.contacts.clear();
  for (const Case& c : cases) {
    data::Contact contact = first;
    contact.collider_b = c.collider_b;
    contact.normal = c.normal;
    f.data.set.contacts.push_back(contact);
  }
  f.run();
  ASSERT_EQ(f.data.set.active_contacts.size(), cases.size());
  std::vector<Eigen::Vector3f> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const data::ActiveContact& active = f.data.set.active_contacts[i];
    // The parameters are found through the index stored in the active contact, so the test does
    // not rely on them lying at position i.
    EXPECT_FLOAT_EQ(f.pipeline.constraints.force_params[active.params_index].normal_velocity, cases[i].normal_velocity)
        << i;
    // The expected tangents come from the generator called with this contact's own normal, so
    // tangents left from a neighbouring contact would not match.
    tarvensim_core::math::generate_plannar_symmetric_unit_vectors(cases[i].normal, 2, expected);
    ASSERT_TRUE(active.friction) << i;
    for (std::uint64_t k = 0; k < 2; ++k) {
      const data::FrictionAxis& axis = f.pipeline.constraints.friction_axes[active.friction->start + k];
      EXPECT_EQ(axis.axis, expected[k]) << i << " " << k;
      EXPECT_FLOAT_EQ(axis.coefficient, cases[i].slide) << i;
    }
  }
}

TEST(ActiveContacts, TangentAxesKeptFromAnEarlierStepAreTheNormalsAndCountsOwn) {
  // One pipeline through a run of steps (as a thread's scratch serves each step
  // and world in turn): each step's axes are those of its own normal and count,
  // whatever normal and count the step before had.
  ContactFixture f;
  f.set_material(0, {0.5f, 0.0f, 0.0f}, 3);
  f.set_material(1, {0.5f, 0.0f, 0.0f}, 3);
  struct Case {
    Eigen::Vector3f normal;
    std::uint64_t count;
  };
  // The run repeats a step, changes only the count, changes only the normal, then changes both
  // back. Axes kept by normal alone or by count alone would fail at one of these.
  const std::vector<Case> steps{{Eigen::Vector3f::UnitZ(), 2},
                                {Eigen::Vector3f::UnitZ(), 2},
                                {Eigen::Vector3f::UnitZ(), 4},
                                {Eigen::Vector3f(0.0f, 0.6f, 0.8f), 4},
                                {Eigen::Vector3f::UnitZ(), 2}};
  std::vector<Eigen::Vector3f> expected;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    f.contact_model.friction_count = steps[i].count;
    f.data.set.contacts[0].normal = steps[i].normal;
    f.run();
    ASSERT_TRUE(f.active()) << i;
    const data::ActiveContact& active = f.data.set.active_contacts[0];
    ASSERT_TRUE(active.friction) << i;
    // Asserted before the loop, which reads that many axes from the start of the slice.
    ASSERT_EQ(active.friction->count, steps[i].count) << i;
    tarvensim_core::math::generate_plannar_symmetric_unit_vectors(steps[i].normal, steps[i].count, expected);
    for (std::uint64_t k = 0; k < steps[i].count; ++k) {
      EXPECT_EQ(f.pipeline.constraints.friction_axes[active.friction->start + k].axis, expected[k]) << i << " " << k;
    }
  }
}

TEST(ActiveContacts, ConeFrictionNeverFabricatesRows) {
  ContactFixture f;
  f.contact_model.friction_kind = model::FrictionKind::Cone;
  f.contact_model.friction_count = 1;
  // This contact needs tangent axes, so the run has to stop with a fault instead of making some
  // up. FAIL is reached only if nothing was thrown.
  try {
    f.run();
    FAIL() << "expected a fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "Cone Friction model not complete yet!");
  }
  ContactFixture frictionless;
  frictionless.contact_model.friction_kind = model::FrictionKind::Cone;
  // Condim 1 on both sides asks for no tangent axes, so the cone kind does no harm and the contact
  // is kept.
  frictionless.set_material(0, {1.0f, 0.0f, 0.0f}, 1);
  frictionless.set_material(1, {1.0f, 0.0f, 0.0f}, 1);
  frictionless.run();
  EXPECT_TRUE(frictionless.active());
}

TEST(ActiveContacts, GetAxisWalksNormalFrictionTorsionRolling) {
  ContactFixture f;
  // Condim 6 with two friction axes gives 1 + 2 + 1 + 2 = 6 rows, numbered 0 to 5.
  f.set_material(0, {1.0f, 0.1f, 0.01f}, 6);
  f.set_material(1, {1.0f, 0.1f, 0.01f}, 6);
  f.run();
  ASSERT_TRUE(f.active());
  const auto& active = f.data.set.active_contacts[0];
  const auto& k = f.pipeline.constraints;
  // The normal appears twice: at index 0 for the normal row and at index 3, where torsion turns
  // about it.
  const std::vector<Eigen::Vector3f> expected{Eigen::Vector3f::UnitZ(),  k.friction_axes[0].axis,
                                              k.friction_axes[1].axis,   Eigen::Vector3f::UnitZ(),
                                              k.rolling_axes[0].axis,    k.rolling_axes[1].axis};
  for (std::uint64_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(data::get_axis(active, i, f.data, f.pipeline), expected[i]) << i;
  }
  try {
    // Index 6 is the first one past the last rolling row and must fault, not return some other
    // axis.
    data::get_axis(active, 6, f.data, f.pipeline);
    FAIL() << "expected a fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "local_constraint_index 6 out of range for active contact 0");
  }
}

}  // namespace
