#pragma once

// The per-link entries of the composite-rigid-body walk, and the walk over storage the
// caller holds (the inertia stage keeps it in one pooled block).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tarvensim_core/model/joint/low_joint.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/inertia_force/generalized_inertia_matrix.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// A joint's axis columns S (one or three, see LowJoint) by coordinate: packet m holds
/// coordinate m of every column, column r in lane r and 0 in the lanes past the last column,
/// so that Sᵀ f for all the columns is one packet sum (see `transpose_mul`).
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

/// What the column walk reads of one link, gathered and checked once per link and step:
/// its parent (also as its entry, null for the world link), its joint's block-local first
/// degree of freedom (also as the offset of its column), its axis columns (also by
/// coordinate), and (for a link with a parent) X_iᵀ.
struct WalkLink {
  std::uint64_t parent = 0;
  const WalkLink* parent_link = nullptr;
  std::uint64_t dof = 0;
  std::uint64_t dof_column_offset = 0;
  velkora_math::spatial::subspace_axes::SubspaceAxesView axes;
  AxisCoordinates axis_coordinates;
  velkora_math::spatial::transform::TransposedTransform x_t{
      velkora_math::spatial::transform::PluckerTransform::identity()};
};

/// compute_generalized_inertia_matrix into `composite` (IC_i, resized to the link count) with
/// `walk` as the walk's entries (resized likewise); neither needs to be cleared first.
void fill_generalized_inertia_matrix(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                     const InertiaMatrixContext& context,
                                     std::vector<velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia>& composite,
                                     std::vector<WalkLink>& walk);

}  // namespace tarvensim_core::pipeline::inertia_force
