#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_ik/model.hpp"
#include "tarvensim_ik/utils.hpp"
#include "tarvensim_ik_testing/arm7_world.hpp"

namespace {

using namespace tarvensim_ik;
using tarvensim_ik_testing::Arm7World;

constexpr std::array<float, 7> kPose{0.1f, 0.4f, -0.2f, 0.8f, 0.3f, 0.5f, 0.2f};

utils::Pose end_link_after(const Arm7World& arm, std::span<const float> q) {
  const model::SolveFrames frames =
      model::solve_frames(arm.ref(), arm.ref().get_base_link_transform(arm.state));
  const auto kinematics =
      utils::ik_forward_kinematics(arm.viewer.scene(), arm.chain, q, frames.base, tarven_utils::mem::MEM_POOL());
  return model::end_link_pose(kinematics) * frames.end_effector_offset;
}

TEST(ChainKinematics, ForwardKinematicsAgreesWithTheEngine) {
  Arm7World arm;
  arm.pose(kPose);
  // The hand is a fixed body: the solve frames carry its offset from the last physical link.
  const utils::Pose ours = end_link_after(arm, kPose);
  const utils::Pose engine = arm.ref().get_end_effector_pose(arm.state);
  EXPECT_LT((ours.position - engine.position).norm(), 1e-6f);
  EXPECT_LT(ours.rotation.angularDistance(engine.rotation), 1e-5f);

  const auto kinematics = utils::ik_forward_kinematics(arm.viewer.scene(), arm.chain, kPose,
                                                       utils::PluckerTransform::identity(),
                                                       tarven_utils::mem::MEM_POOL());
  ASSERT_EQ(kinematics.transforms->size(), 7u);
  ASSERT_EQ(kinematics.jacobian->size(), 42u);
  // At the end-effector point our Jacobian is the engine's.
  const Eigen::Vector3f point = engine.position;
  const utils::EndPointJacobian jacobian =
      utils::compute_endlink_jacobian(arm.viewer.scene(), arm.chain, *kinematics.jacobian, point);
  EXPECT_LT((jacobian - arm.ref().get_end_effector_jac(arm.state)).cwiseAbs().maxCoeff(), 1e-5f);
}

TEST(ChainKinematics, HingeAtZeroIsTheFixedFrameAlone) {
  Arm7World arm;
  const std::array<float, 7> zero{};
  const auto kinematics = utils::ik_forward_kinematics(arm.viewer.scene(), arm.chain, zero,
                                                       utils::PluckerTransform::identity(),
                                                       tarven_utils::mem::MEM_POOL());
  const auto& first = arm.viewer.scene().links[arm.chain.low_links.front()].joint_frame;
  EXPECT_EQ((*kinematics.transforms)[0].rotation, first.rotation);
  EXPECT_EQ((*kinematics.transforms)[0].translation, first.translation);
  // A tiny angle goes through the rotation formula and moves the link.
  std::array<float, 7> tiny{};
  tiny[0] = 1e-3f;
  const auto moved = utils::ik_forward_kinematics(arm.viewer.scene(), arm.chain, tiny,
                                                  utils::PluckerTransform::identity(), tarven_utils::mem::MEM_POOL());
  EXPECT_NEAR((*moved.transforms)[0].rotation(0, 1), std::sin(1e-3f), 1e-7f);
}

TEST(ChainKinematics, EndPointJacobianMovesOnlyTheLinearRows) {
  Arm7World arm;
  const auto kinematics = utils::ik_forward_kinematics(arm.viewer.scene(), arm.chain, kPose,
                                                       utils::PluckerTransform::identity(),
                                                       tarven_utils::mem::MEM_POOL());
  const Eigen::Vector3f p(0.3f, -0.2f, 0.9f);
  const auto at_origin = utils::compute_endlink_jacobian(arm.viewer.scene(), arm.chain, *kinematics.jacobian,
                                                         Eigen::Vector3f::Zero());
  const auto at_p = utils::compute_endlink_jacobian(arm.viewer.scene(), arm.chain, *kinematics.jacobian, p);
  EXPECT_EQ(at_p.topRows<3>(), at_origin.topRows<3>());
  for (Eigen::Index k = 0; k < 7; ++k) {
    const Eigen::Vector3f w = at_origin.col(k).head<3>();
    EXPECT_LT((at_p.col(k).tail<3>() - at_origin.col(k).tail<3>() - w.cross(p)).norm(), 1e-6f);
  }
  const std::vector<float> short_list(41, 0.0f);
  EXPECT_THROW(utils::compute_endlink_jacobian(arm.viewer.scene(), arm.chain, short_list, p), tarven_utils::Fault);
}

TEST(PoseError, ZeroForOneRotationWhateverTheSign) {
  const utils::Pose a{Eigen::Quaternionf(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized())),
                      Eigen::Vector3f(1, 2, 3)};
  EXPECT_EQ(utils::compute_error(a, a), utils::Vector6::Zero());
  utils::Pose flipped = a;
  flipped.rotation.coeffs() = -a.rotation.coeffs();
  EXPECT_LT(utils::compute_error(flipped, a).norm(), 1e-6f);
}

TEST(PoseError, HalfTurnIsPiAboutTheAxis) {
  const Eigen::Quaternionf turn(0.0f, 0.0f, 1.0f, 0.0f);  // w = 0 exactly: half a turn about y
  const Eigen::Vector3f error = utils::rotation_error(turn, Eigen::Quaternionf::Identity());
  EXPECT_NEAR(error.y(), std::numbers::pi_v<float>, 1e-5f);
  EXPECT_NEAR(error.x(), 0.0f, 1e-6f);
  EXPECT_NEAR(error.z(), 0.0f, 1e-6f);
}

TEST(PoseError, TargetWithoutOrientationHasNoRotationalPart) {
  utils::IkTarget target;
  target.has_orientation = false;
  target.position = Eigen::Vector3f(1, 0, 0);
  const utils::Pose link{Eigen::Quaternionf(Eigen::AngleAxisf(1.0f, Eigen::Vector3f::UnitX())), Eigen::Vector3f::Zero()};
  const utils::Pose offset{Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, 0, 0.5f)};
  const utils::Vector6 error = utils::compute_target_error(target, link, offset);
  EXPECT_EQ(error.head<3>(), Eigen::Vector3f::Zero());
  // The end effector sits at L.q · (0, 0, 0.5).
  const Eigen::Vector3f effector = link.rotation * offset.position;
  EXPECT_LT((error.tail<3>() - (target.position - effector)).norm(), 1e-6f);
}

TEST(JointLimits, ClampLimitedJointsOnly) {
  Arm7World arm;
  std::array<float, 7> q{5.0f, -5.0f, 0.5f, 3.0f, -3.0f, 2.5f, 9.0f};
  utils::ik_limit_dof_pos(arm.viewer.scene(), arm.chain, q);
  const std::array<float, 7> expected{2.9f, -1.8f, 0.5f, 2.5f, -2.9f, 2.0f, 9.0f};
  EXPECT_EQ(q, expected);
  std::array<float, 6> short_list{};
  EXPECT_THROW(utils::ik_limit_dof_pos(arm.viewer.scene(), arm.chain, short_list), tarven_utils::Fault);
}

TEST(SolveFrames, EmptyForwardKinematicsFaults) {
  utils::IkForwardKinematicsResult empty{
      tarven_utils::mem::object::ObjectPools::take<std::vector<utils::PluckerTransform>>(tarven_utils::mem::MEM_POOL()),
      tarven_utils::mem::object::ObjectPools::take<std::vector<float>>(tarven_utils::mem::MEM_POOL())};
  try {
    model::end_link_pose(empty);
    FAIL() << "expected a fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Empty chain");
  }
}

}  // namespace
