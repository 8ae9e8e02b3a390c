#pragma once

#include <algorithm>

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The velocity reference of a unilateral row: the row drives J·v towards −reference,
/// from its position term p (`uni_position_error`, e.g. erp·depth/h of a hard contact)
/// and its restitution e·u, with e the bounciness and u = J·v_in the row's velocity
/// before the solve (negative while approaching):
///
///   reference = min(p, e·u)   when p < 0 and e·u < 0
///             = p + e·u       otherwise.
///
/// When both ask for an outward speed (a penetrating row that approaches: an impact),
/// the larger one holds, never their sum: a body that reaches a depth d in its last
/// step before contact would otherwise leave with its restitution speed plus
/// erp·d/h, faster than it arrived, and a bounce of bounciness 1 would rise above
/// its drop height. The two cases meet where either term is 0, so the reference is
/// continuous, and with e = 0 it is p bit for bit.
inline float restitution_reference(float position_term, float bounciness, float approach) {
  const float restitution = bounciness * approach;
  if (position_term < 0.0f && restitution < 0.0f) return std::min(position_term, restitution);
  return position_term + restitution;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
