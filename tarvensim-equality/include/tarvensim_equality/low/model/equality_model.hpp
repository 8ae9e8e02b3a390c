#pragma once

// The compiled equality constraints of a model: connects (ball constraints),
// welds (whole relative poses) and joint couplings (one joint on a polynomial of
// another), every name resolved to low-level bodies, joints and local anchors.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_equality/low/model/entity.hpp"

namespace tarvensim_equality::low::model {

using ForceModel = tarvensim_core::model::constraint::ConstraintForceModel;

/// Holds `anchor_a` of body a on `anchor_b` of body b.
struct LowEqualityConnect {
  Entity entity_a;
  Entity entity_b;
  ForceModel force_model;
  /// In body a's low-level frame.
  Eigen::Vector3f anchor_a = Eigen::Vector3f::Zero();
  /// The same physical point in body b's low-level frame, taken in the compile-time pose.
  Eigen::Vector3f anchor_b = Eigen::Vector3f::Zero();
  bool active = true;
};

/// Holds the weld point of a on the weld point of b and b's orientation on
/// q_a ⊗ `relative_rotation`.
struct LowEqualityWeld {
  Entity entity_a;
  Entity entity_b;
  ForceModel force_model;
  /// Unit quaternion (x, y, z, w): b's rotation relative to a.
  std::array<float, 4> relative_rotation{0.0f, 0.0f, 0.0f, 1.0f};
  Eigen::Vector3f anchor_a = Eigen::Vector3f::Zero();
  Eigen::Vector3f anchor_b = Eigen::Vector3f::Zero();
  /// Scale of the three rotational rows.
  float torque_scale = 1.0f;
  bool active = true;
};

/// Holds x_a = c0 + c1·x_b + c2·x_b² + c3·x_b³ + c4·x_b⁴, x being a one-degree-of-
/// freedom joint's position relative to its reference; without joint b, x_a = c0.
struct LowEqualityJoint {
  std::optional<std::uint64_t> joint_b;
  ForceModel force_model;
  std::uint64_t joint_a = 0;
  std::array<float, 5> polycoeff{};
  bool active = true;
};

class EqualityModel final : public tarvensim_core::anyset::Storable<EqualityModel, tarvensim_core::plugin::Module> {
public:
  EqualityModel() = default;
  EqualityModel(const EqualityModel& other);
  EqualityModel& operator=(const EqualityModel& other);

  std::vector<LowEqualityConnect> equality_connects;
  std::vector<LowEqualityWeld> equality_welds;
  std::vector<LowEqualityJoint> equality_joints;
  /// Whether the equality plug-in takes part in the steps. Atomic: an application
  /// may flip it between steps while other threads step other worlds of the model.
  std::atomic<bool> enabled{false};

  /// One `EqualityConstraintData` per world.
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> on_require_data_plugins(
      const tarvensim_core::model::Model& model) const override;
};

}  // namespace tarvensim_equality::low::model

TARVEN_TYPE_NAME(tarvensim_equality::low::model::EqualityModel, "tarvensim_equality::low::model::EqualityModel");
