/*
 * Compiles one scene with fixed, hinged, sliding, ball, floating and mocap links and checks what a
 * link chain makes of it. A viewer is laid over the model, the builder walks from an end link up
 * to a start link or the root, and the chain it yields is paired with the viewer again to read
 * poses, velocities and Jacobians from a state. State values are set by joint name, while chains
 * hold plain indices, so the tests translate names through the same model that the chain was built
 * from.
 */
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "k2_fixtures.hpp"
#include "tarvensim_hl/model/chain/gather.hpp"
#include "tarvensim_hl/model/chain/link_chain_builder.hpp"
#include "tarvensim_hl/model/chain/link_chain_ref.hpp"

namespace link_chain_test {

namespace {

using namespace k2_fixtures;
using tarvensim_hl::model::Pose;
using tarvensim_hl::model::SceneTreeViewer;
using tarvensim_hl::model::chain::Jacobian;
using tarvensim_hl::model::chain::LinkChain;
using tarvensim_hl::model::chain::LinkChainBuilder;
using tarvensim_hl::model::chain::LinkChainRef;

/// arm: base (fixed at (0, 0, 1)) ─ upper (hinge z) ─ fore (hinge y at (1, 0, 0))
///      ─ wrist (slide x at (1, 0, 0)) ─ hand (fixed at (0.5, 0, 0.2)); base ─ other (hinge z)
/// balls: root ─ balled (ball "shoulder") ─ after (hinge); root ─ anonymous (unnamed ball)
/// flyer: a floating body with an arm on a hinge.
/// target: a mocap body.
/// an unnamed root ─ loose_tip (unnamed ball).
Model scene() {
  // A link takes its children when it is made, so each tree is built from the tips towards the
  // root.
  Link hand = link("hand", {0.5f, 0, 0.2f}, {}, {ball()});
  Link wrist = link("wrist", {1, 0, 0}, {named(JointType::Slide, {1, 0, 0}, "j3")}, {ball()}, {hand});
  Link fore = link("fore", {1, 0, 0}, {named(JointType::Revolute, {0, 1, 0}, "j2")}, {ball()}, {wrist});
  Link upper = link("upper", {0, 0, 0}, {named(JointType::Revolute, {0, 0, 1}, "j1")}, {ball()}, {fore});
  Link other = link("other", {0, 1, 0}, {named(JointType::Revolute, {0, 0, 1}, "j_other")}, {ball()});
  Link base = link("base", {0, 0, 1}, {}, {ball()}, {upper, other});

  Link after = link("after", {0, 0, 1}, {named(JointType::Revolute, {1, 0, 0}, "j_after")}, {ball()});
  Link balled = link("balled", {0, 0, 0}, {named(JointType::Ball, {0, 0, 1}, "shoulder")}, {ball()}, {after});
  // This ball joint has no name, so an error about it has to fall back on the name of its body,
  // which is that of the root link.
  Link anonymous = link("anonymous", {0, 0, 0}, {joint(JointType::Ball)}, {ball()});
  Link root = link("root", {5, 0, 0}, {}, {ball()}, {balled, anonymous});

  Link flyer_arm = link("flyer_arm", {1, 0, 0}, {named(JointType::Revolute, {0, 0, 1}, "j_flyer")}, {ball()});
  Link flyer = link("flyer", {0, 5, 0}, {}, {ball()}, {flyer_arm});
  Link loose_tip = link("loose_tip", {0, 0, 1}, {joint(JointType::Ball)}, {ball()});
  Link loose = link(std::nullopt, {0, -5, 0}, {}, {ball()}, {loose_tip});
  // The order of the bodies fixes the numbers in the expected errors. The unnamed root is body 4.
  // Low-level link 0 is the world, the arm takes 1 to 4 and the ball body 5 to 7, so the floating
  // base starts at 8.
  return compiled(world_of({body(base), body(root), body(flyer, true),
                            body(link("target", {3, 0, 0}, {}, {ball()}), false, true), body(loose)}));
}

// A refused chain is recorded as a non-fatal failure and an empty chain is returned, so the
// calling test goes on and its later comparisons run against empty lists.
LinkChain build(const SceneTreeViewer& viewer, std::string end, std::optional<std::string> start = std::nullopt,
                std::optional<Pose> offset = std::nullopt) {
  auto chain = LinkChainBuilder{std::move(end), std::move(start), offset, viewer}.build();
  if (!chain) ADD_FAILURE() << chain.error().message();
  return chain ? *chain : LinkChain{};
}

// The counterpart of build for chains that must be refused. If one is built after all, the test
// fails and the empty string returned will not match the expected message either.
std::string build_error(const SceneTreeViewer& viewer, std::string end, std::optional<std::string> start) {
  auto chain = LinkChainBuilder{std::move(end), std::move(start), std::nullopt, viewer}.build();
  if (chain) ADD_FAILURE() << "the chain was built";
  return chain ? std::string() : chain.error().message();
}

// Keeps the order of the names, so comparing the result with a chain also checks that its links
// run from start to end. A name that the model does not have makes at() throw.
std::vector<std::uint64_t> link_indices(const Model& model, std::vector<std::string> names) {
  const auto& apparent = model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  std::vector<std::uint64_t> out;
  for (const auto& name : names) out.push_back(apparent.link_names.at(name));
  return out;
}

TEST(LinkChain, PathsAndDofs) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  struct Case {
    const char* end;
    std::optional<std::string> start;
    std::vector<std::string> links;
    std::vector<std::string> dofs;
  };
  // The start link is part of the chain, and links without joints are listed although they add no
  // DOF: base to hand gives five links but three DOFs, while fore to fore gives one of each.
  const Case cases[] = {
      // Up to the root, which is merged into the world.
      {"hand", std::nullopt, {"base", "upper", "fore", "wrist", "hand"}, {"j1", "j2", "j3"}},
      // A start link without joints brings none of its low-level links.
      {"hand", "base", {"base", "upper", "fore", "wrist", "hand"}, {"j1", "j2", "j3"}},
      // A start link with a hinge: the hinge is the first DOF.
      {"wrist", "upper", {"upper", "fore", "wrist"}, {"j1", "j2", "j3"}},
      {"fore", "fore", {"fore"}, {"j2"}},
  };
  for (const Case& c : cases) {
    const LinkChain chain = build(viewer, c.end, c.start);
    EXPECT_EQ(chain.links, link_indices(model, c.links)) << c.end;
    // Positions and velocities are numbered apart because a ball joint takes four positions but
    // three velocities, so after the first ball the two indices of a joint no longer agree.
    std::vector<std::uint64_t> pos, vel;
    for (const auto& name : c.dofs) {
      pos.push_back(dof_of(model, name).first);
      vel.push_back(dof_of(model, name).second);
    }
    EXPECT_EQ(chain.dof_pos_indices, pos) << c.end;
    EXPECT_EQ(chain.dof_vel_indices, vel) << c.end;
    EXPECT_EQ(chain.joints.size(), c.dofs.size()) << c.end;
  }
}

TEST(LinkChain, RefusedChains) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  // Both links hang below base, but other is on a side branch, so the walk up from hand never
  // meets it.
  EXPECT_EQ(build_error(viewer, "hand", "other"),
            "Invalid chain structure: start link 'other' is not a parent of end link 'hand'");
  // The end link's own hinge is acceptable; it is the ball joint above it on the path that is
  // refused.
  EXPECT_EQ(build_error(viewer, "after", std::nullopt),
            "Unsupported: Chain does not support joint with more than 1 DoF: 'shoulder'");
  EXPECT_EQ(build_error(viewer, "anonymous", std::nullopt),
            "Unsupported: Chain does not support joint with more than 1 DoF: unnamed joint of body 'root'");
  EXPECT_EQ(build_error(viewer, "loose_tip", std::nullopt),
            "Unsupported: Chain does not support joint with more than 1 DoF: unnamed joint of body #4");
  // The walk up from the arm meets the floating base's translation (low-level link 8), the
  // first of its two three-DOF links.
  EXPECT_EQ(build_error(viewer, "flyer_arm", std::nullopt),
            "Unsupported: Chain does not support low-level link 8 with more than 1 DoF: it is the floating base of "
            "link 'flyer'; pass start_link='flyer' (or a link below it) to start the chain after the base");
  // Starting at the arm itself ends the walk before the floating base, which leaves one hinge and
  // so one velocity index.
  EXPECT_EQ(build(viewer, "flyer_arm", "flyer_arm").dof_vel_indices.size(), 1u);

  // An unknown name is raised as a fault and not returned as the builder's error, so build_error
  // cannot be used here.
  EXPECT_EQ(fault_message([&] { (void)LinkChainBuilder{"nowhere", std::nullopt, std::nullopt, viewer}.build(); }),
            "Link with name 'nowhere' not found in the model.");
  EXPECT_EQ(fault_message([&] { (void)LinkChainBuilder{"hand", "nowhere", std::nullopt, viewer}.build(); }),
            "Link with name 'nowhere' not found in the model.");
  // The name is found this time, but it belongs to a mocap link, which cannot end a chain.
  EXPECT_EQ(fault_message([&] { (void)LinkChainBuilder{"target", std::nullopt, std::nullopt, viewer}.build(); }),
            "end link must be a link");
}

TEST(LinkChain, FingerprintsFollowTheModelAndTheContent) {
  const Model model = scene();
  const Model again = scene();
  const SceneTreeViewer viewer(model);
  const LinkChain a = build(viewer, "hand");
  EXPECT_EQ(build(viewer, "hand").fingerprint, a.fingerprint);
  // Both chains have the same three DOFs and differ only in the link base, so the fingerprint must
  // cover more than the DOF indices.
  EXPECT_NE(build(viewer, "hand", "upper").fingerprint, a.fingerprint);
  EXPECT_NE(build(viewer, "hand", std::nullopt, Pose{Eigen::Quaternionf::Identity(), {0, 0, 0.1f}}).fingerprint,
            a.fingerprint);
  // The temporary viewer ends with this statement, while the chain's uid and fingerprint are read
  // after it. The two models have equal content, so only the uid can set the fingerprints apart.
  const LinkChain b = build(SceneTreeViewer(again), "hand");
  EXPECT_NE(b.model_uid, a.model_uid);
  EXPECT_NE(b.fingerprint, a.fingerprint);
}

TEST(LinkChain, BaseTransform) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  const InstanceState state = state_with(model, {{"j1", 0.3f}});
  const LinkChain whole = build(viewer, "hand");
  // A chain that starts at the root has the world as its base frame, so the result is compared
  // exactly and not within a tolerance.
  const auto identity = LinkChainRef{viewer, whole}.get_base_link_transform(state);
  EXPECT_EQ(identity.rotation, Eigen::Matrix3f::Identity());
  EXPECT_EQ(identity.translation, Eigen::Vector3f::Zero());
  // Starting at the hinge: the base frame is the parent's, base at (0, 0, 1).
  const LinkChain from_upper = build(viewer, "hand", "upper");
  const auto parent = LinkChainRef{viewer, from_upper}.get_base_link_transform(state);
  EXPECT_LT(distance(parent.translation, Eigen::Vector3f(0, 0, 1)), 1e-6f);
}

TEST(LinkChain, SingleHingeColumn) {
  const float axes[] = {0, 0, 1, 0, 0, 0};
  // Each velocity DOF owns six floats, angular part first. For a turn about z through the origin,
  // the point (1, 0, 0) moves along (0, 0, 1) × (1, 0, 0) = (0, 1, 0), which fills the lower half
  // of the column.
  const Jacobian jac = LinkChain::get_end_point_jac(std::vector<std::uint64_t>{0}, {1, 0, 0}, axes);
  ASSERT_EQ(jac.cols(), 1);
  EXPECT_LT(distance(jac.col(0), Eigen::Matrix<float, 6, 1>(0, 0, 1, 0, 1, 0)), 1e-7f);
  // DOF 1 would need floats 6 to 11, and the fault names the last of them.
  EXPECT_EQ(fault_message([&] { LinkChain::get_end_point_jac(std::vector<std::uint64_t>{1}, {1, 0, 0}, axes); }),
            "index out of bounds: the len is 6 but the index is 11");
}

TEST(LinkChain, GatheredValues) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  const LinkChain chain = build(viewer, "hand");
  // Every joint gets a different value, so a swapped or repeated index would show in the gathered
  // vectors.
  const InstanceState state = state_with(model, {{"j1", 0.1f}, {"j2", 0.2f}, {"j3", 0.3f}},
                                         {{"j1", 1.0f}, {"j2", 2.0f}, {"j3", 3.0f}});
  const LinkChainRef ref{viewer, chain};
  EXPECT_LT(distance(ref.get_joint_pos(state), Eigen::Vector3f(0.1f, 0.2f, 0.3f)), 1e-7f);
  EXPECT_LT(distance(ref.get_joint_vel(state), Eigen::Vector3f(1, 2, 3)), 1e-7f);
  const auto& dof = state.get<tarvensim_core::data::kinematics::DofKinematics>();
  EXPECT_EQ(ref.get_dof_pos(dof.dof_pos), (std::vector<float>{0.1f, 0.2f, 0.3f}));

  const float values[] = {10, 11, 12};
  // Indices may repeat and need no order: 2, 0, 2 picks 12, 10, 12.
  EXPECT_EQ(tarvensim_hl::model::chain::gather(std::vector<std::uint64_t>{2, 0, 2}, values),
            (std::vector<float>{12, 10, 12}));
  EXPECT_EQ(fault_message([&] { tarvensim_hl::model::chain::gather(std::vector<std::uint64_t>{3}, values); }),
            "index out of bounds: the len is 3 but the index is 3");
}

/// Finite differences of the end-effector pose over each chain DOF match the Jacobian.
TEST(LinkChain, JacobianMatchesFiniteDifferences) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  // The offset is both turned and shifted, so a Jacobian taken at the link's origin would not
  // match the differences.
  const Pose offset{Eigen::Quaternionf(Eigen::AngleAxisf(0.4f, Eigen::Vector3f::UnitX())), {0.1f, -0.2f, 0.3f}};
  const LinkChain chain = build(viewer, "hand", std::nullopt, offset);
  // The entries follow the order of the chain's DOFs, because k below selects both the joint to
  // move and the column to compare.
  const std::vector<std::pair<std::string, float>> q = {{"j1", 0.4f}, {"j2", -0.7f}, {"j3", 0.25f}};
  const InstanceState state = state_with(model, q);
  const LinkChainRef ref{viewer, chain};
  const Jacobian jac = ref.get_end_effector_jac(state);
  ASSERT_EQ(jac.cols(), 3);
  const Pose at = ref.get_end_effector_pose(state);
  // The error of a central difference grows with h squared, but float rounding is divided by 2h.
  // Positions near 2 round at about 2e-7, which gives about 1e-4 here, well under the tolerance of
  // 2e-3.
  const float h = 1e-3f;
  for (std::size_t k = 0; k < q.size(); ++k) {
    auto plus = q, minus = q;
    plus[k].second += h;
    minus[k].second -= h;
    const Pose p = ref.get_end_effector_pose(state_with(model, plus));
    const Pose m = ref.get_end_effector_pose(state_with(model, minus));
    const Eigen::Vector3f linear = (p.position - m.position) / (2 * h);
    // ω from R(q + h)·R(q − h)ᵀ ≈ 1 + [2hω]×.
    const Eigen::Matrix3f d = p.rotation.toRotationMatrix() * m.rotation.toRotationMatrix().transpose();
    // Subtracting mirrored entries doubles the skew part: d(2, 1) − d(1, 2) is about 2 · 2hω on x,
    // hence the division by 4h.
    const Eigen::Vector3f angular = Eigen::Vector3f(d(2, 1) - d(1, 2), d(0, 2) - d(2, 0), d(1, 0) - d(0, 1)) / (4 * h);
    EXPECT_LT(distance(jac.col(static_cast<Eigen::Index>(k)).tail<3>(), linear), 2e-3f) << k;
    EXPECT_LT(distance(jac.col(static_cast<Eigen::Index>(k)).head<3>(), angular), 2e-3f) << k;
  }
  // A point given in the end link's frame: the end-effector origin is such a point.
  const Jacobian by_point = ref.get_end_point_jac(state, offset.position);
  // Flattening turns each 6 × 3 matrix into a vector of 18 values, so one distance covers all
  // columns.
  EXPECT_LT(distance(by_point.reshaped(), jac.reshaped()), 1e-5f);
  EXPECT_LT(distance(at.position, ref.get_end_link_pose(state).apply(offset.position)), 1e-6f);
}

TEST(LinkChain, EndEffectorVelocityIgnoresTheOffset) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  const LinkChain plain = build(viewer, "hand");
  // The end effector is moved one unit from the link's origin, where a turning link generally has
  // another linear velocity. The expected value stays that of the link itself.
  const LinkChain offset = build(viewer, "hand", std::nullopt, Pose{Eigen::Quaternionf::Identity(), {0, 0, 1}});
  const InstanceState state = state_with(model, {{"j1", 0.2f}}, {{"j1", 1.0f}, {"j2", -0.5f}, {"j3", 0.3f}});
  const auto expected = viewer.get_link_by_name("hand").get_vel(state);
  EXPECT_EQ(LinkChainRef(viewer, plain).get_end_effector_vel(state), expected);
  EXPECT_EQ(LinkChainRef(viewer, offset).get_end_effector_vel(state), expected);
  // The Jacobian times the DOF velocities is the end link's velocity.
  const Eigen::Vector3f qdot(1.0f, -0.5f, 0.3f);
  // A zero point puts the Jacobian at the origin of the end link's frame, the same place that the
  // link's own velocity refers to.
  const Eigen::Matrix<float, 6, 1> twist = LinkChainRef(viewer, plain).get_end_point_jac(state, Eigen::Vector3f::Zero()) * qdot;
  EXPECT_LT(distance(twist, expected), 1e-5f);
}

}  // namespace

}  // namespace link_chain_test
