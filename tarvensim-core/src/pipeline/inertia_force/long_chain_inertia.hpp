#pragma once

// The joint-space inertia of a long chain in double precision. Along a chain of n similar
// links M's entries span n³ from the root's to the tip's, and the pivots of its factorisation
// keep about 3/n³ of their diagonal: past about a hundred links the rounding of M's entries
// to single precision (2⁻²⁴ of each) outweighs the smallest eigenvalues (for a rope of 400
// links of 10 g, 2 cm apart, 3·10⁻⁷ kg m² against errors of 3·10⁻⁵), the stored M is
// indefinite and its soft modes follow the rounding, which moves from step to step as the
// pose does. Formed in double precision from the step's single-precision kinematics, M is
// the exact inertia of the stored pose, positive definite, and smooth from step to step.

#include <cstdint>
#include <span>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// Whether some articulation has a block of at least `kLongBlockRows` degrees of freedom.
bool has_long_chain(const model::scene::LowPhyScene& scene);

/// M in double precision, in the layout of the packed single-precision `mass_matrix` (both
/// triangles, entries between two branches 0): each articulation of at least
/// `kLongBlockRows` degrees of freedom by the composite-rigid-body algorithm in double
/// precision with its joints' armature, and its block of `mass_matrix` then that rounded
/// (the single-precision walk passes such blocks over); every other block widened from
/// `mass_matrix`. `target` has `mass_matrix`'s length.
void long_chain_inertia(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                        const model::joint::JointArmatures& armatures,
                        std::span<const velkora_math::spatial::transform::PluckerTransform> parent_transforms,
                        std::span<float> mass_matrix, std::span<double> target,
                        tarven_utils::mem::object::ObjectPoolsCell& pools);

}  // namespace tarvensim_core::pipeline::inertia_force
