#include "tarvensim_core/pipeline/inertia_force/generalized_inertia_matrix.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "algorithm/link_tree.hpp"
#include "pipeline/inertia_force/mass_matrix_block.hpp"
#include "tarven_utils/fault.hpp"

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

/// What the column walk reads of one link, gathered and checked once per link and step:
/// its parent, its joint's block-local first degree of freedom and axis columns, and (for
/// a link with a parent) X_iᵀ in packets, formed once here rather than once for every
/// descendant walking through.
struct WalkLink {
  std::uint64_t parent = 0;
  std::uint64_t dof = 0;
  SubspaceAxesView axes;
  TransposedTransform x_t{PluckerTransform::identity()};
};

/// The walk entries of the articulation's links [start, end). Faults with "The non-root
/// link must have a parent", "Matrix index out of bounds." for a joint's degrees of freedom
/// outside the block or a parent outside the articulation (its degrees of freedom lie in
/// another block), before any entry of the block is written.
void prepare_walk(const LowPhyScene& scene, std::span<const PluckerTransform> x, const MassMatrixBlock& block,
                  std::uint64_t start, std::uint64_t end, std::span<WalkLink> walk) {
  for (std::uint64_t i = start; i < end; ++i) {
    WalkLink& link = walk[i];
    link.parent = parent_of(scene, i);
    if (link.parent != 0 && link.parent < start) tarven_utils::fault("Matrix index out of bounds.");
    const LowJoint& joint = joint_of(scene, i);
    link.axes = joint_axes(scene, joint);
    link.dof = block.local(joint.dof_vel_start);
    block.require_inside(link.dof, link.axes.size(), link.dof, link.axes.size());
    // Only a link with a parent carries F through X_iᵀ.
    if (link.parent != 0) link.x_t = TransposedTransform(x[i]);
  }
}

/// Writes S_rowᵀ F (k_row × k_col) at (row_dof.., col_dof..) and, when `mirror`,
/// its transpose at (col_dof.., row_dof..). Both ranges were checked by prepare_walk.
/// Inline: it runs once per link and ancestor, mostly for a single entry.
template <class Columns>
[[gnu::always_inline]] inline void store_block(const MassMatrixBlock& block, SubspaceAxesView s_row,
                                               std::uint64_t row_dof, const Columns& f, std::uint64_t col_dof,
                                               bool mirror) {
  for (std::size_t c = 0; c < f.size(); ++c) {
    for (std::size_t r = 0; r < s_row.size(); ++r) {
      const float entry = ordered_dot(s_row[r], f[c]);
      block.entry(row_dof + r, col_dof + c) = entry;
      if (mirror) block.entry(col_dof + c, row_dof + r) = entry;
    }
  }
}

/// Stores link i's diagonal block S_iᵀ F, then, up the path to the root, carries
/// F = X_jᵀ F into each ancestor's frame and stores S_jᵀ F with its transpose.
template <class Columns>
void carry_columns_up(std::span<const WalkLink> walk, const MassMatrixBlock& block, std::uint64_t i, Columns& f) {
  const WalkLink& link = walk[i];
  store_block(block, link.axes, link.dof, f, link.dof, false);
  for (std::uint64_t j = i; walk[j].parent != 0;) {
    const WalkLink& child = walk[j];
    for (auto& column : f) column = child.x_t.force(column);
    j = child.parent;
    store_block(block, walk[j].axes, walk[j].dof, f, link.dof, true);
  }
}

/// The columns of link i's degrees of freedom, F = IC_i S_i carried up the tree in packets.
/// The single column of a hinge or slide joint (most links) is carried as a one-column
/// array: it stays in registers on the way up instead of going through memory at every
/// ancestor.
void fill_link_columns(std::span<const WalkLink> walk, const MassMatrixBlock& block, std::uint64_t i,
                       const ArticulatedBodyInertia& composite) {
  ForcePacketColumns f = composite.mul_axes_in_packets(walk[i].axes);
  if (f.size() == 1) {
    std::array single{f[0]};
    carry_columns_up(walk, block, i, single);
  } else {
    carry_columns_up(walk, block, i, f);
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

  auto walk = tarven_utils::mem::object::ObjectPools::take_for_overwrite<std::vector<WalkLink>>(pools, n);
  for (const auto& articulation : scene.articulations.articulations) {
    if (articulation.link_count == 0) continue;
    require_entries("the link list", n, articulation.link_start + articulation.link_count);
    const MassMatrixBlock block(context.inertia_matrix, articulation);
    const std::uint64_t start = articulation.link_start;
    const std::uint64_t end = start + articulation.link_count;
    prepare_walk(scene, context.parent_transforms, block, start, end, *walk);
    // Children have higher indices than parents: visiting from the last link
    // down, IC_i is complete when i is reached.
    for (std::uint64_t i = end; i-- > start;) {
      const std::uint64_t p = (*walk)[i].parent;
      if (p != 0) (*composite)[p].add_congruent(context.parent_transforms[i], (*composite)[i]);
      fill_link_columns(*walk, block, i, (*composite)[i]);
    }
  }
  return composite;
}

}  // namespace tarvensim_core::pipeline::inertia_force
