#pragma once

#include <span>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

/// An angular constraint row between links a and b: the rate of change of the
/// relative rotation `left ⊗ q_rel ⊗ right`, projected on the direction d and
/// scaled by s. A degree of freedom with world angular axis ω contributes
///
///   s · d · vec((left / 2) ⊗ (ω, 0) ⊗ right)
///
/// positively on chain a and negatively on chain b, so the degrees of freedom of
/// the common ancestors cancel. Quaternions are (x, y, z, w).
struct LinkRotConstraintJacobi {
  const model::scene::LowPhyScene& scene;
  const utils::LinkTraversalPath& path_a;
  const utils::LinkTraversalPath& path_b;
  const forward::DofWorldAxes& axes;
  Eigen::Quaternionf right;
  Eigen::Quaternionf left;
  Eigen::Vector3f direction;
  float scale = 1.0f;

  /// Adds the row into a degree-of-freedom-indexed slice, chain a first. A degree
  /// of freedom beyond `values` faults.
  void write_to_slice(std::span<float> values) const;
};

}  // namespace tarvensim_core::pipeline::constraints::jacobian
