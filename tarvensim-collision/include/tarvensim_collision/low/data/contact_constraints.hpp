#pragma once

#include <vector>

#include <Eigen/Core>

#include "tarvensim_core/model/constraint/constraint_force_model.hpp"

namespace tarvensim_collision::low::data {

/// The force model of an active contact's normal row and its normal velocity
/// (positive when the bodies separate).
struct ContactForceParams {
  tarvensim_core::model::constraint::ConstraintForceModel model;
  float normal_velocity = 0.0f;
};

/// A tangential friction direction of a contact.
struct FrictionAxis {
  Eigen::Vector3f axis = Eigen::Vector3f::Zero();
  /// Sliding friction coefficient μ.
  float coefficient = 0.0f;
  /// Relative velocity of B with respect to A along `axis`.
  float relative_velocity = 0.0f;
};

/// A torsional (about the normal) or rolling (about a tangent) friction axis.
struct AngularFrictionAxis {
  Eigen::Vector3f axis = Eigen::Vector3f::Zero();
  float coefficient = 0.0f;
};

/// Per active contact: force parameters and the three friction axis lists.
struct ContactConstraints {
  std::vector<ContactForceParams> force_params;
  std::vector<FrictionAxis> friction_axes;
  std::vector<AngularFrictionAxis> torsional_axes;
  std::vector<AngularFrictionAxis> rolling_axes;

  void clear();
};

}  // namespace tarvensim_collision::low::data
