#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tarvensim_core/model/joint/low_joint.hpp"

namespace tarvensim_core::model::joint {

/// A spherical joint's position block that is not a unit quaternion.
struct InvalidDofPos {
  /// The joint's `dof_pos_start`.
  std::uint64_t index = 0;
  /// Its four coordinates (x, y, z, w) as given.
  std::array<float, 4> values{};
  /// The joint's index in the joint set, for callers that name it.
  std::uint64_t joint = 0;

  /// "The dof pos at index {} is invalid: [x, y, z, w], it should be a normalized quaternion."
  std::string message() const;
};

/// The joints of a scene in joint order (= link order: joint j moves link j + 1).
struct JointSet {
  std::vector<LowJoint> joints;

  std::size_t size() const { return joints.size(); }
  bool empty() const { return joints.empty(); }
  const LowJoint& operator[](std::size_t j) const { return joints[j]; }
  LowJoint& operator[](std::size_t j) { return joints[j]; }
  auto begin() const { return joints.begin(); }
  auto end() const { return joints.end(); }

  /// Position coordinates of all joints (the end of the last joint's block).
  std::uint64_t num_dof_pos() const;
  /// Degrees of freedom of all joints.
  std::uint64_t num_dof_vel() const;

  /// Checks a position vector of exactly `num_dof_pos()` values (any other length
  /// faults, naming both lengths): every spherical joint's quaternion must have a
  /// finite norm m with |m − 1| ≤ 1e-4. Other coordinates are not checked. The
  /// first offending joint is reported.
  std::expected<void, InvalidDofPos> valid_dof_pos(std::span<const float> dof_pos) const;
};

}  // namespace tarvensim_core::model::joint
