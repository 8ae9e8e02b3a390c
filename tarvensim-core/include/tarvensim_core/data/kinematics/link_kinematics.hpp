#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::data::kinematics {

/// Per-link results of forward kinematics; entry 0 (the world link) keeps its
/// initial value.
class LinkKinematics final : public anyset::Storable<LinkKinematics, plugin::AnyData> {
public:
  using MotionVector = velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion>;

  LinkKinematics() = default;
  /// Identity parent transforms and zero velocities for `link_count` links.
  explicit LinkKinematics(std::uint64_t link_count);

  /// Link i's velocity in world coordinates, referred to the world origin: with
  /// (E, r) entry i of the global transforms and (ω, v) = velocities[i],
  ///   (Eᵀ ω;  Eᵀ v + r × Eᵀ ω).
  /// An index outside either sequence faults.
  static MotionVector get_link_velocity_base(std::span<const MotionVector> velocities, std::uint64_t link,
                                             const GlobalTransforms& transforms);

  /// X_i: parent link's frame to link i's frame.
  std::vector<velkora_math::spatial::transform::PluckerTransform> parent_transforms;
  /// v_i: spatial velocity of link i in its own coordinates.
  std::vector<MotionVector> link_velocities;
  /// S_i q̇_i: the velocity contribution of link i's joint, in link i's coordinates.
  std::vector<MotionVector> joint_velocities;
};

}  // namespace tarvensim_core::data::kinematics

TARVEN_TYPE_NAME(tarvensim_core::data::kinematics::LinkKinematics, "tarvensim_core::data::kinematics::LinkKinematics");
