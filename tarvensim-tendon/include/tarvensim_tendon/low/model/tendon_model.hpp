#pragma once

// The low-level records of fixed (joint-space) tendons. A tendon's length is
// L = Σ wᵢ·q[pos_i] and its velocity L̇ = Σ wᵢ·q̇[vel_i]: the node weights are at
// once the tendon's Jacobian row over the degrees of freedom.

#include <cstdint>
#include <memory>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_tendon::low::model {

/// One term of a tendon.
struct DofTendonNode {
  /// Index into the world's degree-of-freedom positions.
  std::uint64_t dof_pos_index = 0;
  /// Index into the degree-of-freedom velocities: the Jacobian column.
  std::uint64_t dof_vel_index = 0;
  float weight = 0.0f;

  friend bool operator==(const DofTendonNode&, const DofTendonNode&) = default;
};

/// One tendon; its position in `TendonModel::dof_tendons` is its index.
struct DofTendon {
  /// Ascending `dof_vel_index`, one node per joint.
  std::vector<DofTendonNode> nodes;

  friend bool operator==(const DofTendon&, const DofTendon&) = default;
};

/// A length window [lower, upper] enforced by a one-sided row on the violated
/// side: `Impedance` for a length limit, `ForceSpring` for a spring with a
/// rest-length range (a dead band).
struct TendonLimitConstraint {
  tarvensim_core::model::constraint::ConstraintForceModel limit_force;
  std::uint64_t tendon_index = 0;
  float lower = 0.0f;
  float upper = 0.0f;
  friend bool operator==(const TendonLimitConstraint&, const TendonLimitConstraint&) = default;
};

/// Dry friction of a tendon: a row bounded by ±frictionloss·h, soft when
/// damping > 0 and impedance ≥ 0.
struct TendonFrictionlossConstraint {
  std::uint64_t tendon_index = 0;
  float damping = 0.0f;
  float impedance = 0.0f;
  float frictionloss = 0.0f;
  friend bool operator==(const TendonFrictionlossConstraint&, const TendonFrictionlossConstraint&) = default;
};

/// f = stiffness·(target_length − L), applied along the tendon.
struct TendonSpring {
  std::uint64_t tendon_index = 0;
  float target_length = 0.0f;
  float stiffness = 0.0f;
  friend bool operator==(const TendonSpring&, const TendonSpring&) = default;
};

/// An implicit damper along the tendon.
struct TendonDamper {
  std::uint64_t tendon_index = 0;
  float damping = 0.0f;
  friend bool operator==(const TendonDamper&, const TendonDamper&) = default;
};

/// An explicit penalty spring outside [lower, upper]:
/// f = stiffness·(lower − L) below, stiffness·(upper − L) above, 0 inside.
struct TendonLimitSpring {
  std::uint64_t tendon_index = 0;
  float lower = 0.0f;
  float upper = 0.0f;
  float stiffness = 0.0f;
  friend bool operator==(const TendonLimitSpring&, const TendonLimitSpring&) = default;
};

/// The tendons of a model in low-level terms (degree-of-freedom indices).
class TendonModel final : public tarvensim_core::anyset::Storable<TendonModel, tarvensim_core::plugin::Module> {
public:
  std::vector<DofTendon> dof_tendons;
  std::vector<TendonLimitConstraint> tendon_limits;
  std::vector<TendonFrictionlossConstraint> tendon_frictionloss_constraints;
  std::vector<TendonSpring> tendon_springs;
  std::vector<TendonDamper> tendon_dampers;
  std::vector<TendonLimitSpring> tendon_limit_springs;

  /// A zero `TendonKinematics` (one length and velocity per tendon) and a zero
  /// `TendonConstraintData` (one slot per limit, one per tendon for friction).
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> on_require_data_plugins(
      const tarvensim_core::model::Model& model) const override;
};

}  // namespace tarvensim_tendon::low::model

TARVEN_TYPE_NAME(tarvensim_tendon::low::model::TendonModel, "tarvensim_tendon::low::model::TendonModel");
