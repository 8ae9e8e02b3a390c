#pragma once

// One contact candidate of one lane, in the 2-D frame of a face.

#include <cstdint>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace phys_collision::collision_tasks::manifold_candidate_helper {

/// A plane frame: the candidate (x, y) stands for origin + x·tangent_x + y·tangent_y.
struct FaceBasis {
  Eigen::Vector3f origin = Eigen::Vector3f::Zero();
  Eigen::Vector3f tangent_x = Eigen::Vector3f::UnitX();
  Eigen::Vector3f tangent_y = Eigen::Vector3f::UnitY();
};

struct CandidateScalar {
  float x = 0.0f;
  float y = 0.0f;
  std::uint32_t feature_id = 0;
  float depth = 0.0f;
};

/// Carries face-basis points into A-relative world coordinates: p ↦ R(rotation)·p + translation.
struct ContactPose {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
};

}  // namespace phys_collision::collision_tasks::manifold_candidate_helper
