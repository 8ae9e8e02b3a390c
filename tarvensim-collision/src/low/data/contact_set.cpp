/*
 * Resets contact state at two depths: clear_contacts leaves the touching pairs alone, so the
 * collision stage can call it during a refill.
 */
#include "tarvensim_collision/low/data/contact_set.hpp"

namespace tarvensim_collision::low::data {

void ContactData::clear_detection() {
  clear_contacts();
  set.touching_pairs.clear();
}

void ContactData::clear_contacts() {
  set.contacts.clear();
  set.active_contacts.clear();
  set.contact_to_active.clear();
  num_friction_axes = 0;
  num_torsional_axes = 0;
  num_rolling_axes = 0;
}

}  // namespace tarvensim_collision::low::data
