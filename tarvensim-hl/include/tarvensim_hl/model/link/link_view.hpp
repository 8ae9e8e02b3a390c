#pragma once

// Read and write access to one named link of a world.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <Eigen/Core>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/low_link_map.hpp"
#include "tarvensim_hl/model/pose.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_hl::model::link {

/// A named link of a compiled model. Borrowed: it never outlives the model.
struct LinkView {
  const tarvensim_core::model::Model& model;
  const tarvensim_core::model::scene::LowPhyScene& scene;
  const apparent::ApparentModel& apparent;
  const apparent::ApparentLink& link;
  const LowLinkMap& low_map;
  std::uint64_t index;

  /// The global-transform entry carrying this link (links + mocap index for a mocap).
  std::uint64_t carrying_index() const;

  /// World transform of the link from the low-level transforms W of a world:
  /// W[carrying], with an offset O placed in it (R_W·R_O, t_W + R_W·t_O).
  PluckerTransform get_transform_from_low(std::span<const PluckerTransform> transforms) const;

  /// World pose, from the world's `GlobalTransforms` ("Data not found: ..." without).
  Pose get_pose(const tarvensim_core::data::InstanceState& state) const;

  /// Angular velocity, then the velocity of the link origin, in world coordinates.
  /// With the carrying link's velocity (ω_l, v_l) in its own frame and R its world
  /// rotation: ω = R·ω_l, v₀ = R·v_l; a link at offset O moves with v₀ + ω × (R·t_O).
  /// A mocap link gives zeros.
  std::array<float, 6> get_vel(const tarvensim_core::data::InstanceState& state) const;

  /// Adds `force` (in the link's frame when `local`, else in world coordinates) at
  /// `point` (always in the link's frame) to the carrying low-level link's external
  /// force, as (moment about that link's origin, force) in its frame. Without a point
  /// the force acts at the carrying link's origin (no moment). Ignored on a mocap link.
  void add_external_force(tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& force,
                          const std::optional<Eigen::Vector3f>& point, bool local) const;

  /// Adds `torque` (in the link's frame when `local`, else in world coordinates) to
  /// the carrying low-level link's external moment, in its frame. Ignored on a mocap
  /// link.
  void add_external_torque(tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& torque,
                           bool local) const;

  /// Writes the world transform of a mocap link: the rotation of the quaternion as
  /// given (not normalised) and the position. Faults on any other link.
  void set_pose_unchecked(tarvensim_core::data::InstanceState& state, const Pose& pose) const;

  /// Per-world mass-property overrides; each returns true when applied (or when
  /// nothing was given), false when ignored (invalid value, mocap link, link merged
  /// into the world). Inertia tensors are about the centre of mass in the link frame.
  bool override_mass(tarvensim_core::data::InstanceState& state, float mass) const;
  bool override_center_of_mass(tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& com) const;
  /// Ixx, Iyy, Izz, Ixy, Ixz, Iyz.
  bool override_inertia(tarvensim_core::data::InstanceState& state, const std::array<float, 6>& inertia) const;
  /// Principal moments and the rotation (x, y, z, w, used as given) taking principal
  /// axes into the link frame.
  bool override_principal_inertia(tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& moments,
                                  const Eigen::Quaternionf& axes) const;
  /// The common worker; `inertia` in the stored order xx, xy, xz, yy, yz, zz.
  bool override_mass_properties(tarvensim_core::data::InstanceState& state, std::optional<float> mass,
                                const std::optional<Eigen::Vector3f>& com,
                                const std::optional<std::array<float, 6>>& inertia) const;
};

}  // namespace tarvensim_hl::model::link
