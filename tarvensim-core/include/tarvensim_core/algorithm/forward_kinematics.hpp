#pragma once

// Forward kinematics of the link tree: joint coordinates to link frames, link
// velocities and world-frame degree-of-freedom axes.
//
// Per link i ≥ 1 with joint j, parent p and joint frame X_T,i:
//   X_J, v_J  from the joint's coordinates:
//     Hinge        E_J = R(q, a)ᵀ (Rodrigues)   r_J = 0     v_J = (q̇ a; 0)
//     Slide        E_J = 1                      r_J = q a   v_J = (0; q̇ a)
//     Spherical    E_J = R(quaternion)ᵀ         r_J = 0     v_J = (ω; 0)
//     Translation  E_J = 1                      r_J = q     v_J = (0; q̇)
//   X_i   = X_J · X_T,i                      parent frame → link frame
//   X_0,i = X_i (p = 0), else X_i · X_0,p    world → link frame
//   v_i   = X_i v_p + v_J                    (v_0 = 0)
// Links are visited in index order, so a parent is always done before its children.

#include <cstdint>
#include <span>
#include <vector>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::algorithm::forward_kinematics {

/// Fills entry i ≥ 1 of `link_kinematics` (X_i, v_i, v_J,i) and of
/// `global_transforms` (X_0,i) from the positions and velocities of `dof`.
/// Entry 0 of both and the mocap entries of `global_transforms` are left as they
/// are. A scene with at most one link does nothing.
///
/// Faults: "The non-root link must have a parent" for a non-world link without
/// one; a position or velocity vector shorter than the scene's coordinates, or
/// records with fewer entries than links, before anything is written.
void forward_kinematics(const model::scene::LowPhyScene& scene, data::kinematics::LinkKinematics& link_kinematics,
                        data::kinematics::GlobalTransforms& global_transforms,
                        const data::kinematics::DofKinematics& dof);

/// Rewrites v_i and v_J,i of every link i ≥ 1 of `link_kinematics` for the DOF
/// velocities `dof_vel`, keeping its transforms X_i: the velocities a motion
/// other than the world's own would give the same pose. Faults like
/// `forward_kinematics` on short inputs.
void propagate_link_velocities(const model::scene::LowPhyScene& scene,
                               data::kinematics::LinkKinematics& link_kinematics, std::span<const float> dof_vel);

/// `propagate_link_velocities` for the links of one articulation only (their velocities
/// depend on no other link's, the world's being zero); the other links keep theirs.
/// Faults like it, and with "Matrix slicing out of bounds." when the articulation's
/// links lie outside the scene's.
void propagate_articulation_velocities(const model::scene::LowPhyScene& scene,
                                       data::kinematics::LinkKinematics& link_kinematics,
                                       std::span<const float> dof_vel,
                                       const model::articulation::Articulation& articulation);

/// Resizes `out` to 6 floats per degree of freedom and writes degree of freedom
/// d's axis (ω; v) of link i, with (E, r) = `transforms` entry i, as
///   (Eᵀ ω;  Eᵀ (v + (E r) × ω))
/// (for a rotation the linear part is Eᵀ v + r × Eᵀ ω: the axis referred to the
/// world origin). Faults when `transforms` has fewer entries than links, and with
/// an assertion of equal counts when the links' joints do not cover every axis.
void compute_world_dof_axes(const model::scene::LowPhyScene& scene,
                            const data::kinematics::GlobalTransforms& transforms,
                            pipeline::forward::DofWorldAxes& out);

/// The world-to-link transform X_0,i of every link (identity for the world link)
/// for the positions `dof_pos`, in a vector taken from `pools`; dropping the guard
/// returns it. Velocities play no part. A spherical quaternion is used as given.
/// Faults when `dof_pos` holds fewer than the scene's position coordinates, and
/// with "The non-root link must have a parent".
tarven_utils::mem::object::Guard<std::vector<velkora_math::spatial::transform::PluckerTransform>>
get_link_transforms_from_dofpos(const model::scene::LowPhyScene& scene, std::span<const float> dof_pos,
                                tarven_utils::mem::object::ObjectPoolsCell& pools);

}  // namespace tarvensim_core::algorithm::forward_kinematics
