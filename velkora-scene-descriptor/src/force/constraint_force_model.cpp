/*
 * Mixes two constraint force models into one. Models of the same kind are interpolated member by
 * member through the blend overloads, down to single floats, while models of different kinds are
 * not mixed: one of them is returned whole.
 */
#include "velkora_scene_descriptor/force/constraint_force_model.hpp"

namespace velkora_scene_descriptor::force {

namespace {

/// s + (o − s)·x, one rounding per operation (the build forbids contraction to an FMA).
float blend(float s, float o, float x) {
  // With s = 2, o = 6 and x = 0.25 the difference is 4, the step 1 and the result 3. x is not
  // clamped, so values outside 0 to 1 extrapolate.
  const float difference = o - s;
  const float step = difference * x;
  return s + step;
}

StiffnessDamping blend(const StiffnessDamping& s, const StiffnessDamping& o, float x) {
  return {blend(s.k, o.k, x), blend(s.d, o.d, x)};
}

Impedance blend(const Impedance& s, const Impedance& o, float x) {
  return {blend(s.d0, o.d0, x), blend(s.dmax, o.dmax, x), blend(s.width, o.width, x),
          blend(s.middle, o.middle, x), blend(s.power, o.power, x)};
}

Hard blend(const Hard& s, const Hard& o, float x) {
  return {blend(s.bounciness, o.bounciness, x), blend(s.erp, o.erp, x)};
}

ForceSpring blend(const ForceSpring& s, const ForceSpring& o, float x) { return {blend(s.value, o.value, x)}; }

AccelerationSpring blend(const AccelerationSpring& s, const AccelerationSpring& o, float x) {
  return {blend(s.value, o.value, x)};
}

ImpedanceModel blend(const ImpedanceModel& s, const ImpedanceModel& o, float x) {
  return {{blend(s.value.spring, o.value.spring, x), blend(s.value.impedance, o.value.impedance, x)}};
}

}  // namespace

ConstraintForceModel ConstraintForceModel::combine(const ConstraintForceModel& other, float x) const {
  // For different kinds the alternative declared earlier in the variant wins, whatever x is and
  // whichever side it is on, so swapping the operands gives the same model.
  if (index() != other.index()) return index() < other.index() ? *this : other;
  return std::visit(
      [&](const auto& mine) -> ConstraintForceModel {
        using Alternative = std::decay_t<decltype(mine)>;
        // The indices are equal here, so std::get finds the matching alternative and cannot throw.
        return blend(mine, std::get<Alternative>(other), x);
      },
      static_cast<const variant&>(*this));
}

}  // namespace velkora_scene_descriptor::force
