#pragma once

// World-wide simulation settings.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "tarven_utils/merge.hpp"
#include "velkora_scene_descriptor/coacd.hpp"
#include "velkora_scene_descriptor/force/constraint_force_model.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::physics {

/// The constraint solver backend.
enum class SolverType : std::uint8_t { PGS = 0, PGSIMPR = 1, Newton = 2 };

constexpr auto serde_declaration(std::type_identity<SolverType>) {
  return serde::unit_enum<SolverType>("SolverType", "PGS", "PGSIMPR", "Newton");
}

/// The `Impedance` variant of `ForceOverride`: either part may be left out.
struct ImpedanceOverride {
  std::optional<force::StiffnessDamping> spring;
  std::optional<force::Impedance> impedance;
  bool operator==(const ImpedanceOverride&) const = default;
};

/// A global replacement for the force model of every contact. Mirrors
/// `ConstraintForceModel`, except that `Impedance` carries two optional parts.
struct ForceOverride
    : std::variant<force::Hard, force::ForceSpring, force::AccelerationSpring, ImpedanceOverride> {
  using variant::variant;
  bool operator==(const ForceOverride&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ForceOverride>) {
  using namespace serde;
  using force::Hard;
  return variant_enum<ForceOverride>(
      "ForceOverride",
      struct_variant<Hard>("Hard", field("bounciness", &Hard::bounciness), field("erp", &Hard::erp)),
      newtype_variant("ForceSpring", &force::ForceSpring::value),
      newtype_variant("AccelerationSpring", &force::AccelerationSpring::value),
      struct_variant<ImpedanceOverride>("Impedance", field("spring", &ImpedanceOverride::spring),
                                        field("impedance", &ImpedanceOverride::impedance)));
}

struct SimulateOption {
  /// Time step in seconds.
  float timestep = 0.01f;
  /// Absent: the standard gravity (0, 0, −9.81) when the world is compiled.
  std::optional<std::array<float, 3>> gravity;
  std::uint64_t constraint_solver_iterations = 100;
  float constraint_solver_tolerance = 0.001f;
  /// Selector of the contact solver's friction model.
  std::uint64_t friction_model = 2;
  SolverType solver_type = SolverType::PGS;
  bool disable_constraints = false;
  bool disable_contacts = false;
  bool disable_actuators = false;
  bool disable_frictionloss = false;
  bool disable_equality = false;
  bool disable_limit = false;
  bool disable_damping = false;
  bool disable_gravity = false;
  /// Clamps the damping of position-limit constraints so each spring–damper stays stable.
  bool safty_damping_clamp = true;
  std::optional<ForceOverride> override_contact_force;
  std::optional<std::array<float, 3>> override_friction;
  std::optional<float> override_contact_margin;
  /// SDF narrow phase: optimisation iterations per initial point, and initial points.
  std::uint64_t sdf_iterations = 10;
  std::uint64_t sdf_initpoints = 40;
  coacd::CoACDConfig coacd_strategy;
  /// A scaled mesh needing more convex-hull colliders takes the single-convex path.
  std::uint64_t runtime_max_convex_hulls_per_mesh = 64;
};

constexpr auto serde_declaration(std::type_identity<SimulateOption>) {
  using namespace serde;
  using S = SimulateOption;
  return record<S>(
      "SimulateOption", field("timestep", &S::timestep), field("gravity", &S::gravity),
      field("constraint_solver_iterations", &S::constraint_solver_iterations),
      field("constraint_solver_tolerance", &S::constraint_solver_tolerance),
      field("friction_model", &S::friction_model), field("solver_type", &S::solver_type),
      field("disable_constraints", &S::disable_constraints), field("disable_contacts", &S::disable_contacts),
      field("disable_actuators", &S::disable_actuators), field("disable_frictionloss", &S::disable_frictionloss),
      field("disable_equality", &S::disable_equality), field("disable_limit", &S::disable_limit),
      field("disable_damping", &S::disable_damping), field("disable_gravity", &S::disable_gravity),
      field("safty_damping_clamp", &S::safty_damping_clamp),
      field("override_contact_force", &S::override_contact_force),
      field("override_friction", &S::override_friction),
      field("override_contact_margin", &S::override_contact_margin),
      defaulted("sdf_iterations", &S::sdf_iterations, std::uint64_t{10}),
      defaulted("sdf_initpoints", &S::sdf_initpoints, std::uint64_t{40}),
      defaulted("coacd_strategy", &S::coacd_strategy),
      defaulted("runtime_max_convex_hulls_per_mesh", &S::runtime_max_convex_hulls_per_mesh, std::uint64_t{64}));
}

/// Merges `other` into `self`. Keep-existing keeps every plain field and takes each of the
/// four optional ones (`gravity`, `override_contact_force`, `override_friction`,
/// `override_contact_margin`) only where `self` has none; overwrite takes every plain
/// field and every optional one `other` sets; no-conflict fails at once, `self` unchanged,
/// with "Conflict found during merge_no_conflict for field timestep".
tarven_utils::merge::MergeResult merge(SimulateOption& self, SimulateOption other,
                                       tarven_utils::merge::MergeMode mode);

}  // namespace velkora_scene_descriptor::physics
