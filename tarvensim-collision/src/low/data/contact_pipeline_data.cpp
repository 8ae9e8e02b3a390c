/*
 * Empties the buffers of the contact pipeline and keeps a linked list of contacts per collider.
 * The lists share one node array and chain through it by index until kEnd.
 */
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"

namespace tarvensim_collision::low::data {

void ContactConstraints::clear() {
  force_params.clear();
  friction_axes.clear();
  torsional_axes.clear();
  rolling_axes.clear();
}

void ColliderToContactMap::list_up_to(std::uint64_t collider) { lists.resize(collider + 1, List{kEnd, kEnd}); }

std::vector<std::uint64_t> ColliderToContactMap::contacts_of(std::uint64_t collider) const {
  std::vector<std::uint64_t> contacts;
  for (std::uint64_t node = first_node(collider); node != kEnd; node = nodes[node].next) {
    contacts.push_back(nodes[node].contact);
  }
  return contacts;
}

void ColliderToContactMap::clear() {
  nodes.clear();
  // Resetting just the listed colliders makes the cost follow their number, not the length of
  // lists. The loop reads listed, which is therefore emptied last.
  for (const std::uint64_t collider : listed) lists[collider] = List{kEnd, kEnd};
  listed.clear();
}

void ContactPipelineData::clear() {
  constraints.clear();
  contacting.clear();
  contact_rows.clear();
  row_impulses.clear();
  forces.contact_forces.clear();
  forces.contact_torques.clear();
  surface_vels.clear();
  solved_impulse_rows.clear();
  solved_impulse_runs.clear();
}

}  // namespace tarvensim_collision::low::data
