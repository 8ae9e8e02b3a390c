#pragma once

#include <cstdint>

#include <Eigen/Core>

#include "tarvensim_core/model/absent_index.hpp"

namespace tarvensim_core::model::joint {

/// Joint kinds, with their position coordinates and degrees of freedom:
///   Hinge        angle                      1 / 1
///   Slide        displacement               1 / 1
///   Spherical    unit quaternion x, y, z, w 4 / 3 (angular velocity in the joint frame)
///   Translation  x, y, z                    3 / 3
enum class LowJointKind : std::uint8_t { Hinge = 0, Slide = 1, Spherical = 2, Translation = 3 };

/// Position coordinates of a joint of this kind.
constexpr std::uint64_t pos_count(LowJointKind kind) {
  switch (kind) {
    case LowJointKind::Hinge:
    case LowJointKind::Slide:
      return 1;
    case LowJointKind::Spherical:
      return 4;
    case LowJointKind::Translation:
      return 3;
  }
  return 0;
}

/// Degrees of freedom of a joint of this kind: 1 below `Spherical`, else 3.
constexpr std::uint64_t vel_count(LowJointKind kind) { return kind < LowJointKind::Spherical ? 1 : 3; }

/// The joint of link `link` (joint j moves link j + 1).
struct LowJoint {
  std::uint64_t dof_pos_start = 0;
  std::uint64_t dof_vel_start = 0;
  /// Entry in `dof_limits` (hinge, slide) or `spherical_limits` (spherical), or absent.
  std::uint64_t limit_index = kAbsentIndex;
  std::uint64_t link = 0;
  float friction_damping = 0.0f;
  float friction_impedance = 0.0f;
  /// Unit axis in the joint frame (hinge and slide; (0, 0, 1) for the others).
  Eigen::Vector3f axis = Eigen::Vector3f::UnitZ();
  /// Reference position in the joint's coordinate (hinge and slide; 0 for the others).
  float joint_param = 0.0f;
  LowJointKind kind = LowJointKind::Hinge;

  std::uint64_t pos_count() const { return joint::pos_count(kind); }
  std::uint64_t vel_count() const { return joint::vel_count(kind); }
};

}  // namespace tarvensim_core::model::joint
