// A link's velocity referred to the world origin, against the formula on Eigen types.

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "tarvensim_core/data/kinematics/link_kinematics.hpp"

namespace {

using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::data::kinematics::LinkKinematics;
using MotionVector = LinkKinematics::MotionVector;

// Comparing bit patterns is stricter than comparing floats: +0 and −0 count as different, and a
// NaN matches a NaN with the same bits.
std::vector<std::uint32_t> bits(const MotionVector& m) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < 6; ++i) out.push_back(std::bit_cast<std::uint32_t>(m.data[i]));
  return out;
}

/// (Eᵀ ω; Eᵀ v + r × Eᵀ ω) as Eigen evaluates it.
MotionVector on_eigen_types(const MotionVector& m, const velkora_math::spatial::transform::PluckerTransform& t) {
  // Both products are stored as vectors before the cross product reads them. The order of the
  // roundings is part of what the test compares, so regrouping these terms could change the last
  // bit.
  const Eigen::Vector3f omega = t.rotation.transpose() * m.angular();
  const Eigen::Vector3f v = t.rotation.transpose() * m.linear();
  return MotionVector::from_parts(omega, v + t.translation.cross(omega));
}

TEST(LinkVelocityBase, HasTheBitsOfTheFormulaOnEigenTypes) {
  // The fixed seed gives the same 64 inputs on every run with a given standard library, so a
  // failing index can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  GlobalTransforms transforms;
  std::vector<MotionVector> velocities;
  for (int i = 0; i < 64; ++i) {
    velkora_math::spatial::transform::PluckerTransform t;
    // Rotations and general matrices both: the formula holds for any E.
    if (i % 2 == 0) {
      // Normalising first matters: toRotationMatrix assumes a unit quaternion.
      t.rotation = Eigen::Quaternionf(value(random), value(random), value(random), value(random))
                       .normalized()
                       .toRotationMatrix();
    } else {
      for (int k = 0; k < 9; ++k) t.rotation.data()[k] = value(random);
    }
    t.translation = {value(random), value(random), value(random)};
    transforms.transforms.push_back(t);
    MotionVector m;
    for (int k = 0; k < 6; ++k) m.data[k] = value(random);
    velocities.push_back(m);
  }
  // Velocity i pairs with transform i, as the setup loop pushed them together.
  for (std::uint64_t i = 0; i < velocities.size(); ++i) {
    EXPECT_EQ(bits(LinkKinematics::get_link_velocity_base(velocities, i, transforms)),
              bits(on_eigen_types(velocities[i], transforms.transforms[i])))
        << i;
  }
}

}  // namespace
