#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// What the composite-rigid-body algorithm reads and writes besides the model.
struct InertiaMatrixContext {
  /// X_i of every link (parent frame → link frame), as forward kinematics left them.
  std::span<const velkora_math::spatial::transform::PluckerTransform> parent_transforms;
  /// The packed articulation blocks, already `mass_matrix_size` long.
  std::span<float> inertia_matrix;
  /// Articulations of at least this many degrees of freedom are passed over (their blocks
  /// left as they are): the caller forms them otherwise (a long chain's, in double precision).
  std::uint64_t skip_from_dofs = std::numeric_limits<std::uint64_t>::max();
};

/// Joint-space inertia M of every articulation by the composite-rigid-body
/// algorithm (Featherstone, RBDA §6.2), without armature.
///
/// Composite inertias IC_i start as each link's own inertia. Links of an
/// articulation are visited from the last to the first, so IC_i already holds
/// i's whole subtree:
///   IC_p += X_iᵀ IC_i X_i                      (p = parent of i, p ≠ world)
///   F     = IC_i S_i;   M[d_i, d_i] = S_iᵀ F
///   walking up j = i → parents while parent(j) ≠ world:
///     F = X_jᵀ F;  j = parent(j);  M[d_j, d_i] = S_jᵀ F  and  M[d_i, d_j] its transpose
/// Only entries of degrees of freedom on one root-to-leaf path are written;
/// entries coupling two branches are left untouched.
///
/// Returns the composite inertias (one per link), in a vector from `pools`.
/// Faults: "The non-root link must have a parent", "Matrix slicing out of bounds."
/// (a block or axis slice outside its storage), "Matrix index out of bounds."
/// (a block-local index outside its block).
tarven_utils::mem::object::Guard<std::vector<velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia>>
compute_generalized_inertia_matrix(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                   const InertiaMatrixContext& context,
                                   tarven_utils::mem::object::ObjectPoolsCell& pools);

}  // namespace tarvensim_core::pipeline::inertia_force
