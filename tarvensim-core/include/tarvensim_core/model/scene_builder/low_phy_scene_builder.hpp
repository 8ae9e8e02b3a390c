#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <Eigen/Core>

#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/joint/low_joint.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::model::scene_builder {

/// How a joint's spring-damper settings a, b are meant.
enum class SpringMode : std::uint8_t {
  /// a is the stiffness, b the absolute viscous damping.
  Absolute = 0,
  /// Per unit of effective mass: a = ω², b = 2ζω of a natural frequency ω and
  /// damping ratio ζ.
  MassRelative = 1,
  /// No spring and no damping.
  None = 2,
};

/// A link and its joint, as `add_link` takes them.
struct LinkDesc {
  /// Parent link's frame to the joint frame at zero joint motion.
  velkora_math::spatial::transform::PluckerTransform joint_frame;
  std::uint64_t parent = 0;
  /// Force model of the joint's position limit.
  constraint::ConstraintForceModel limit_force;
  float spring_a = 0.0f;
  float spring_b = 0.0f;
  float spring_target = 0.0f;
  SpringMode spring_mode = SpringMode::None;
  /// Unit joint axis in the joint frame (hinge and slide).
  Eigen::Vector3f axis = Eigen::Vector3f::UnitZ();
  float armature = 0.0f;
  /// Position limit; a bound that is not finite (±∞, NaN) is no bound.
  float lower = -std::numeric_limits<float>::infinity();
  float upper = std::numeric_limits<float>::infinity();
  float friction_loss = 0.0f;
  float friction_damping = 0.0f;
  float friction_impedance = 0.0f;
  float joint_param = 0.0f;
  joint::LowJointKind kind = joint::LowJointKind::Hinge;
  /// None makes a virtual link (zero inertia, no force in the bias-force pass).
  std::optional<velkora_math::spatial::spatial_inertia::RigidBodyInertia> inertia;
};

/// Builds a `LowPhyScene` and the per-link and per-joint modules that go with it.
///
/// Calling order: `add_link` in depth-first order (every link after its parent,
/// the links of each sub-tree consecutive), `add_material`, `add_mocap` and
/// `add_collider` as bodies are visited (each material before the first collider
/// that refers to it), then `compute_articulations`, then `compute_dof_to_link`;
/// finally move the public results into the model. A fault ends the compilation
/// that uses the builder; the builder is then discarded.
class LowPhySceneBuilder {
public:
  /// Only the world link (no parent, identity joint frame, absent joint) with its
  /// zero inertia; every other sequence empty; the options' shape axis kept.
  explicit LowPhySceneBuilder(const options::Options& options);

  /// Appends a link with its joint and returns the link's index. Faults with
  /// "Invalid parent link index {}" when the parent is not yet added.
  std::uint64_t add_link(const LinkDesc& desc);

  /// Appends a mocap body without colliders and returns its index.
  std::uint64_t add_mocap(const velkora_math::spatial::transform::PluckerTransform& pose);

  /// Appends a physical material and returns its index.
  std::uint64_t add_material(const collider::PhysMaterial& material);

  /// Appends a collider and lists it on its owning link or mocap. Faults, writing
  /// nothing, with "collision mask of the collider is all zero. no need add it for
  /// collision", "material_index {} out of range ({})", or an owner index out of range.
  LowPhySceneBuilder& add_collider(const collider::Collider& collider);

  /// Splits the links into articulations (one per link hanging from the world,
  /// with the links that follow it) and fills `scene.articulations`.
  void compute_articulations();

  /// Fills `scene.dof_to_link`: every degree of freedom of link i's joint maps to i.
  void compute_dof_to_link();

  scene::LowPhyScene scene;
  link::LinkInertias link_inertias;
  joint::JointArmatures joint_armatures;
  constraint::JointFrictionLosses joint_friction_losses;
  collider::PhysMaterials phys_materials;
};

}  // namespace tarvensim_core::model::scene_builder
