#pragma once

// DOF ranges of one named body and the writing of its DOF positions.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_hl::model::body {

/// (start, length) of a range of a DOF vector.
using DofRange = std::pair<std::uint64_t, std::uint64_t>;

/// A named body of a compiled model. Borrowed.
struct BodyView {
  const tarvensim_core::model::Model& model;
  const tarvensim_core::model::scene::LowPhyScene& scene;
  const apparent::ApparentModel& apparent;
  const apparent::ApparentBody& body;

  /// The body's coordinates in the DOF-position (velocity) vector, floating base
  /// (7 positions, 6 velocities) first when it has one.
  DofRange dof_pos_indices() const;
  DofRange dof_vel_indices() const;
  /// The coordinates of the body's joints only; (0, 0) without joints.
  DofRange joint_dof_pos_indices() const;
  DofRange joint_dof_vel_indices() const;

  /// Checks the floating-base quaternion (values[3..7], when included) and each ball
  /// joint's quaternion (|‖q‖ − 1| < 1e-6), and that the translation and the other
  /// joints' positions are finite, before writing; an invalid one is reported and
  /// nothing is written.
  std::expected<void, std::string> set_dof_pos(tarvensim_core::data::InstanceState& state,
                                               std::span<const float> values, bool include_floatingbase) const;
  /// Writes without checks; the number of values must equal the range's length.
  void set_dof_pos_unchecked(tarvensim_core::data::InstanceState& state, std::span<const float> values,
                             bool include_floatingbase) const;
};

}  // namespace tarvensim_hl::model::body
