#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/model/overridable_param.hpp"

namespace tarvensim_core::model::collider {

/// The contact material of colliders, read by the contact pipeline.
/// The default value is the scene descriptor's default material.
struct PhysMaterial {
  constraint::ConstraintForceModel contact_model =
      constraint::ConstraintForceModel::impedance(2500.0f, 100.0f, 0.9f, 0.95f, 0.001f, 0.5f, 2.0f);
  /// Weight of this material's force model when two materials are blended.
  float force_mix = 1.0f;
  float density = 1000.0f;
  /// Sliding, torsional and rolling friction coefficients.
  Eigen::Vector3f friction = Eigen::Vector3f(1.0f, 0.005f, 0.0001f);
  /// Contact dimensionality: 1, 3, 4 or 6.
  std::uint8_t condim = 3;
};

/// The model's physical materials; colliders refer to them by index. A world may
/// override them.
class PhysMaterials final : public OverridableParam<PhysMaterials> {
public:
  PhysMaterials() = default;
  explicit PhysMaterials(std::vector<PhysMaterial> materials) : materials(std::move(materials)) {}

  std::vector<PhysMaterial> materials;
};

}  // namespace tarvensim_core::model::collider

TARVEN_TYPE_NAME(tarvensim_core::model::collider::PhysMaterials, "tarvensim_core::model::collider::PhysMaterials");
