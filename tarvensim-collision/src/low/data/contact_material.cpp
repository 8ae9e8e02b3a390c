/*
 * Works out one contact material from those of two colliders. The higher priority decides alone;
 * at equal priorities the two are mixed, with the force models blended by their mix weights.
 * Overrides from the options come last and replace either result.
 */
#include "tarvensim_collision/low/data/contact_material.hpp"

#include "tarven_utils/float_ops.hpp"

namespace tarvensim_collision::low::data {

using tarvensim_core::model::constraint::ConstraintForceModel;

ConstraintForceModel combine(const ConstraintForceModel& a, const ConstraintForceModel& b, float x) {
  // Parameters of different kinds are not interpolated: the lower kind is taken whole, whichever
  // argument holds it.
  if (a.kind != b.kind) return a.kind < b.kind ? a : b;
  ConstraintForceModel blended = a;
  for (std::size_t i = 0; i < blended.params.size(); ++i) {
    const float difference = b.params[i] - a.params[i];
    const float step = difference * x;
    blended.params[i] = a.params[i] + step;
  }
  return blended;
}

float force_mix_weight(float mix_a, float mix_b) {
  const float sum = mix_a + mix_b;
  // The weight is b's share: mixes 1 and 3 give 0.75, so combine goes three quarters of the way
  // from a to b. Two zero mixes would divide zero by zero and count as equal instead.
  return sum == 0.0f ? 0.5f : mix_b / sum;
}

void write_contact_material(ContactMaterial& material, const tarvensim_core::model::collider::PhysMaterial& a,
                            std::uint32_t priority_a, const tarvensim_core::model::collider::PhysMaterial& b,
                            std::uint32_t priority_b, const tarvensim_core::model::options::Options& options) {
  if (priority_a != priority_b) {
    const auto& chosen = priority_a > priority_b ? a : b;
    material.friction = chosen.friction;
    material.model = chosen.contact_model;
    material.condim = chosen.condim;
  } else {
    for (int i = 0; i < 3; ++i) material.friction[i] = tarven_utils::fmax(a.friction[i], b.friction[i]);
    material.model = combine(a.contact_model, b.contact_model, force_mix_weight(a.force_mix, b.force_mix));
    material.condim = a.condim > b.condim ? a.condim : b.condim;
  }
  if (options.contact_overrides.override_friction) material.friction = *options.contact_overrides.override_friction;
  if (options.override_contact_force) material.model = *options.override_contact_force;
}

}  // namespace tarvensim_collision::low::data
