#include "tarvensim_core/pipeline/inertia_force/generalized_inertia_matrix.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "algorithm/link_tree.hpp"
#include "pipeline/inertia_force/inertia_matrix_walk.hpp"
#include "pipeline/inertia_force/inertia_matrix_wide_columns.hpp"
#include "pipeline/inertia_force/inertia_matrix_wide_pairs.hpp"
#include "pipeline/inertia_force/mass_matrix_block.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarvensim_core/model/articulation/articulation.hpp"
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
  sum += s.coordinate[0] * broadcast<0>(n);
  sum += s.coordinate[1] * broadcast<1>(n);
  sum += s.coordinate[2] * broadcast<2>(n);
  sum += s.coordinate[3] * broadcast<0>(l);
  sum += s.coordinate[4] * broadcast<1>(l);
  sum += s.coordinate[5] * broadcast<2>(l);
  return sum;
}

/// The rest of link i's walk entry (its parent's already set), for its joint `joint` of
/// `Columns` degrees of freedom (vel_count is one or three).
template <std::size_t Columns>
void gather_walk_link(const LowPhyScene& scene, const MassMatrixBlock& block, const LowJoint& joint, WalkLink& link) {
  link.axes = joint_axes(scene, joint);
  link.dof = block.local(joint.dof_vel_start);
  block.require_inside(link.dof, Columns, link.dof, Columns);
  link.dof_column_offset = link.dof * block.size();
  link.axis_coordinates.assign<Columns>(link.axes);
}

/// The walk entries of the articulation's links [start, end) but X_iᵀ. Faults with "The
/// non-root link must have a parent", "Matrix index out of bounds." for a joint's degrees of
/// freedom outside the block or a parent outside the articulation (its degrees of freedom lie
/// in another block).
void gather_articulation_walk(const LowPhyScene& scene, const MassMatrixBlock& block, std::uint64_t start,
                              std::uint64_t end, std::span<WalkLink> walk) {
  for (std::uint64_t i = start; i < end; ++i) {
    WalkLink& link = walk[i];
    link.parent = parent_of(scene, i);
    if (link.parent != 0 && link.parent < start) tarven_utils::fault("Matrix index out of bounds.");
    link.parent_link = link.parent != 0 ? &walk[link.parent] : nullptr;
    link.depth = link.parent_link != nullptr ? link.parent_link->depth + 1 : 0;
    const LowJoint& joint = joint_of(scene, i);
    if (joint.vel_count() == 1) {
      gather_walk_link<1>(scene, block, joint, link);
    } else {
      gather_walk_link<AxisCoordinates::kMaxColumns>(scene, block, joint, link);
    }
  }
}

/// The column steps of the articulation's links [start, end) (their depths set). Visiting from
/// the last link down, a single column takes as its partner the one of its depth left waiting,
/// else waits; those left waiting pair from the deepest up, so that a pair's tail is short and
/// an odd one, the shallowest, walks alone (the earlier link of a pair walks both, once both
/// are complete). The columns write disjoint entries of H, so their order keeps every bit.
void pair_columns(std::uint64_t start, std::uint64_t end, std::span<WalkLink> walk,
                  std::vector<std::uint64_t>& waiting) {
  constexpr std::uint64_t kNoLink = WalkEntries::kNoLink;
  waiting.assign(end - start, kNoLink);
  for (std::uint64_t i = end; i-- > start;) {
    WalkLink& link = walk[i];
    if (link.axes.size() != 1) {
      link.step = ColumnStep::Several;
      continue;
    }
    std::uint64_t& waiter = waiting[link.depth];
    if (waiter == kNoLink) {
      link.step = ColumnStep::Later;
      waiter = i;
    } else {
      link.step = ColumnStep::Pair;
      link.partner = waiter;
      waiter = kNoLink;
    }
  }
  std::uint64_t left = kNoLink;
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
    const std::uint64_t j = *it;
    if (j == kNoLink) continue;
    if (left == kNoLink) {
      left = j;
      continue;
    }
    WalkLink& first = walk[std::min(left, j)];
    first.step = ColumnStep::Pair;
    first.partner = std::max(left, j);
    left = kNoLink;
  }
  if (left != kNoLink) walk[left].step = ColumnStep::Single;
}

/// Whether articulation `articulation` is walked: it has links and is below the skip bound.
bool walked(const model::articulation::Articulation& articulation, const InertiaMatrixContext& context) {
  return articulation.link_count != 0 && articulation.dof_count < context.skip_from_dofs;
}

/// The walk entries of every walked articulation but X_iᵀ, keyed by `model_uid` once all are
/// gathered (a fault leaves them keyed by none), before any entry of a block is written.
/// Cold: it runs once a model, off the step's code.
[[gnu::cold]] void gather_walk(const LowPhyScene& scene, const InertiaMatrixContext& context, WalkEntries& walk,
                               std::uint64_t model_uid) {
  walk.model_uid = 0;
  walk.links.resize(scene.links.size());
  for (const auto& articulation : scene.articulations.articulations) {
    if (!walked(articulation, context)) continue;
    require_entries("the link list", scene.links.size(), articulation.link_start + articulation.link_count);
    const std::uint64_t start = articulation.link_start, end = start + articulation.link_count;
    gather_articulation_walk(scene, MassMatrixBlock(context.inertia_matrix, articulation), start, end, walk.links);
    pair_columns(start, end, walk.links, walk.waiting);
  }
  walk.model_uid = model_uid;
  walk.skip_from_dofs = context.skip_from_dofs;
}

/// X_iᵀ of the links [start, end) that have a parent (only they carry F through it).
[[gnu::always_inline]] inline void transpose_parent_transforms(std::span<const PluckerTransform> x,
                                                               std::uint64_t start, std::uint64_t end,
                                                               std::span<WalkLink> walk) {
  for (std::uint64_t i = start; i < end; ++i) {
    if (walk[i].parent != 0) walk[i].x_t = TransposedTransform(x[i]);
  }
}

/// Writes S_linkᵀ f (one entry per degree of freedom of `link`) into the target column and,
/// when `mirror`, its transpose into the target row.
[[gnu::always_inline]] inline void store_column(const ColumnTarget& target, const WalkLink& link,
                                                const ForcePackets& f, bool mirror) {
  store_entries(target, link, transpose_mul(link.axis_coordinates, f), mirror);
}

/// Up the path from `link` to the root: F = X_jᵀ F carried into each ancestor's frame and
/// S_jᵀ F stored with its transpose, for the single column of a hinge or slide joint (most
/// links). F stays in registers on the way up. Each step waits for the one before: F's force
/// part for its own products, F's moment part for those and r × f′.
[[gnu::always_inline]] inline void carry_column_up(const WalkLink* link, const ColumnTarget& target, ForcePackets f) {
  for (; link->parent_link != nullptr; link = link->parent_link) {
    f = link->x_t.force(f);
    store_column(target, *link->parent_link, f, true);
  }
}

/// carry_column_up for two links' columns side by side while both have an ancestor left (two
/// independent chains of dependent products fill each other's waits), the longer path then
/// finished alone. Each walk writes its own entries.
[[gnu::always_inline]] inline void carry_two_columns_up(const WalkLink* link_a, const ColumnTarget& target_a,
                                                        ForcePackets f_a, const WalkLink* link_b,
                                                        const ColumnTarget& target_b, ForcePackets f_b) {
  for (; link_a->parent_link != nullptr && link_b->parent_link != nullptr;
       link_a = link_a->parent_link, link_b = link_b->parent_link) {
    f_a = link_a->x_t.force(f_a);
    f_b = link_b->x_t.force(f_b);
    store_column(target_a, *link_a->parent_link, f_a, true);
    store_column(target_b, *link_b->parent_link, f_b, true);
  }
  carry_column_up(link_a, target_a, f_a);
  carry_column_up(link_b, target_b, f_b);
}

/// The three columns F of link i's joint (one with several degrees of freedom has three),
/// stored and carried up in place side by side.
[[gnu::always_inline]] inline void carry_columns_up(std::span<const WalkLink> walk, const MassMatrixBlock& block,
                                                    std::uint64_t i, ForcePackets* f) {
  constexpr std::size_t kCount = AxisCoordinates::kMaxColumns;
  const WalkLink* link = &walk[i];
  for (std::size_t c = 0; c < kCount; ++c) store_column(ColumnTarget(block, link->dof + c), *link, f[c], false);
  for (; link->parent_link != nullptr; link = link->parent_link) {
    for (std::size_t c = 0; c < kCount; ++c) {
      f[c] = link->x_t.force(f[c]);
      store_column(ColumnTarget(block, walk[i].dof + c), *link->parent_link, f[c], true);
    }
  }
}

/// Link i's single column F = IC_i S_i stored and carried up.
[[gnu::always_inline]] inline void walk_column(std::span<const WalkLink> walk, const MassMatrixBlock& block,
                                               std::uint64_t i, const ForcePackets& f) {
  const ColumnTarget target(block, walk[i].dof);
  store_column(target, walk[i], f, false);
  carry_column_up(&walk[i], target, f);
}

/// The single columns F of links a and b stored and carried up side by side.
[[gnu::always_inline]] inline void walk_two_columns(std::span<const WalkLink> walk, const MassMatrixBlock& block,
                                                    std::uint64_t a, const ForcePackets& f_a, std::uint64_t b,
                                                    const ForcePackets& f_b) {
  const ColumnTarget target_a(block, walk[a].dof);
  const ColumnTarget target_b(block, walk[b].dof);
  store_column(target_a, walk[a], f_a, false);
  store_column(target_b, walk[b], f_b, false);
  carry_two_columns_up(&walk[a], target_a, f_a, &walk[b], target_b, f_b);
}

/// walk_two_columns for the links' 8-float columns (n | f), carried up side by side on 8-float
/// packets (inertia_matrix_wide_pairs.hpp) while both have an ancestor left, the longer path
/// then finished alone.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void walk_two_columns_wide(std::span<const WalkLink> walk,
                                                                             const MassMatrixBlock& block,
                                                                             std::uint64_t a, __m256 f_a,
                                                                             std::uint64_t b, __m256 f_b) {
  const ColumnTarget target_a(block, walk[a].dof);
  const ColumnTarget target_b(block, walk[b].dof);
  store_column(target_a, walk[a], wide_columns::halves(f_a), false);
  store_column(target_b, walk[b], wide_columns::halves(f_b), false);
  const WalkLink* link_a = &walk[a];
  const WalkLink* link_b = &walk[b];
  wide_pairs::ForcePair f = wide_pairs::ForcePair::of(f_a, f_b);
  for (; link_a->parent_link != nullptr && link_b->parent_link != nullptr;
       link_a = link_a->parent_link, link_b = link_b->parent_link) {
    f = wide_pairs::force(link_a->x_t, link_b->x_t, f);
    const __m256 entries =
        wide_pairs::transpose_mul(link_a->parent_link->axis_coordinates, link_b->parent_link->axis_coordinates, f);
    store_entries(target_a, *link_a->parent_link, _mm256_castps256_ps128(entries), true);
    store_entries(target_b, *link_b->parent_link, _mm256_extractf128_ps(entries, 1), true);
  }
  carry_column_up(link_a, target_a, f.low());
  carry_column_up(link_b, target_b, f.high());
}

/// What the walk over one articulation reads and writes.
struct ArticulationWalk {
  std::span<const PluckerTransform> parent_transforms;
  MassMatrixBlock block;
  std::span<WalkLink> walk;
  std::span<ArticulatedBodyInertia> composite;
  velkora_math::spatial::spatial_inertia::add_congruent_forms::Form add_congruent;
};

/// IC_i added into its parent's IC (IC_{i−1} is then complete: every later link's is in).
[[gnu::always_inline]] inline void add_to_parent(const ArticulationWalk& w, std::uint64_t i) {
  const std::uint64_t p = w.walk[i].parent;
  if (p != 0) w.add_congruent(w.composite[p], w.parent_transforms[i], w.composite[i]);
}

// The columns of the articulation's links [start, end). Children have higher indices than
// parents: visiting from the last link down, IC_i is complete when i is reached, and stays
// so. A link of one degree of freedom (a joint has one or three, LowJoint::vel_count) walks
// beside a partner of its depth (see pair_columns). The wide form forms IC S on 8-float
// packets (inertia_matrix_wide_columns.hpp), with the same bits.

/// The walk both forms share: `pair(i, j)` walks the columns of links i and j, `single(i,
/// axes)` link i's one column, `several(i, axes)` its three. The wide form's are AVX2
/// functions, so they are not forced inline here (only into another AVX2 function could they
/// be): each is called once, and inlined with this walk into its caller.
template <class Pair, class Single, class Several>
[[gnu::always_inline]] inline void fill_articulation(const ArticulationWalk& w, std::uint64_t start, std::uint64_t end,
                                                     Pair&& pair, Single&& single, Several&& several) {
  transpose_parent_transforms(w.parent_transforms, start, end, w.walk);
  for (std::uint64_t i = end; i-- > start;) {
    add_to_parent(w, i);
    const WalkLink& link = w.walk[i];
    switch (link.step) {
      case ColumnStep::Pair:
        pair(i, link.partner);
        break;
      case ColumnStep::Single:
        single(i, link.axes);
        break;
      case ColumnStep::Several:
        several(i, link.axes);
        break;
      case ColumnStep::Later:
        break;
    }
  }
}

void fill_articulation_baseline(const ArticulationWalk& w, std::uint64_t start, std::uint64_t end) {
  fill_articulation(
      w, start, end,
      [&](std::uint64_t i, std::uint64_t j) __attribute__((always_inline)) {
        walk_two_columns(w.walk, w.block, i, w.composite[i].mul_axis(w.walk[i].axes[0]), j,
                         w.composite[j].mul_axis(w.walk[j].axes[0]));
      },
      [&](std::uint64_t i, const SubspaceAxesView& axes) __attribute__((always_inline)) {
        walk_column(w.walk, w.block, i, w.composite[i].mul_axis(axes[0]));
      },
      [&](std::uint64_t i, const SubspaceAxesView& axes) __attribute__((always_inline)) {
        ForcePackets f[AxisCoordinates::kMaxColumns];
        w.composite[i].mul_axes_into(axes, f);
        carry_columns_up(w.walk, w.block, i, f);
      });
}

TARVEN_TARGET_AVX2 void fill_articulation_wide(const ArticulationWalk& w, std::uint64_t start,
                                               std::uint64_t end) {
  using wide_columns::BlockPairs;
  using wide_columns::halves;
  fill_articulation(
      w, start, end,
      [&](std::uint64_t i, std::uint64_t j) TARVEN_TARGET_AVX2 {
        walk_two_columns_wide(w.walk, w.block, i, BlockPairs::of(w.composite[i]).times(w.walk[i].axes[0]), j,
                              BlockPairs::of(w.composite[j]).times(w.walk[j].axes[0]));
      },
      [&](std::uint64_t i, const SubspaceAxesView& axes) TARVEN_TARGET_AVX2 {
        walk_column(w.walk, w.block, i, halves(BlockPairs::of(w.composite[i]).times(axes[0])));
      },
      [&](std::uint64_t i, const SubspaceAxesView& axes) TARVEN_TARGET_AVX2 {
        const BlockPairs blocks = BlockPairs::of(w.composite[i]);
        ForcePackets f[AxisCoordinates::kMaxColumns];
        for (std::size_t c = 0; c < AxisCoordinates::kMaxColumns; ++c) f[c] = halves(blocks.times(axes[c]));
        carry_columns_up(w.walk, w.block, i, f);
      });
}

/// composite[i] = inertias[i] for every i, compiled twice: for the baseline and for AVX2,
/// whose three-operand forms need fewer instructions for the same operations.
[[gnu::always_inline]] inline void assign_rigid_bodies(std::span<ArticulatedBodyInertia> composite,
                                                       std::span<const RigidBodyInertia> inertias) {
  for (std::size_t i = 0; i < inertias.size(); ++i) composite[i].assign_rigid_body(inertias[i]);
}

void assign_rigid_bodies_baseline(std::span<ArticulatedBodyInertia> composite,
                                  std::span<const RigidBodyInertia> inertias) {
  assign_rigid_bodies(composite, inertias);
}

TARVEN_TARGET_AVX2 void assign_rigid_bodies_wide(std::span<ArticulatedBodyInertia> composite,
                                                 std::span<const RigidBodyInertia> inertias) {
  assign_rigid_bodies(composite, inertias);
}

}  // namespace

void fill_generalized_inertia_matrix(const LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                     const InertiaMatrixContext& context, std::vector<ArticulatedBodyInertia>& composite,
                                     WalkEntries& walk, std::uint64_t model_uid) {
  const std::uint64_t n = scene.links.size();
  require_entries("LinkInertias", inertias.inertias.size(), n);
  require_entries("LinkKinematics.parent_transforms", context.parent_transforms.size(), n);

  // IC_i = I_i for every link, the world link included.
  composite.resize(n);
  (tarven_utils::has_wide_vectors() ? assign_rigid_bodies_wide : assign_rigid_bodies_baseline)(
      composite, std::span(inertias.inertias).first(n));

  if (model_uid == 0 || walk.model_uid != model_uid || walk.skip_from_dofs != context.skip_from_dofs) {
    gather_walk(scene, context, walk, model_uid);
  }
  const velkora_math::spatial::spatial_inertia::add_congruent_forms::Form add_congruent =
      velkora_math::spatial::spatial_inertia::add_congruent_forms::chosen();
  const auto fill = tarven_utils::has_wide_vectors() ? fill_articulation_wide : fill_articulation_baseline;
  for (const auto& articulation : scene.articulations.articulations) {
    if (!walked(articulation, context)) continue;
    const std::uint64_t start = articulation.link_start;
    fill({context.parent_transforms, MassMatrixBlock(context.inertia_matrix, articulation), walk.links, composite,
          add_congruent},
         start, start + articulation.link_count);
  }
}

tarven_utils::mem::object::Guard<std::vector<ArticulatedBodyInertia>> compute_generalized_inertia_matrix(
    const LowPhyScene& scene, const model::link::LinkInertias& inertias, const InertiaMatrixContext& context,
    tarven_utils::mem::object::ObjectPoolsCell& pools) {
  using tarven_utils::mem::object::ObjectPools;
  auto composite = ObjectPools::take<std::vector<ArticulatedBodyInertia>>(pools);
  auto walk = ObjectPools::take<WalkEntries>(pools);
  fill_generalized_inertia_matrix(scene, inertias, context, *composite, *walk, 0);
  return composite;
}

}  // namespace tarvensim_core::pipeline::inertia_force
