#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

/// A constraint row on one link chain: for every degree of freedom of the chain,
/// the row coefficient is axis · c, c a spatial force-like vector (angular part
/// first). With c = (q × n, n) the row is n · (velocity of the point q).
struct LinkLinearConstraintJacobi {
  const model::scene::LowPhyScene& scene;
  const utils::LinkTraversalPath& path;
  const forward::DofWorldAxes& axes;
  Eigen::Matrix<float, 6, 1> coefficients;

  /// values[dof] += axis(dof) · c for the chain's degrees of freedom. A degree of
  /// freedom beyond `values` faults.
  void write_to_slice(std::span<float> values) const;
};

/// axis(dof) · c with the axis read in place (6 floats a degree of freedom) rather
/// than through DofWorldAxes::axis, a call per degree of freedom; it is copied into
/// a six-vector so that the dot product is the one axis(dof) gives. Unchecked: the
/// caller checks `dof` against the axes.
inline float axis_dot(std::span<const float> axes, std::uint64_t dof, const Eigen::Matrix<float, 6, 1>& c) {
  const Eigen::Matrix<float, 6, 1> axis = Eigen::Map<const Eigen::Matrix<float, 6, 1>>(axes.data() + 6 * dof);
  return axis.dot(c);
}

/// values[i] = axis_dot(axes, dofs[i], c) for every i, four degrees of freedom to a
/// packet, with the same bits: each lane sums the six products as axis_dot does,
/// ((p₀ + p₂) + (p₁ + p₃)) + (p₄ + p₅). Unchecked like axis_dot; `values` holds
/// dofs.size() floats.
void axis_dots(std::span<const float> axes, std::span<const std::uint64_t> dofs, const Eigen::Matrix<float, 6, 1>& c,
               float* values);

/// values[dof] += axis(dof) · c for a chain's degrees of freedom listed beforehand
/// (by `append_path_dofs`, in any order), so that rows sharing one chain list it
/// once. A degree of freedom beyond `values` or the axes faults with "degree of
/// freedom {dof} out of range ({the smaller size})".
void add_chain_row(std::span<float> values, const forward::DofWorldAxes& axes, std::span<const std::uint64_t> dofs,
                   const Eigen::Matrix<float, 6, 1>& c);

/// Appends the degrees of freedom moving the links of `path`, in the order the
/// writers visit them: the link nearest the root first, each joint's degrees of
/// freedom ascending. A link or joint outside the scene faults.
void append_path_dofs(const model::scene::LowPhyScene& scene, const utils::LinkTraversalPath& path,
                      std::vector<std::uint64_t>& out);

}  // namespace tarvensim_core::pipeline::constraints::jacobian
