#pragma once

// What one low actuator is (its target and control slot) and how it makes force
// (its parameter record), the two lists of a target kind's actuator group, and the
// identity of a target kind.
//
// Every target evaluates one force law along its actuator direction:
//
//   f = gain · u + bias − stiffness · l − damping · v
//
// u the control (or activation), l the actuator length, v its velocity.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "velkora_scene_descriptor/physics/range.hpp"

namespace tarvensim_actuator::low::model {

/// An optional [lower, upper] range; absent means no clamp.
using OptionalRange = std::optional<velkora_scene_descriptor::physics::Range>;

/// Activation dynamics codes, in the order of the descriptor's `DynType`.
inline constexpr std::uint8_t kDynNone = 0;
inline constexpr std::uint8_t kDynIntegrator = 1;
inline constexpr std::uint8_t kDynFilter = 2;
inline constexpr std::uint8_t kDynFilterExact = 3;

/// Dampings at or below this are no damping at all (no damper, no constraint row).
inline constexpr float kDampingThreshold = 1e-6f;

/// A target kind: the type identity of its target spec.
using TargetKind = tarvensim_core::anyset::TypeId;

template <class Spec>
TargetKind target_kind_of() {
  return tarvensim_core::anyset::type_id<Spec>();
}

struct LowActuator {
  /// Joint-space inertia storage index of the diagonal entry of the target's first
  /// degree of freedom; only dampratio joint actuators have one.
  std::optional<std::uint64_t> mass_inertia_index;
  /// `damping` of the parameter record is a ratio to critical damping.
  bool dampratio = false;
  /// Set by the builder; a null identity until then.
  TargetKind kind{0, nullptr};
  /// Joint, tendon or adhesion-target index within the kind.
  std::uint64_t target_index = 0;
  /// Position of the owning actuator among the kept actuators: its control and
  /// activation slot.
  std::uint64_t ctrl_index = 0;
};

struct LowActuatorParams {
  /// The control is clamped to it before use.
  OptionalRange ctrlrange;
  /// Clamps the explicit force, or bounds the constraint impulse over a step.
  OptionalRange forcerange;
  /// The activation is clamped to it after each update.
  OptionalRange actrange;
  float gain = 0.0f;
  /// The force carries −stiffness · length.
  float stiffness = 0.0f;
  /// Damping coefficient, or the damping ratio when the low actuator's `dampratio` is set.
  float damping = 0.0f;
  float bias = 0.0f;
  /// Actuator direction in the target's degrees of freedom.
  std::array<float, 3> gear{0.0f, 0.0f, 0.0f};
  /// dynprm[0] is the time constant of the filters.
  std::array<float, 10> dynprm{};
  /// Update the activation before the step's forces are built.
  bool actearly = false;
  std::uint8_t dyntype = kDynNone;
};

/// The low actuators of one target kind, split by how they act.
struct ActuatorGroup {
  /// Applied as explicit force plus implicit damping by the kind's handler.
  std::vector<std::uint64_t> force_list;
  /// Solved as constraint rows by the kind's constraint plug-in.
  std::vector<std::uint64_t> constraint_list;
};

/// A group as handlers receive it: the force list indexing the model's low actuators.
struct GroupView {
  std::span<const std::uint64_t> force_list;
  std::span<const LowActuator> low_actuators;
};

}  // namespace tarvensim_actuator::low::model
