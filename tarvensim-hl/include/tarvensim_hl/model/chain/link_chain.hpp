#pragma once

// A serial path of links and one-DOF joints from a base link to an end link,
// with an optional end-effector frame fixed to the end link.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_hl/model/pose.hpp"

namespace tarvensim_hl::model::chain {

/// Geometric Jacobian: 6 × n, column-major, rows 0–2 angular, 3–5 linear.
using Jacobian = Eigen::Matrix<float, 6, Eigen::Dynamic>;

struct LinkChain {
  /// As given to the builder; the identity is used when absent.
  std::optional<Pose> end_effector_offset;
  /// Content hash of the chain (model uid, every list, the offset in use).
  std::array<std::uint64_t, 2> fingerprint{};
  /// The model's uid when the chain was built.
  std::uint64_t model_uid = 0;
  /// Low-level link indices, base first.
  std::vector<std::uint64_t> low_links;
  /// One per chain DOF, base first.
  std::vector<std::uint64_t> dof_pos_indices;
  std::vector<std::uint64_t> dof_vel_indices;
  /// User link indices, base (start) first, end link last.
  std::vector<std::uint64_t> links;
  /// For each chain link with joints, the index of its first named joint, base first.
  std::vector<std::uint64_t> joints;

  /// The end-effector offset in use (the identity when none was given).
  Pose effective_offset() const { return end_effector_offset.value_or(Pose{}); }

  /// Jacobian of the world point w. `axes` holds six values per velocity DOF, the
  /// DOF's world motion axis referred to the world origin: angular a, linear b.
  /// Column k for i = indices[k] is (a, b + a × w): the angular velocity and the
  /// velocity of w per unit DOF velocity. A slice beyond `axes` faults.
  static Jacobian get_end_point_jac(std::span<const std::uint64_t> indices, const Eigen::Vector3f& w,
                                    std::span<const float> axes);

  friend bool operator==(const LinkChain&, const LinkChain&) = default;
};

}  // namespace tarvensim_hl::model::chain
