// Sensor frame transforms and velocities against hand-computed rigid motion.

#include <cmath>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_sensors/low/frame/frame.hpp"

namespace {

using tarvensim_sensors::low::data::FrameTransform;
using tarvensim_sensors::low::model::MotionVector;
using tarvensim_sensors::low::model::SensorFrame;
using velkora_math::spatial::transform::PluckerTransform;
namespace frame = tarvensim_sensors::low::frame;

// Normalizes the axis first, because AngleAxisf needs a unit vector to give a true rotation
// matrix. Callers can therefore pass plain directions such as {1, 1, 0}.
Eigen::Matrix3f rot(float angle, const Eigen::Vector3f& axis) {
  return Eigen::AngleAxisf(angle, axis.normalized()).toRotationMatrix();
}

/// The engine's form of a link-to-world pose (R, t): E = Rᵀ, r = t.
PluckerTransform link_pose(const Eigen::Matrix3f& r, const Eigen::Vector3f& t) { return {r.transpose(), t}; }

TEST(SensorFrames, OffsetFrameOnASpinningLinkMovesSideways) {
  // A frame 1 above the origin of a link spinning about x at 1 rad/s moves along −y.
  const std::vector<SensorFrame> frames = {{Eigen::Matrix3f::Identity(), Eigen::Vector3f(0, 0, 1), 1}};
  // The frame names link 1, so the poses and velocities need two entries. Link 0 stays at rest, so
  // reading the wrong index would give a zero velocity and fail the checks.
  const std::vector<PluckerTransform> globals = {PluckerTransform::identity(), PluckerTransform::identity()};
  const std::vector<MotionVector> links = {MotionVector{},
                                           MotionVector::from_parts(Eigen::Vector3f(1, 0, 0), Eigen::Vector3f::Zero())};
  std::vector<FrameTransform> transforms(1);
  std::vector<MotionVector> local(1), global(1);
  frame::compute_frame_transforms(frames, globals, transforms);
  frame::compute_frame_local_vels(frames, links, local);
  // This goes last because it takes the results of both calls above: the local velocities and the
  // frame transforms.
  frame::compute_frame_global_vels(local, transforms, global);
  // ω × r = (1, 0, 0) × (0, 0, 1) = (0, −1, 0). Local and global values agree because the frame
  // and the link are both unrotated.
  EXPECT_TRUE(local[0].linear().isApprox(Eigen::Vector3f(0, -1, 0)));
  EXPECT_TRUE(global[0].linear().isApprox(Eigen::Vector3f(0, -1, 0)));
  EXPECT_TRUE(global[0].angular().isApprox(Eigen::Vector3f(1, 0, 0)));
}

TEST(SensorFrames, MatchRigidBodyMotionOfTheFramePoint) {
  // Each case: link pose and velocity (link axes), frame offset. Expected values
  // from the rigid-body formulas in world axes: p = R_l t_f + t_l,
  // v_point = R_l (v + ω × t_f), ω_world = R_l ω.
  struct Case {
    Eigen::Matrix3f link_rotation;
    Eigen::Vector3f link_translation;
    Eigen::Vector3f omega, v;
    Eigen::Matrix3f frame_rotation;
    Eigen::Vector3f frame_translation;
  };
  // The cases grow in difficulty: pure translation, then spin and linear velocity about differing
  // axes, then a case where the link and frame are both rotated about skew axes and all velocity
  // components matter except one zero.
  const Case cases[] = {
      {Eigen::Matrix3f::Identity(), Eigen::Vector3f(1, 2, 3), Eigen::Vector3f::Zero(), Eigen::Vector3f(0, 0, 1),
       Eigen::Matrix3f::Identity(), Eigen::Vector3f(0.5f, 0, 0)},
      {rot(0.7f, {0, 0, 1}), Eigen::Vector3f(0, -1, 0.5f), Eigen::Vector3f(0, 0, 2), Eigen::Vector3f(1, 0, 0),
       rot(0.3f, {1, 0, 0}), Eigen::Vector3f(0.2f, 0.1f, 0)},
      {rot(1.1f, {1, 1, 0}), Eigen::Vector3f(3, 0, 0), Eigen::Vector3f(0.5f, -1, 0.25f), Eigen::Vector3f(0, 2, -1),
       rot(-0.4f, {0, 1, 1}), Eigen::Vector3f(-0.3f, 0.6f, 0.9f)},
  };
  for (const Case& c : cases) {
    const std::vector<SensorFrame> frames = {{c.frame_rotation, c.frame_translation, 0}};
    const std::vector<PluckerTransform> globals = {link_pose(c.link_rotation, c.link_translation)};
    const std::vector<MotionVector> links = {MotionVector::from_parts(c.omega, c.v)};
    std::vector<FrameTransform> transforms(1);
    std::vector<MotionVector> local(1), global(1);
    frame::compute_frame_transforms(frames, globals, transforms);
    frame::compute_frame_local_vels(frames, links, local);
    frame::compute_frame_global_vels(local, transforms, global);

    // Frame axes go to link axes first and then to world axes, so the link rotation stands on the
    // left. Swapping the factors would still pass the first case, where both are identity.
    const Eigen::Matrix3f r_world = c.link_rotation * c.frame_rotation;
    const Eigen::Vector3f v_point = c.link_rotation * (c.v + c.omega.cross(c.frame_translation));
    // isApprox is relative to the size of its operands, so 1e-5 allows for float rounding in the
    // products. Against a zero vector it passes only on exact zero, which the first case's angular
    // velocity meets.
    EXPECT_TRUE(transforms[0].rotation.isApprox(r_world, 1e-5f));
    EXPECT_TRUE(transforms[0].translation.isApprox(c.link_rotation * c.frame_translation + c.link_translation, 1e-5f));
    EXPECT_TRUE(global[0].angular().isApprox(c.link_rotation * c.omega, 1e-5f));
    EXPECT_TRUE(global[0].linear().isApprox(v_point, 1e-5f));
    // Local velocity is in the frame's own axes, so the expected world velocity is turned back
    // with the transpose, which is the inverse of a rotation.
    EXPECT_TRUE(local[0].linear().isApprox(r_world.transpose() * v_point, 1e-5f));
  }
}

// Two frames against a single output slot must raise a Fault rather than fill part of the output
// or write past its end.
TEST(SensorFrames, MismatchedOutputLengthFaults) {
  const std::vector<SensorFrame> frames(2);
  const std::vector<PluckerTransform> globals(1);
  std::vector<FrameTransform> out(1);
  EXPECT_THROW(frame::compute_frame_transforms(frames, globals, out), tarven_utils::Fault);
}

}  // namespace
