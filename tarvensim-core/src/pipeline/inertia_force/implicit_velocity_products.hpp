#pragma once

#include <span>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// A link turning more than this many radians in a step makes its articulation's
/// velocity products implicit. Explicitly they add kinetic energy in proportion to
/// (ω·h)² a step; below a tenth of a radian a model keeps its explicit step.
inline constexpr float kFastTurnPerStep = 0.1f;

/// The velocity products c_v (Coriolis, centrifugal, gyroscopic) of every
/// articulation with a link turning faster than `kFastTurnPerStep`/h, taken linearly
/// implicitly in the bias force c.
///
/// The step advances q̇⁺ = q̇ + h·M⁻¹·(τ − c) with c_v evaluated at the start of the
/// step. A light link whipped to a good part of a radian per step (a finger of a
/// falling robot, links pushed apart by overlapping hulls) then gains speed from
/// step to step without any force. For such an articulation c_v is replaced by
///   c_v′ = M·(M + h·D′)⁻¹·c_v,   D = ∂c_v/∂q̇,
/// so that the step's M⁻¹·c_v′ is the linearly implicit (M + h·D′)⁻¹·c_v, with D′
/// the part of D that turns or damps the motion (`damped_implicit_products`). D is
/// the derivative of the inverse-dynamics passes (`VelocityProductJacobian`); the small system is
/// solved in double precision, as M of a robot with light fingers is far from well
/// conditioned.
///
/// `mass_matrix` is M with armature as `InertiaMatrixBiasForce` stores it, and
/// `mass_matrix_in_double` its double-precision copy or nothing (as stored there too: a long
/// chain's M is taken from it); `links`
/// are the step's link kinematics for `dof_vel`; `bias_force` is c, rewritten only
/// for the articulations that turn fast.
void take_fast_velocity_products_implicitly(const model::scene::LowPhyScene& scene,
                                            const model::link::LinkInertias& inertias,
                                            const data::kinematics::LinkKinematics& links,
                                            std::span<const float> dof_vel, std::span<const float> mass_matrix,
                                            std::span<const double> mass_matrix_in_double, float timestep,
                                            std::span<float> bias_force,
                                            tarven_utils::mem::object::ObjectPoolsCell& pools);

}  // namespace tarvensim_core::pipeline::inertia_force
