#include "tarvensim_core/pipeline/inertia_force/generalized_inertia_matrix.hpp"

#include <cstddef>
#include <cstdint>

#include <Eigen/Core>

#include "algorithm/link_tree.hpp"
#include "pipeline/inertia_force/mass_matrix_block.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using algorithm::link_tree::joint_axes;
using algorithm::link_tree::joint_of;
using algorithm::link_tree::parent_of;
using algorithm::link_tree::require_entries;
using model::joint::LowJoint;
using model::scene::LowPhyScene;
using velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia;
using velkora_math::spatial::spatial_vec::ordered_dot;
using velkora_math::spatial::subspace_axes::ForcePacketColumns;
using velkora_math::spatial::subspace_axes::SubspaceAxesView;
using velkora_math::spatial::transform::PluckerTransform;
using velkora_math::spatial::transform::TransposedTransform;

/// Writes S_rowᵀ F (k_row × k_col) at (row_dof.., col_dof..) and, when `mirror`,
/// its transpose at (col_dof.., row_dof..). Both ranges are checked once, before
/// anything is written. Inline: it runs once per link and ancestor, mostly for a
/// single entry.
[[gnu::always_inline]] inline void store_block(const MassMatrixBlock& block, SubspaceAxesView s_row, std::uint64_t row_dof,
                 const ForcePacketColumns& f, std::uint64_t col_dof, bool mirror) {
  block.require_inside(row_dof, s_row.size(), col_dof, f.size());
  if (mirror) block.require_inside(col_dof, f.size(), row_dof, s_row.size());
  for (std::size_t c = 0; c < f.size(); ++c) {
    for (std::size_t r = 0; r < s_row.size(); ++r) {
      const float entry = ordered_dot(s_row[r], f[c]);
      block.entry(row_dof + r, col_dof + c) = entry;
      if (mirror) block.entry(col_dof + c, row_dof + r) = entry;
    }
  }
}

/// The columns of link i's degrees of freedom: the diagonal block S_iᵀ IC_i S_i,
/// then, up the path to the root, F = X_jᵀ F carried into each ancestor's frame and
/// S_jᵀ F stored with its transpose. F stays in packets all the way up.
void fill_link_columns(const LowPhyScene& scene, std::span<const PluckerTransform> x, const MassMatrixBlock& block,
                       std::uint64_t i, const ArticulatedBodyInertia& composite) {
  const LowJoint& joint = joint_of(scene, i);
  const SubspaceAxesView s_i = joint_axes(scene, joint);
  const std::uint64_t d = block.local(joint.dof_vel_start);
  ForcePacketColumns f = composite.mul_axes_in_packets(s_i);
  store_block(block, s_i, d, f, d, false);

  std::uint64_t j = i;
  for (std::uint64_t p = parent_of(scene, j); p != 0; p = parent_of(scene, j)) {
    const TransposedTransform x_t(x[j]);
    for (auto& column : f) column = x_t.force(column);
    j = p;
    const LowJoint& ancestor = joint_of(scene, j);
    store_block(block, joint_axes(scene, ancestor), block.local(ancestor.dof_vel_start), f, d, true);
  }
}

}  // namespace

tarven_utils::mem::object::Guard<std::vector<ArticulatedBodyInertia>> compute_generalized_inertia_matrix(
    const LowPhyScene& scene, const model::link::LinkInertias& inertias, const InertiaMatrixContext& context,
    tarven_utils::mem::object::ObjectPoolsCell& pools) {
  const std::uint64_t n = scene.links.size();
  require_entries("LinkInertias", inertias.inertias.size(), n);
  require_entries("LinkKinematics.parent_transforms", context.parent_transforms.size(), n);

  // IC_i = I_i for every link, the world link included.
  auto composite =
      tarven_utils::mem::object::ObjectPools::take_for_overwrite<std::vector<ArticulatedBodyInertia>>(pools, n);
  for (std::uint64_t i = 0; i < n; ++i) {
    (*composite)[i].assign_rigid_body(inertias.inertias[i]);
  }

  for (const auto& articulation : scene.articulations.articulations) {
    if (articulation.link_count == 0) continue;
    require_entries("the link list", n, articulation.link_start + articulation.link_count);
    const MassMatrixBlock block(context.inertia_matrix, articulation);
    // Children have higher indices than parents: visiting from the last link
    // down, IC_i is complete when i is reached.
    for (std::uint64_t i = articulation.link_start + articulation.link_count; i-- > articulation.link_start;) {
      const std::uint64_t p = parent_of(scene, i);
      if (p != 0) (*composite)[p].add_congruent(context.parent_transforms[i], (*composite)[i]);
      fill_link_columns(scene, context.parent_transforms, block, i, (*composite)[i]);
    }
  }
  return composite;
}

}  // namespace tarvensim_core::pipeline::inertia_force
