#pragma once

// How an actuator turns its control value into force. Every kind fills in one force law,
//
//   force = gain * activation + bias - stiffness * position - damping * velocity,
//
// where the activation is the control value, possibly filtered by activation dynamics.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "velkora_scene_descriptor/physics/range.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::actuator {

/// Activation dynamics, with time step h, control u, activation a and τ = dynprm[0]:
/// `Integrator` a + h·u; `Filter` a + h·(u − a)/τ; `FilterExact` a + (u − a)·(1 − e^(−h/τ)).
enum class DynType : std::uint8_t { None_ = 0, Integrator = 1, Filter = 2, FilterExact = 3 };

constexpr auto serde_declaration(std::type_identity<DynType>) {
  return serde::unit_enum<DynType>("DynType", "None_", "Integrator", "Filter", "FilterExact");
}

enum class GainType : std::uint8_t { Fixed = 0, Affine = 1 };

constexpr auto serde_declaration(std::type_identity<GainType>) {
  return serde::unit_enum<GainType>("GainType", "Fixed", "Affine");
}

/// `Affine`: bias biasprm[0], stiffness −biasprm[1], damping −biasprm[2].
enum class BiasType : std::uint8_t { None_ = 0, Affine = 1 };

constexpr auto serde_declaration(std::type_identity<BiasType>) {
  return serde::unit_enum<BiasType>("BiasType", "None_", "Affine");
}

/// How a position actuator's `damping_value` is read: an absolute damping coefficient,
/// or a ratio to critical damping.
enum class DampingType : std::uint8_t { Kv = 0, Dampratio = 1 };

constexpr auto serde_declaration(std::type_identity<DampingType>) {
  return serde::unit_enum<DampingType>("DampingType", "Kv", "Dampratio");
}

/// The general actuator: activation dynamics plus gain and bias functions. The three
/// parameter lists have no fixed length; the default gives each ten entries.
struct GeneralParam {
  DynType dyntype = DynType::None_;
  /// Apply the activation one step early.
  bool actearly = false;
  GainType gain = GainType::Fixed;
  BiasType bias = BiasType::None_;
  std::vector<float> dynprm{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<float> gainprm{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<float> biasprm = std::vector<float>(10, 0.0f);
  /// Clamp of the activation state after each update.
  std::optional<physics::Range> actrange;

  bool operator==(const GeneralParam&) const = default;
};

constexpr auto serde_declaration(std::type_identity<GeneralParam>) {
  using namespace serde;
  using P = GeneralParam;
  return record<P>("GeneralParam", field("dyntype", &P::dyntype), field("actearly", &P::actearly),
                   field("gain", &P::gain), field("bias", &P::bias), field("dynprm", &P::dynprm),
                   field("gainprm", &P::gainprm), field("biasprm", &P::biasprm), field("actrange", &P::actrange));
}

/// A position servo: the control value is the target position.
struct PositionParam {
  /// Proportional gain, both gain and stiffness.
  float kp = 0.0f;
  float damping_value = 0.0f;
  DampingType damping_type = DampingType::Kv;
  /// When positive, the activation follows the control through `FilterExact` with this
  /// time constant; otherwise there are no activation dynamics.
  float timeconst = 0.0f;

  bool operator==(const PositionParam&) const = default;
};

constexpr auto serde_declaration(std::type_identity<PositionParam>) {
  using namespace serde;
  using P = PositionParam;
  return record<P>("PositionParam", field("kp", &P::kp), field("damping_value", &P::damping_value),
                   field("damping_type", &P::damping_type), field("timeconst", &P::timeconst));
}

struct General {
  GeneralParam param;
  bool operator==(const General&) const = default;
};
/// The control value is applied directly as force or torque.
struct Motor {
  bool operator==(const Motor&) const = default;
};
struct Position {
  PositionParam param;
  bool operator==(const Position&) const = default;
};
/// A velocity servo: the control value is the target velocity; kv is both gain and damping.
struct Velocity {
  float kv = 0.0f;
  bool operator==(const Velocity&) const = default;
};
/// Adhesion force on the contact surfaces of a link, scaled by the control value.
struct Adhesion {
  float gain = 0.0f;
  bool operator==(const Adhesion&) const = default;
};

/// Default: `Motor`.
struct ActuatorType : std::variant<General, Motor, Position, Velocity, Adhesion> {
  using variant::variant;
  ActuatorType() : variant(Motor{}) {}

  bool operator==(const ActuatorType&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ActuatorType>) {
  using namespace serde;
  return variant_enum<ActuatorType>("ActuatorType", newtype_variant("General", &General::param),
                                    unit_variant<Motor>("Motor"), newtype_variant("Position", &Position::param),
                                    newtype_variant("Velocity", &Velocity::kv),
                                    newtype_variant("Adhesion", &Adhesion::gain));
}

}  // namespace velkora_scene_descriptor::actuator
