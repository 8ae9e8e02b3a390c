/*
 * Checks the parts of collision detection one at a time on hand-built inputs, without stepping a
 * world. The tests cover which link pairs may collide, the DoF list of each link's chain, the
 * rotations given to colliders, the conversion of manifolds into stored contacts, and the contact
 * lists kept per collider. Link tests share the small trees built by `chain` and
 * `branching_scene`, altering a copy where they need another shape. Rotation tests compare bit
 * patterns where the result must equal another computation exactly, and tolerances are kept for
 * geometric checks.
 */
#include <array>
#include <bit>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_broadphase/interface/pose.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_collision/low/detect/pair_input.hpp"
#include "tarvensim_collision/low/model/chain_dofs.hpp"
#include "tarvensim_collision/low/model/inertial_parents.hpp"

namespace {

using namespace tarvensim_collision::low;
using tarvensim_core::model::collider::BodyRef;
using tarvensim_core::model::collider::Collider;
using tarvensim_core::model::joint::LowJoint;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::link::Link;
using tarvensim_core::model::scene::LowPhyScene;

/// World link 0; 1 under 0; 2 (no inertia) under 1; 3 under 2; 4 under 1.
std::vector<Link> chain() {
  // Link 0 gets no parent here, and the expected parent tables list it with none.
  std::vector<Link> links(5);
  links[1].parent = 0;
  links[2].parent = 1;
  links[2].is_virtual = true;
  links[3].parent = 2;
  links[4].parent = 1;
  return links;
}

// Only the parent body is set, as the pair filter tests vary nothing else about a collider.
Collider on(BodyRef body) {
  Collider c;
  c.parent = body;
  return c;
}

// The filter compares inertial parents, not direct ones. Links 1 and 3 are skipped because 3's
// inertial parent is 1, whereas 2 and 3 are kept although 2 is the direct parent of 3. Links 3 and
// 4 are siblings under 1 and are kept. The world link is exempt from the parent rule, so 0 and 1
// collide. A mocap body counts as link 0, and the result keeps the argument order.
TEST(PairLinks, SkipsSameLinkParentChildAndStaticMocapPairs) {
  using L = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
  struct Case {
    BodyRef a, b;
    L expected;
  };
  const auto link = BodyRef::link;
  const auto mocap = BodyRef::mocap;
  const Case cases[] = {
      {link(1), link(1), std::nullopt},      {link(1), link(4), std::nullopt},
      {link(4), link(1), std::nullopt},      {link(1), link(3), std::nullopt},  // through the link without inertia
      {link(3), link(1), std::nullopt},      {link(4), link(3), L{{4, 3}}},
      {link(0), link(1), L{{0, 1}}},         {link(1), link(0), L{{1, 0}}},
      {link(2), link(3), L{{2, 3}}},         {mocap(0), link(0), std::nullopt},
      {link(0), mocap(0), std::nullopt},     {mocap(0), mocap(1), std::nullopt},
      {mocap(0), link(3), L{{0, 3}}},        {link(3), mocap(1), L{{3, 0}}},
  };
  const auto parents = model::inertial_parents(chain()).parents;
  for (const Case& c : cases) {
    EXPECT_EQ(detect::pair_links(parents, on(c.a), on(c.b)), c.expected)
        << int(c.a.kind) << ":" << c.a.index << " " << int(c.b.kind) << ":" << c.b.index;
  }
}

TEST(PairLinks, InertialParentsPassOverLinksWithoutInertia) {
  using P = std::optional<std::uint64_t>;
  // Link 3 climbs past link 2 and lands on link 1. Link 2 still gets an entry of its own, since
  // having no inertia matters only when a link is passed on the way up.
  EXPECT_EQ(model::inertial_parents(chain()).parents, (std::vector<P>{std::nullopt, 0, 1, 1, 1}));

  // Link 2 (no inertia) under link 1 (no inertia): link 3 reaches the world link.
  std::vector<Link> links = chain();
  links[1].is_virtual = true;
  EXPECT_EQ(model::inertial_parents(links).parents, (std::vector<P>{std::nullopt, 0, 0, 0, 0}));

  // With five links the valid parents are 0 to 4, so a parent of 9 must fault instead of being
  // read.
  links[4].parent = 9;
  EXPECT_THROW(model::inertial_parents(links), tarven_utils::Fault);
}

/// World link 0; link 1 on a ball joint (DoFs 3–5) under the world, link 2 on a
/// hinge (DoF 0) under 1, link 3 on a slide (DoF 1) under 2 and link 4 on a hinge
/// (DoF 2) under 1: the chains are numbered out of tree order.
LowPhyScene branching_scene() {
  LowPhyScene scene;
  const auto joint = [](LowJointKind kind, std::uint64_t first) {
    LowJoint j;
    j.kind = kind;
    j.dof_vel_start = first;
    return j;
  };
  scene.joints.joints = {joint(LowJointKind::Spherical, 3), joint(LowJointKind::Hinge, 0),
                         joint(LowJointKind::Slide, 1), joint(LowJointKind::Hinge, 2)};
  scene.links.resize(5);
  // The world link has no joint, so link k uses joint k - 1.
  for (std::uint64_t k = 1; k < 5; ++k) scene.links[k].joint = k - 1;
  scene.links[1].parent = 0;
  scene.links[2].parent = 1;
  scene.links[3].parent = 2;
  scene.links[4].parent = 1;
  return scene;
}

TEST(ChainDofs, EveryLinkListsItsChainAscending) {
  // Link 3 collects DoF 1 of its own, 0 from link 2 and 3, 4, 5 from link 1. Joining the lists
  // from the root down would give 3, 4, 5, 0, 1, so this numbering shows that the result is really
  // put in ascending order.
  const auto table = model::chain_dofs(branching_scene());
  using Dofs = std::vector<std::uint64_t>;
  const std::vector<Dofs> expected = {{}, {3, 4, 5}, {0, 3, 4, 5}, {0, 1, 3, 4, 5}, {2, 3, 4, 5}};
  for (std::uint64_t link = 0; link < expected.size(); ++link) {
    const auto listed = table.of(link);
    EXPECT_EQ(Dofs(listed.begin(), listed.end()), expected[link]) << link;
  }
  EXPECT_EQ(fault_message([&] { table.of(5); }), "link index 5 out of range (5)");
  // The largest index is tried as well because a bounds test written as link + 1 would wrap to 0
  // and let it through.
  EXPECT_EQ(fault_message([&] { table.of(~std::uint64_t{0}); }), "link index 18446744073709551615 out of range (5)");
}

TEST(ChainDofs, AChainNumberedFromTheRootExtendsOneListAndABranchCopiesItsOwn) {
  // Ball (DoFs 0–2) under the world, hinge (3) under it, then a slide (4) and a hinge (5)
  // both under the hinge.
  LowPhyScene scene = branching_scene();
  // The joints are renumbered so that DoFs grow from the root outwards, and link 4 moves under
  // link 2. Links 3 and 4 then both extend {0, 1, 2, 3}, one with 4 and the other with 5, so a
  // single run of entries cannot serve both.
  scene.joints.joints[0].dof_vel_start = 0;
  scene.joints.joints[1].dof_vel_start = 3;
  scene.joints.joints[2].dof_vel_start = 4;
  scene.joints.joints[3].dof_vel_start = 5;
  scene.links[4].parent = 2;
  const auto table = model::chain_dofs(scene);
  using Dofs = std::vector<std::uint64_t>;
  const std::vector<Dofs> expected = {{}, {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 5}};
  for (std::uint64_t link = 0; link < expected.size(); ++link) {
    const auto listed = table.of(link);
    EXPECT_EQ(Dofs(listed.begin(), listed.end()), expected[link]) << link;
  }
  // Links 1 to 3 share one list of five entries; link 4's copy adds five more.
  EXPECT_EQ(table.dofs.size(), 10u);
}

TEST(ChainDofs, FaultsOnAJointOutsideTheScene) {
  LowPhyScene scene = branching_scene();
  // The scene has four joints, so 7 lies past the last index, 3.
  scene.links[3].joint = 7;
  EXPECT_EQ(fault_message([&] { model::chain_dofs(scene); }), "joint index 7 out of range (4)");
}

TEST(PairLinks, FaultsOnALinkOutsideTheModel) {
  const auto parents = model::inertial_parents(chain()).parents;
  // Index 5 is the first one past the five links. It is tried in both places, so that checking
  // only one of the two colliders would fail the test.
  for (const auto& [a, b] : {std::pair<std::uint64_t, std::uint64_t>{1, 5}, {5, 1}, {9, 3}}) {
    EXPECT_THROW(detect::pair_links(parents, on(BodyRef::link(a)), on(BodyRef::link(b))), tarven_utils::Fault)
        << a << " " << b;
  }
}

TEST(AxisFix, TurnsCollisionYOntoTheSceneAxis) {
  for (std::uint64_t axis = 0; axis < 3; ++axis) {
    const Eigen::Vector3f turned = detect::axis_fix_rotation(axis) * Eigen::Vector3f::UnitY();
    EXPECT_TRUE(turned.isApprox(Eigen::Vector3f::Unit(axis), 1e-6f)) << axis << ": " << turned.transpose();
  }
  // The y axis needs no turn, so its coefficients must be exactly the identity's and not merely
  // close to them.
  EXPECT_EQ(detect::axis_fix_rotation(1).coeffs(), Eigen::Quaternionf::Identity().coeffs());
}

TEST(AxisFix, IsTheQuarterTurnWithBothComponentsRootHalfRounded) {
  // Equal components (kept equal by the pose's normalisation) give planes an exact
  // frame: R·ŷ = (0, w² − x², 2wx)/(w² + x²) evaluated in double is (0, 0, 1).
  const float half_root = static_cast<float>(std::numbers::sqrt2 / 2.0);
  // `coeffs()` and the expected vectors run x, y, z, w. The first is a quarter turn about +x,
  // taking y to z; the second is a quarter turn about -z, taking y to x.
  EXPECT_EQ(detect::axis_fix_rotation(2).coeffs(), Eigen::Vector4f(half_root, 0, 0, half_root));
  EXPECT_EQ(detect::axis_fix_rotation(0).coeffs(), Eigen::Vector4f(0, 0, -half_root, half_root));
}

TEST(ColliderPose, BroadPhaseNodeRotationGivesTheOwnPoseBitForBit) {
  // The collision stage takes the broad phase's quaternion of a node's rotation in
  // place of converting it again: the result must carry the very bits of its own
  // conversion, on every branch (positive trace, then each largest diagonal entry)
  // and for rotations that are not quite orthonormal.
  std::mt19937 rng(11);
  // The fixed seed gives the same sequence of engine values on each run, so a failure can be
  // repeated.
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<Eigen::Matrix3f> rotations = {
      Eigen::Matrix3f::Identity(),
      Eigen::AngleAxisf(3.0f, Eigen::Vector3f::UnitX()).toRotationMatrix(),
      Eigen::AngleAxisf(3.0f, Eigen::Vector3f::UnitY()).toRotationMatrix(),
      Eigen::AngleAxisf(3.0f, Eigen::Vector3f::UnitZ()).toRotationMatrix(),
      Eigen::AngleAxisf(2.0943952f, Eigen::Vector3f::Ones().normalized()).toRotationMatrix(),  // trace ≈ 0
  };
  for (int i = 0; i < 2000; ++i) {
    Eigen::Matrix3f m = Eigen::Quaternionf(u(rng), u(rng), u(rng), u(rng)).normalized().toRotationMatrix();
    // Every third matrix has one entry nudged by up to 1e-4. As i is a multiple of 3 here, the
    // column is always 0, and the row goes 0, 1, 2 for i = 0, 3, 6.
    if (i % 3 == 0) m(i % 9 / 3, i % 3) += 1e-4f * u(rng);
    rotations.push_back(m);
  }
  // Comparing bit patterns tells -0 from +0, which a float comparison treats as equal.
  const auto bits = [](const Eigen::Quaternionf& q) {
    return std::array{std::bit_cast<std::uint32_t>(q.x()), std::bit_cast<std::uint32_t>(q.y()),
                      std::bit_cast<std::uint32_t>(q.z()), std::bit_cast<std::uint32_t>(q.w())};
  };
  int non_positive = 0;
  for (const Eigen::Matrix3f& e : rotations) {
    velkora_math::spatial::transform::PluckerTransform owner;
    owner.rotation = e;
    const Eigen::Quaternionf own = tarvensim_hl::model::pose_from_transform(owner).rotation;
    // The broad phase conversion receives the transpose of the matrix stored in the transform, as
    // the two sides hold the rotation in opposite directions. Passing `e` unchanged would yield
    // the inverse rotation.
    const Eigen::Quaternionf broad = tarvensim_broadphase::interface::rotation_to_quaternion(e.transpose());
    ASSERT_EQ(bits(detect::body_rotation_from_broad_phase(broad, e)), bits(own)) << e;
    non_positive += e.trace() <= 0.0f;
  }
  // For a rotation the trace is 4w² - 1, so it is non-positive when |w| is at most 0.5. The count
  // makes sure the branches for the largest diagonal entry were exercised, not just the positive
  // trace one.
  EXPECT_GT(non_positive, 100);
}

TEST(ColliderPose, NormalisingTwoRotationsTogetherGivesEachOnesOwnBits) {
  // Unit and far-from-unit rotations, tiny and huge norms, and a zero quaternion
  // (left as it is), in both places of the pair.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  // The constructor takes w first. The extremes still fit in a float once squared: 1e-20 squared
  // is 1e-40, a subnormal number, and the huge one's squared norm is 1.4e37, below the overflow
  // limit of about 3.4e38.
  std::vector<Eigen::Quaternionf> rotations = {Eigen::Quaternionf(0.0f, 0.0f, 0.0f, 0.0f),
                                               Eigen::Quaternionf(1e-20f, 0.0f, -1e-20f, 0.0f),
                                               Eigen::Quaternionf(1e18f, 3e18f, 0.0f, -2e18f)};
  for (int i = 0; i < 500; ++i) {
    const float scale = i % 2 == 0 ? 1.0f : 1.0f + 0.01f * u(rng);
    rotations.emplace_back(scale * u(rng), scale * u(rng), scale * u(rng), scale * u(rng));
  }
  const auto bits = [](const Eigen::Quaternionf& q) {
    return std::array{std::bit_cast<std::uint32_t>(q.x()), std::bit_cast<std::uint32_t>(q.y()),
                      std::bit_cast<std::uint32_t>(q.z()), std::bit_cast<std::uint32_t>(q.w())};
  };
  for (std::size_t i = 0; i < rotations.size(); ++i) {
    const Eigen::Quaternionf& first = rotations[i];
    // There are 503 rotations, and 7 shares no factor with 503, so each one turns up exactly once
    // as the second of a pair. The zero quaternion, for example, is first paired with the tiny
    // one.
    const Eigen::Quaternionf& second = rotations[(i * 7 + 1) % rotations.size()];
    // `normalize_both` works in place, so copies are passed and the originals remain for the
    // reference results.
    Eigen::Quaternionf a = first;
    Eigen::Quaternionf b = second;
    detect::normalize_both(a, b);
    ASSERT_EQ(bits(a), bits(first.normalized())) << i;
    ASSERT_EQ(bits(b), bits(second.normalized())) << i;
  }
}

TEST(ContactCallback, StoresContactsWithMarginAndFeatureIds) {
  data::ContactSet set;
  std::vector<detect::PairRecord> pairs(2);
  // The first four numbers are link a, link b, collider a and collider b. Next come an offset
  // added to the contact positions, the margin, and the flag that decides whether the manifold's
  // feature ids are kept.
  pairs[0] = {1, 0, 2, 5, Eigen::Vector3f(0, 0, 1), 0.01f, false};
  pairs[1] = {0, 1, 0, 3, Eigen::Vector3f(1, 0, 0), 0.0f, true};
  // The callback reads this vector again at each completion, as the changed collider at the end of
  // the test shows, so `pairs` has to outlive it.
  detect::ContactCallback callback(set, pairs);

  phys_collision::convex_contact_manifold::ConvexContactManifold m;
  m.normal = Eigen::Vector3f(0, 0, 1);  // from B to A
  m.count = 2;
  m.contacts[0] = {Eigen::Vector3f(0.1f, 0, 0), -0.004f, 7};
  m.contacts[1] = {Eigen::Vector3f(-0.1f, 0, 0), -0.004f, 9};
  // Contacts are appended in completion order: pair 0 fills slots 0 and 1, and pair 1 fills slots
  // 2 and 3.
  callback.on_pair_complete(0, std::cref(m));
  callback.on_pair_complete(1, std::cref(m));

  ASSERT_EQ(set.contacts.size(), 4u);
  const data::Contact& c = set.contacts[0];
  // The stored normal is the manifold's reversed, so it points from A to B.
  EXPECT_EQ(c.normal, Eigen::Vector3f(0, 0, -1));
  // The manifold depth changes sign and the margin is taken off: 0.004 - 0.01 = -0.006. A negative
  // stored depth therefore means overlap. Pair 1 has no margin and keeps 0.004.
  EXPECT_FLOAT_EQ(c.depth, -0.006f);
  // The offset lifts z from 0 to 1, and the remaining 0.005 is half the margin. With no margin,
  // pair 1's contact is only moved by its offset.
  EXPECT_TRUE(c.position.isApprox(Eigen::Vector3f(0.1f, 0.0f, 1.005f)));
  EXPECT_EQ(c.link_a, 1u);
  EXPECT_EQ(c.collider_b, 5u);
  EXPECT_EQ(set.contacts[0].feature_id, 0u);  // slot ids for untrusted pairs
  EXPECT_EQ(set.contacts[1].feature_id, 1u);
  EXPECT_EQ(set.contacts[2].feature_id, 7u);  // the tester's ids for trusted pairs
  EXPECT_EQ(set.contacts[3].feature_id, 9u);
  EXPECT_FLOAT_EQ(set.contacts[2].depth, 0.004f);
  EXPECT_EQ(set.contacts[2].position, Eigen::Vector3f(1.1f, 0, 0));
  // The key is the collider pair, not the link pair, and the entry gives the run of contacts that
  // pair 1 added.
  const auto& touching = set.touching_pairs.at({0, 3});
  EXPECT_EQ(touching.first_contact, 2u);
  EXPECT_EQ(touching.count, 2u);

  // Two pairs were recorded, so index 2 is the first that must fault.
  EXPECT_THROW(callback.on_pair_complete(2, std::cref(m)), tarven_utils::Fault);
  // Both colliders of pair 1 are now 3, and such a pair cannot form an ordered key.
  pairs[1].collider_a = 3;
  try {
    callback.on_pair_complete(1, std::cref(m));
    FAIL();
  } catch (const tarven_utils::Fault& f) {
    EXPECT_STREQ(f.what(), "OrderedPair cannot have the same indices");
  }
}

TEST(ColliderToContactMap, KeepsOneListPerCollider) {
  data::ColliderToContactMap map;
  // Collider 4 is added between the others, so its nodes 0, 2 and 4 are not adjacent and its list
  // depends on the links between them.
  const std::pair<std::uint64_t, std::uint64_t> adds[] = {{4, 0}, {2, 0}, {4, 1}, {7, 1}, {4, 2}};
  for (const auto& [collider, contact] : adds) map.add(collider, contact);
  EXPECT_EQ(map.contacts_of(4), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(map.contacts_of(2), (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(map.contacts_of(7), (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(map.contacts_of(3).empty());
  EXPECT_EQ(map.nodes.size(), 5u);
  // Node 4 holds the last contact added for collider 4. It ends the chain, which means that new
  // nodes are joined at the tail and contacts come back in the order they were added.
  EXPECT_EQ(map.nodes[4].next, data::ColliderToContactMap::kEnd);
  // Collider 9 is above every collider added so far, and the lookup must answer with the end
  // marker instead of reading past the table.
  EXPECT_EQ(map.first_node(9), data::ColliderToContactMap::kEnd);

  // The next step's lists start empty, whatever the last step listed.
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(map.contacts_of(4).empty());
  // Collider 7 had a list before the clear and collider 1 did not. Both must now hold just the new
  // contact, while collider 2, not added again, must not bring back its old one.
  map.add(7, 0);
  map.add(1, 0);
  EXPECT_FALSE(map.empty());
  EXPECT_EQ(map.contacts_of(7), (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(map.contacts_of(1), (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(map.contacts_of(2).empty());
}

}  // namespace
