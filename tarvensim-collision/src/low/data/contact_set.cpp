#include "tarvensim_collision/low/data/contact_set.hpp"

namespace tarvensim_collision::low::data {

void ContactData::clear_detection() {
  set.contacts.clear();
  set.active_contacts.clear();
  set.contact_to_active.clear();
  set.touching_pairs.clear();
  num_friction_axes = 0;
  num_torsional_axes = 0;
  num_rolling_axes = 0;
}

SolvedImpulseKey solved_impulse_key(const Contact& contact, std::uint64_t local_axis) {
  const auto pair = tarvensim_core::utils::OrderedPair::from({contact.collider_a, contact.collider_b});
  return {pair.low, pair.high, contact.feature_id, static_cast<std::uint32_t>(local_axis)};
}

}  // namespace tarvensim_collision::low::data
