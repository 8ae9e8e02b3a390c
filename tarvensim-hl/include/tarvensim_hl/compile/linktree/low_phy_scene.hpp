#pragma once

// The engine's low-level multibody scene built from the named model.

#include <expected>
#include <span>

#include <Eigen/Core>

#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/model/scene_builder/low_phy_scene_builder.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/pose.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"

namespace tarvensim_hl::compile::linktree {

struct LowSceneBuild {
  tarvensim_core::model::scene::LowPhyScene scene;
  tarvensim_core::model::link::LinkInertias link_inertias;
  tarvensim_core::model::joint::JointArmatures joint_armatures;
  tarvensim_core::model::constraint::JointFrictionLosses joint_friction_losses;
  tarvensim_core::model::collider::PhysMaterials phys_materials;
};

/// The low-level joint of a descriptor joint (everything but the frame, parent and
/// inertia): Revolute → hinge, Slide → slide, Ball → spherical; axis normalised
/// ((0, 0, 1) for a ball); range (lower + margin, upper − margin), for a ball
/// (0, upper − margin); spring StiffnessDamping (k, d) → absolute (k, d),
/// FrequencyDampingRatio (w, z) → mass-relative (w², 2wz), none → no spring;
/// reference position `ref_` (0 for a ball).
tarvensim_core::model::scene_builder::LinkDesc compile_to_low_joint(
    const velkora_scene_descriptor::multibody::joint::Joint& joint);

/// Rest transform of a joint's low-level link in its parent low-level link:
///   translate(−anchor) ∘ pose ∘ translate(joint pos) ∘ C,
/// C the rotation by −ref_ about the axis (hinge), the translation by −ref_ along it
/// (slide) or the identity (ball), so that at position ref_ the link stands at `pose`.
/// Returned in the engine's convention (E = Rᵀ, r = t).
velkora_math::spatial::transform::PluckerTransform compute_low_link_transform(
    const velkora_scene_descriptor::multibody::joint::Joint& joint, const model::Pose& pose,
    const Eigen::Vector3f& anchor);

/// Merges the fixed links, checks that every moving link has positive mass
/// (`NonPositiveMass`), then emits the static geometries (on the world link), and
/// body by body: a mocap entry for a mocap body, the two floating-base links
/// (three-DOF translation, then a ball carrying the root's mass), and one low-level
/// link per joint, the last carrying the link's mass and geometries; every geometry
/// gets a material and its colliders. Writes the low link maps, the geometry low
/// maps and the joints' low-level indices into `apparent`. Reads `Options` and the
/// model's `AssetSet<HField>` from the context.
std::expected<LowSceneBuild, vsd2model::CompileError> build_low_phy_scene(
    model::apparent::ApparentModel& apparent, std::span<const model::Pose> link_world_poses,
    const model::link::ApparentLinkInertias& link_inertias, vsd2model::BuildContext& context);

}  // namespace tarvensim_hl::compile::linktree
