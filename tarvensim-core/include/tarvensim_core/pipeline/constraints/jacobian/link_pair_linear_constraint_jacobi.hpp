#pragma once

#include <cstdint>
#include <span>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

/// A linear constraint row between a point p carried by link a and a point q
/// carried by link b, along the world direction n:
///
///   J v = n · (ṗ_b(q) − ṗ_a(p)),   ṗ(x) = linear + angular × x per unit rate,
///
/// so a degree of freedom of chain a has the coefficient axis · (n × p, −n) and
/// one of chain b axis · (q × n, n); a degree of freedom on both chains gets both.
struct LinkPairLinearConstraintJacobi {
  const model::scene::LowPhyScene& scene;
  const utils::LinkTraversalPath& path_a;
  const utils::LinkTraversalPath& path_b;
  const forward::DofWorldAxes& axes;
  Eigen::Vector3f p;
  Eigen::Vector3f q;
  Eigen::Vector3f n;

  /// Adds the row into a degree-of-freedom-indexed slice, chain a first. A degree
  /// of freedom beyond `values` faults.
  void write_to_slice(std::span<float> values) const;

  /// The a side alone: −n · (velocity of p on chain a).
  LinkLinearConstraintJacobi project_a() const;
  /// The b side alone: n · (velocity of q on chain b).
  LinkLinearConstraintJacobi project_b() const;

  /// The coefficient vectors of the sides: (n × p, −n) and (q × n, n).
  Eigen::Matrix<float, 6, 1> coefficients_a() const { return side_a(n, p); }
  Eigen::Matrix<float, 6, 1> coefficients_b() const { return side_b(n, q); }

  /// The same from the direction and the points alone, for rows written over
  /// listed chains (`add_chain_row`). Inline: every row of a contact forms both.
  static Eigen::Matrix<float, 6, 1> side_a(const Eigen::Vector3f& n, const Eigen::Vector3f& p) {
    return stacked(n.cross(p), -n);
  }
  static Eigen::Matrix<float, 6, 1> side_b(const Eigen::Vector3f& n, const Eigen::Vector3f& q) {
    return stacked(q.cross(n), n);
  }

  /// (angular, linear) stacked into one six-vector.
  static Eigen::Matrix<float, 6, 1> stacked(const Eigen::Vector3f& angular, const Eigen::Vector3f& linear) {
    // Fixed-size halves: a comma initialiser would copy through dynamic-size blocks.
    Eigen::Matrix<float, 6, 1> c;
    c.head<3>() = angular;
    c.tail<3>() = linear;
    return c;
  }
};

}  // namespace tarvensim_core::pipeline::constraints::jacobian
