#include "tarvensim_core/pipeline/inertia_force/generalized_inertia_matrix.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "algorithm/link_tree.hpp"
#include "pipeline/inertia_force/inertia_matrix_walk.hpp"
#include "pipeline/inertia_force/inertia_matrix_wide_columns.hpp"
#include "pipeline/inertia_force/mass_matrix_block.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "velkora_math/spatial/add_congruent_forms.hpp"
#include "velkora_math/packet_lanes.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using algorithm::link_tree::joint_axes;
using algorithm::link_tree::joint_of;
using algorithm::link_tree::parent_of;
using algorithm::link_tree::require_entries;
using model::joint::LowJoint;
using model::scene::LowPhyScene;
using velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using velkora_math::spatial::subspace_axes::SubspaceAxesView;
using ForcePackets = velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Force>;
using velkora_math::spatial::transform::PluckerTransform;
using velkora_math::spatial::transform::TransposedTransform;

/// Sᵀ f, column r's product in lane r: each lane sums its six products in row order from 0,
/// the sum ordered_dot forms. f's entries are broadcast as X_jᵀ f broadcasts them, so that
/// the carry that follows shares the shuffles and f stays in registers.
[[gnu::always_inline]] inline velkora_math::packet_lanes::Raw transpose_mul(const AxisCoordinates& s,
                                                                           const ForcePackets& f) {
  using namespace velkora_math::packet_lanes;
  const Raw n = raw(f.angular), l = raw(f.linear);
  Raw sum = {};
  sum += s.of(0) * broadcast<0>(n);
  sum += s.of(1) * broadcast<1>(n);
  sum += s.of(2) * broadcast<2>(n);
  sum += s.of(3) * broadcast<0>(l);
  sum += s.of(4) * broadcast<1>(l);
  sum += s.of(5) * broadcast<2>(l);
  return sum;
}

/// The rest of link i's walk entry (its parent's already set), for its joint `joint` of
/// `Columns` degrees of freedom (vel_count is one or three), X_iᵀ for the wide walk when `Wide`.
template <bool Wide, std::size_t Columns>
[[gnu::always_inline]] inline void prepare_walk_link(const LowPhyScene& scene, std::span<const PluckerTransform> x,
                                                     const MassMatrixBlock& block, std::uint64_t i,
                                                     const LowJoint& joint, WalkLink& link) {
  link.axes = joint_axes(scene, joint);
  link.dof = block.local(joint.dof_vel_start);
  block.require_inside(link.dof, Columns, link.dof, Columns);
  link.dof_column_offset = link.dof * block.size();
  link.axis_coordinates.assign<Columns>(link.axes);
  // Only a link with a parent carries F through X_iᵀ.
  if (link.parent == 0) return;
  const TransposedTransform x_t(x[i]);
  if constexpr (Wide) {
    for (std::size_t k = 0; k < 3; ++k) {
      const velkora_math::packet_lanes::Raw column = velkora_math::packet_lanes::raw(x_t.rotation_t.col[k]);
      link.rotation_t_twice[2 * k] = column;
      link.rotation_t_twice[2 * k + 1] = column;
    }
    link.x_t.translation_yzx = x_t.translation_yzx;
    link.x_t.translation_zxy = x_t.translation_zxy;
  } else {
    link.x_t = x_t;
  }
}

/// The walk entries of the articulation's links [start, end), for the wide walk when `Wide`.
/// Faults with "The non-root link must have a parent", "Matrix index out of bounds." for a
/// joint's degrees of freedom outside the block or a parent outside the articulation (its
/// degrees of freedom lie in another block), before any entry of the block is written.
template <bool Wide>
[[gnu::always_inline]] inline void prepare_walk(const LowPhyScene& scene, std::span<const PluckerTransform> x,
                                                const MassMatrixBlock& block, std::uint64_t start, std::uint64_t end,
                                                std::span<WalkLink> walk) {
  for (std::uint64_t i = start; i < end; ++i) {
    WalkLink& link = walk[i];
    link.parent = parent_of(scene, i);
    if (link.parent != 0 && link.parent < start) tarven_utils::fault("Matrix index out of bounds.");
    link.parent_link = link.parent != 0 ? &walk[link.parent] : nullptr;
    const LowJoint& joint = joint_of(scene, i);
    if (joint.vel_count() == 1) {
      prepare_walk_link<Wide, 1>(scene, x, block, i, joint, link);
    } else {
      prepare_walk_link<Wide, AxisCoordinates::kMaxColumns>(scene, x, block, i, joint, link);
    }
  }
}

/// Writes S_linkᵀ f (one entry per degree of freedom of `link`) into the target column and,
/// when `mirror`, its transpose into the target row.
[[gnu::always_inline]] inline void store_column(const ColumnTarget& target, const WalkLink& link,
                                                const ForcePackets& f, bool mirror) {
  store_entries(target, link, transpose_mul(link.axis_coordinates, f), mirror);
}

/// The single column of a hinge or slide joint (most links), F = IC_i S_i: stores S_iᵀ F,
/// then, up the path to the root, carries F = X_jᵀ F into each ancestor's frame and stores
/// S_jᵀ F with its transpose. F stays in registers on the way up.
[[gnu::always_inline]] inline void carry_column_up(std::span<const WalkLink> walk, const MassMatrixBlock& block,
                                                   std::uint64_t i, ForcePackets f) {
  const ColumnTarget target(block, walk[i].dof);
  const WalkLink* link = &walk[i];
  store_column(target, *link, f, false);
  for (; link->parent_link != nullptr; link = link->parent_link) {
    f = link->x_t.force(f);
    store_column(target, *link->parent_link, f, true);
  }
}

/// The same for the `count` columns of a joint with several degrees of freedom (at most
/// AxisCoordinates::kMaxColumns), carried in place.
[[gnu::always_inline]] inline void carry_columns_up(std::span<const WalkLink> walk, const MassMatrixBlock& block,
                                                    std::uint64_t i, ForcePackets* f, std::size_t count) {
  const WalkLink* link = &walk[i];
  for (std::size_t c = 0; c < count; ++c) store_column(ColumnTarget(block, link->dof + c), *link, f[c], false);
  for (; link->parent_link != nullptr; link = link->parent_link) {
    for (std::size_t c = 0; c < count; ++c) {
      f[c] = link->x_t.force(f[c]);
      store_column(ColumnTarget(block, walk[i].dof + c), *link->parent_link, f[c], true);
    }
  }
}

/// The columns of link i's degrees of freedom, F = IC_i S_i carried up the tree in packets.
[[gnu::always_inline]] inline void fill_link_columns(std::span<const WalkLink> walk, const MassMatrixBlock& block,
                                                     std::uint64_t i, const ArticulatedBodyInertia& composite) {
  const SubspaceAxesView axes = walk[i].axes;
  if (axes.size() == 1) {
    carry_column_up(walk, block, i, composite.mul_axis(axes[0]));
  } else {
    // Three columns here: a joint has one or three degrees of freedom (LowJoint::vel_count).
    ForcePackets f[AxisCoordinates::kMaxColumns];
    composite.mul_axes_into(axes, f);
    carry_columns_up(walk, block, i, f, axes.size());
  }
}

/// What the walk over one articulation reads and writes.
struct ArticulationWalk {
  const LowPhyScene& scene;
  std::span<const PluckerTransform> parent_transforms;
  MassMatrixBlock block;
  std::span<WalkLink> walk;
  std::span<ArticulatedBodyInertia> composite;
  velkora_math::spatial::spatial_inertia::add_congruent_forms::Form add_congruent;
};

// The columns of the articulation's links [start, end). Children have higher indices than
// parents: visiting from the last link down, IC_i is complete when i is reached. The wide
// form's columns run on 8-float packets (inertia_matrix_wide_columns.hpp), with the same bits.

void fill_articulation_baseline(const ArticulationWalk& w, std::uint64_t start, std::uint64_t end) {
  prepare_walk<false>(w.scene, w.parent_transforms, w.block, start, end, w.walk);
  for (std::uint64_t i = end; i-- > start;) {
    const std::uint64_t p = w.walk[i].parent;
    if (p != 0) w.add_congruent(w.composite[p], w.parent_transforms[i], w.composite[i]);
    fill_link_columns(w.walk, w.block, i, w.composite[i]);
  }
}

[[gnu::target("avx2")]] void fill_articulation_wide(const ArticulationWalk& w, std::uint64_t start,
                                                    std::uint64_t end) {
  prepare_walk<true>(w.scene, w.parent_transforms, w.block, start, end, w.walk);
  for (std::uint64_t i = end; i-- > start;) {
    const std::uint64_t p = w.walk[i].parent;
    if (p != 0) w.add_congruent(w.composite[p], w.parent_transforms[i], w.composite[i]);
    wide_columns::fill_link_columns(w.walk, w.block, i, w.composite[i]);
  }
}

/// composite[i] = inertias[i] for every i, compiled twice: for AVX2 the same packet operations
/// take three operands, which spares the register copies that SSE's two-operand forms need.
[[gnu::always_inline]] inline void assign_rigid_bodies(std::span<ArticulatedBodyInertia> composite,
                                                       std::span<const RigidBodyInertia> inertias) {
  for (std::size_t i = 0; i < inertias.size(); ++i) composite[i].assign_rigid_body(inertias[i]);
}

void assign_rigid_bodies_baseline(std::span<ArticulatedBodyInertia> composite,
                                  std::span<const RigidBodyInertia> inertias) {
  assign_rigid_bodies(composite, inertias);
}

[[gnu::target("avx2")]] void assign_rigid_bodies_wide(std::span<ArticulatedBodyInertia> composite,
                                                      std::span<const RigidBodyInertia> inertias) {
  assign_rigid_bodies(composite, inertias);
}

}  // namespace

void fill_generalized_inertia_matrix(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                     const InertiaMatrixContext& context, std::vector<ArticulatedBodyInertia>& composite,
                                     std::vector<WalkLink>& walk) {
  const std::uint64_t n = scene.links.size();
  require_entries("LinkInertias", inertias.inertias.size(), n);
  require_entries("LinkKinematics.parent_transforms", context.parent_transforms.size(), n);

  // IC_i = I_i for every link, the world link included.
  composite.resize(n);
  (tarven_utils::has_wide_vectors() ? assign_rigid_bodies_wide : assign_rigid_bodies_baseline)(
      composite, std::span(inertias.inertias).first(n));

  walk.resize(n);
  const velkora_math::spatial::spatial_inertia::add_congruent_forms::Form add_congruent =
      velkora_math::spatial::spatial_inertia::add_congruent_forms::chosen();
  const auto fill = tarven_utils::has_wide_vectors() ? fill_articulation_wide : fill_articulation_baseline;
  for (const auto& articulation : scene.articulations.articulations) {
    if (articulation.link_count == 0 || articulation.dof_count >= context.skip_from_dofs) continue;
    require_entries("the link list", n, articulation.link_start + articulation.link_count);
    const std::uint64_t start = articulation.link_start;
    fill({scene, context.parent_transforms, MassMatrixBlock(context.inertia_matrix, articulation), walk, composite,
          add_congruent},
         start, start + articulation.link_count);
  }
}

tarven_utils::mem::object::Guard<std::vector<ArticulatedBodyInertia>> compute_generalized_inertia_matrix(
    const LowPhyScene& scene, const model::link::LinkInertias& inertias, const InertiaMatrixContext& context,
    tarven_utils::mem::object::ObjectPoolsCell& pools) {
  using tarven_utils::mem::object::ObjectPools;
  auto composite = ObjectPools::take<std::vector<ArticulatedBodyInertia>>(pools);
  auto walk = ObjectPools::take<std::vector<WalkLink>>(pools);
  fill_generalized_inertia_matrix(scene, inertias, context, *composite, *walk);
  return composite;
}

}  // namespace tarvensim_core::pipeline::inertia_force
