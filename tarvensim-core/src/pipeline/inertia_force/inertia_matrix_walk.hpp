#pragma once

// The per-link entries of the composite-rigid-body walk, and the walk over storage the
// caller holds (the inertia stage keeps it in one pooled block).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pipeline/inertia_force/mass_matrix_block.hpp"
#include "tarvensim_core/model/joint/low_joint.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/inertia_force/generalized_inertia_matrix.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// A joint's axis columns S (one or three, see LowJoint) by coordinate: the packet of
/// coordinate m holds coordinate m of every column, column r in lane r and 0 in the lanes past
/// the last column, so that Sᵀ f for all the columns is one packet sum (see `transpose_mul`).
struct AxisCoordinates {
  static constexpr std::size_t kMaxColumns = 3;
  static_assert(model::joint::vel_count(model::joint::LowJointKind::Spherical) == kMaxColumns);

  velkora_math::packet_lanes::Raw coordinate[6];

  /// The `Columns` columns of `axes` (one or three, a joint's vel_count), written in place: a
  /// temporary would be copied packet by packet. A single column (most joints) is six
  /// one-float loads.
  template <std::size_t Columns>
  void assign(velkora_math::spatial::subspace_axes::SubspaceAxesView axes) {
    using velkora_math::packet_lanes::of_three;
    static_assert(Columns == 1 || Columns == kMaxColumns);
    for (std::size_t m = 0; m < 6; ++m) {
      if constexpr (Columns == 1) {
        coordinate[m] = of_three(axes[0][m], 0.0f, 0.0f);
      } else {
        coordinate[m] = of_three(axes[0][m], axes[1][m], axes[2][m]);
      }
    }
  }
};

/// What the walk does with a link's columns once its IC_i is complete (every later link's is
/// in). Single columns walk up in pairs of equal depth, so that both reach the root together.
enum class ColumnStep : std::uint8_t {
  Several,  ///< its three columns, side by side
  Single,   ///< its one column alone (no partner was left)
  Pair,     ///< its one column beside that of its partner, a later link already complete
  Later,    ///< nothing yet: an earlier link of its pair walks it
};

/// What the column walk reads of one link: its parent (also as its entry, null for the world
/// link), its joint's block-local first degree of freedom (also as the offset of its column),
/// its axis columns (also by coordinate), its depth below the articulation's root and what
/// the walk does with its columns, all gathered and checked once per model (see
/// WalkEntries), and (for a link with a parent) X_iᵀ, formed every walk.
struct WalkLink {
  std::uint64_t parent = 0;
  const WalkLink* parent_link = nullptr;
  std::uint64_t depth = 0;
  ColumnStep step = ColumnStep::Single;
  std::uint64_t partner = 0;
  std::uint64_t dof = 0;
  std::uint64_t dof_column_offset = 0;
  velkora_math::spatial::subspace_axes::SubspaceAxesView axes;
  AxisCoordinates axis_coordinates;
  velkora_math::spatial::transform::TransposedTransform x_t{
      velkora_math::spatial::transform::PluckerTransform::identity()};
};

/// The walk's entries of every link, kept from walk to walk: all but X_iᵀ depend on the model
/// and the walk's skip bound alone, so a walk over the model they were gathered for forms X_iᵀ
/// only. A model without an identity (put together by hand) gathers them every walk.
struct WalkEntries {
  std::vector<WalkLink> links;
  /// While pairing: by depth, the link whose column waits for a partner (kNoLink for none).
  std::vector<std::uint64_t> waiting;
  static constexpr std::uint64_t kNoLink = ~std::uint64_t{0};
  /// The identity of the model the entries were gathered for, 0 for none (identities start
  /// at 1), and the skip bound they were gathered under.
  std::uint64_t model_uid = 0;
  std::uint64_t skip_from_dofs = 0;

  /// The pools keep the entries for their next taker: keyed by the model, they are right
  /// for any caller.
  void reset() {}
};

/// Where the entries of one column `col` of a block go: (row, col) at column[row] and,
/// mirrored, (col, row) at row[row · stride].
struct ColumnTarget {
  float* column;
  float* row;
  std::uint64_t stride;

  ColumnTarget(const MassMatrixBlock& block, std::uint64_t col)
      : column(block.column(col)), row(block.row(col)), stride(block.size()) {}
};

/// Writes the entries of `link`'s degrees of freedom, lane r for its column r, into the
/// target column and, when `mirror`, into the target row. Both ranges were checked when the
/// walk's entries were gathered.
[[gnu::always_inline]] inline void store_entries(const ColumnTarget& target, const WalkLink& link,
                                                 const velkora_math::packet_lanes::Raw& entries, bool mirror) {
  if (link.axes.size() == 1) {
    target.column[link.dof] = entries[0];
    if (mirror) target.row[link.dof_column_offset] = entries[0];
    return;
  }
  // Else three: a joint has one or three degrees of freedom (LowJoint::vel_count), and
  // link.axes holds its joint's columns. Unrolled, each entry taken from its lane in a register.
  #pragma GCC unroll 3
  for (std::size_t r = 0; r < AxisCoordinates::kMaxColumns; ++r) {
    const float entry = entries[r];
    target.column[link.dof + r] = entry;
    if (mirror) target.row[link.dof_column_offset + r * target.stride] = entry;
  }
}

/// compute_generalized_inertia_matrix into `composite` (IC_i, resized to the link count) with
/// `walk` as the walk's entries, gathered again unless they are the model `model_uid`'s (0 for
/// a model without an identity); `composite` needs no clearing first.
void fill_generalized_inertia_matrix(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                     const InertiaMatrixContext& context,
                                     std::vector<velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia>& composite,
                                     WalkEntries& walk, std::uint64_t model_uid);

}  // namespace tarvensim_core::pipeline::inertia_force
