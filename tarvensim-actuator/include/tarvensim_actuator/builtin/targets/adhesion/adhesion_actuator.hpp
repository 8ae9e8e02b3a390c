#pragma once

// Adhesion actuators make a link stick to what it touches: the force
// F = gain · u + bias (clamped to the force range) is shared equally among the
// current contacts of the link's colliders and applied at each contact along its
// normal, on both links, with opposite signs: a positive F pushes the first link
// along +N and the second along −N.

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/builder/actuator_target_spec.hpp"
#include "tarvensim_actuator/low/model/build_actuator_force.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_actuator::builtin::targets::adhesion {

/// One collider set per adhesion target, compressed: target j owns
/// items[offsets[j]] … items[offsets[j + 1] − 1].
class AdhesionTargets final : public tarvensim_core::anyset::Storable<AdhesionTargets, tarvensim_core::plugin::Module> {
public:
  std::span<const std::uint64_t> colliders_of(std::uint64_t target) const;

  std::vector<std::uint64_t> offsets{0};
  std::vector<std::uint64_t> items;
};

class AdhesionActuatorSpec final : public builder::ActuatorTargetSpec {
public:
  low::model::TargetKind target_kind() const override;
  /// The link tree: link names and their colliders.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  std::unique_ptr<low::model::BuildActuatorForce> force_builder() const override;
  /// One low actuator per actuator, its target the colliders of the link's geometries;
  /// "invalid link name" for a link the model does not have.
  std::expected<builder::SpecBuild, std::string> build_low_actuators(
      std::span<const std::uint64_t> matched, std::span<const velkora_scene_descriptor::actuator::Actuator> actuators,
      const tarvensim_core::model::Model& model) const override;
  /// A link target of type adhesion.
  bool matches(const velkora_scene_descriptor::actuator::Actuator& actuator) const override;
};

class AdhesionActuatorForceBuilder final : public low::model::ActuatorForceHandler<AdhesionActuatorForceBuilder> {
public:
  /// Nothing: adhesion has no damping.
  void build_implicit_damping_forces(
      const low::model::GroupView& group,
      tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const override;
  /// Per actuator, with n the number of (collider, contact) visits over its collider
  /// set: generalized force[k] += (F / n) · w for every contact and degree of freedom
  /// k on the chains of its two links, w = N · v_k + ω_k · (P × N) for the first link
  /// (axis (ω_k, v_k), point P) and the same with −N at P + d · N for the second.
  void build_explicit_forces(const low::model::GroupView& group,
                             const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const override;
  /// Nothing: the force is explicit.
  void build_effective_mass_group(const low::model::GroupView& group,
                                  tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
};

}  // namespace tarvensim_actuator::builtin::targets::adhesion

TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::adhesion::AdhesionTargets,
                 "tarvensim_actuator::builtin::targets::adhesion::AdhesionTargets");
TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::adhesion::AdhesionActuatorSpec,
                 "tarvensim_actuator::builtin::targets::adhesion::AdhesionActuatorSpec");
TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::adhesion::AdhesionActuatorForceBuilder,
                 "tarvensim_actuator::builtin::targets::adhesion::AdhesionActuatorForceBuilder");
