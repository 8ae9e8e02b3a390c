#pragma once

#include <array>
#include <cstdint>

namespace tarvensim_core::model::constraint {

/// Which force law a constraint follows; the order is also the priority order
/// when two laws are blended (the smaller value wins).
enum class ConstraintForceKind : std::uint32_t {
  Hard = 0,                ///< params: bounciness, erp
  ForceSpring = 1,         ///< params: stiffness k, damping c (a force)
  AccelerationSpring = 2,  ///< params: k, c per unit of effective mass
  Impedance = 3,           ///< params: k, c, then the impedance curve d0, dmax, width, middle, power
};

/// The soft-constraint model of a constraint: a kind tag and seven coefficients
/// (unused trailing coefficients are 0), copied unchanged into joint limits,
/// tendons, equality constraints and the contact override. The default value is
/// a hard constraint with zero bounciness and erp.
struct ConstraintForceModel {
  ConstraintForceKind kind = ConstraintForceKind::Hard;
  std::array<float, 7> params{};

  static constexpr ConstraintForceModel hard(float bounciness, float erp) {
    return {ConstraintForceKind::Hard, {bounciness, erp}};
  }
  static constexpr ConstraintForceModel force_spring(float k, float c) {
    return {ConstraintForceKind::ForceSpring, {k, c}};
  }
  static constexpr ConstraintForceModel acceleration_spring(float k, float c) {
    return {ConstraintForceKind::AccelerationSpring, {k, c}};
  }
  static constexpr ConstraintForceModel impedance(float k, float c, float d0, float dmax, float width,
                                                  float middle, float power) {
    return {ConstraintForceKind::Impedance, {k, c, d0, dmax, width, middle, power}};
  }

  friend constexpr bool operator==(const ConstraintForceModel&, const ConstraintForceModel&) = default;
};

}  // namespace tarvensim_core::model::constraint
