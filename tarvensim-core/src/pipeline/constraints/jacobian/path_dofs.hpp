#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include <Eigen/Core>
#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

/// Calls `visit(dof)` for every degree of freedom moving the links of `path`:
/// the links from the last path element (nearest the root) to the first, each
/// joint's degrees of freedom ascending.
template <class Visit>
void for_each_path_dof(const model::scene::LowPhyScene& scene, const utils::LinkTraversalPath& path, Visit&& visit) {
  for (auto link = path.links.rbegin(); link != path.links.rend(); ++link) {
    if (*link >= scene.links.size()) {
      tarven_utils::fault(fmt::format("link index {} out of range ({})", *link, scene.links.size()));
    }
    const std::uint64_t joint = scene.links[*link].joint;
    if (joint >= scene.joints.size()) {
      tarven_utils::fault(fmt::format("joint index {} out of range ({})", joint, scene.joints.size()));
    }
    const model::joint::LowJoint& low_joint = scene.joints[joint];
    for (std::uint64_t k = 0; k < low_joint.vel_count(); ++k) visit(low_joint.dof_vel_start + k);
  }
}

/// Faults with "degree of freedom {dof} out of range ({limit})"; out of line so
/// that the writers' per-degree-of-freedom step inlines.
[[noreturn]] void dof_out_of_range(std::uint64_t dof, std::uint64_t limit);

/// values[dof] += axis_dot(axes, dof, c). `limit` is the smaller of the slice's
/// length and the axes' count: a degree of freedom at or beyond it faults.
inline void add_axis_dot(std::span<float> values, std::span<const float> axes, std::uint64_t limit, std::uint64_t dof,
                         const Eigen::Matrix<float, 6, 1>& c) {
  if (dof >= limit) dof_out_of_range(dof, limit);
  values[dof] += axis_dot(axes, dof, c);
}

/// The bound `add_axis_dot` checks against.
inline std::uint64_t axis_dot_limit(std::span<const float> values, std::span<const float> axes) {
  return std::min<std::uint64_t>(values.size(), axes.size() / 6);
}

/// `add_axis_dot` for every listed degree of freedom, in list order.
inline void add_axis_dots(std::span<float> values, std::span<const float> axes, std::span<const std::uint64_t> dofs,
                          const Eigen::Matrix<float, 6, 1>& c) {
  const std::uint64_t limit = axis_dot_limit(values, axes);
  for (const std::uint64_t dof : dofs) add_axis_dot(values, axes, limit, dof, c);
}

/// values[dof], faulting when the degree of freedom lies beyond the slice.
inline float& slice_entry(std::span<float> values, std::uint64_t dof) {
  if (dof >= values.size()) {
    tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", dof, values.size()));
  }
  return values[dof];
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
