#pragma once

#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::model::options {

/// Contact overrides of the scene's simulation options, copied for the contact
/// pipeline and not read by the dynamics stages.
struct ContactOverrideSettings {
  /// Replaces the sliding, torsional and rolling friction of every contact.
  std::optional<Eigen::Vector3f> override_friction;
  /// Replaces the margin of every contact.
  std::optional<float> override_contact_margin;
};

/// Per-model settings of stepping: time step, gravity, the constraint-solver
/// settings and the switches that turn groups of forces and constraints off.
/// Filled once by the model compiler, read by every stage, never written while
/// stepping. The default value is what a scene with default simulation options
/// compiles to.
class Options final : public anyset::Storable<Options, plugin::Module> {
public:
  /// Axis along which cylinders and capsules extend in their shape frame: 0 x, 1 y, 2 z.
  std::uint64_t shape_axis = 2;
  std::uint64_t max_iterations = 100;
  float relaxation_factor = 1.0f;
  float solver_tolerance = 0.001f;
  std::uint8_t solver_type = 0;
  ContactOverrideSettings contact_overrides;
  std::optional<constraint::ConstraintForceModel> override_contact_force;
  /// No constraint plug-in contributes rows, islands or explicit forces.
  bool disable_constraints = false;
  bool disable_frictionloss = false;
  bool disable_limit = false;
  bool disable_damping = false;
  bool disable_contacts = false;
  /// Clamp flag handed to the ranged soft-constraint force.
  bool safty_damping_clamp = true;
  /// Step length in seconds.
  float timestep = 0.01f;
  Eigen::Vector3f gravity = Eigen::Vector3f(-0.0f, -0.0f, -9.81f);
  /// Gravity acts as zero (a world's gravity override included).
  bool disable_gravity = false;
  /// The contact cap: the most contacts one world's detection keeps. A detection that
  /// finds more fails naming it (`ContactCapReached`) rather than growing the world's
  /// contacts, and the solver rows made of them, without bound.
  std::uint64_t max_contacts = kDefaultMaxContacts;

  /// A step at the cap holds about 0.2 GB of contacts and solver rows (bench/README.md).
  static constexpr std::uint64_t kDefaultMaxContacts = 100000;
};

}  // namespace tarvensim_core::model::options

TARVEN_TYPE_NAME(tarvensim_core::model::options::Options, "tarvensim_core::model::options::Options");
