#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"

#include <algorithm>

namespace tarvensim_collision::low::data {

void ContactConstraints::clear() {
  force_params.clear();
  friction_axes.clear();
  torsional_axes.clear();
  rolling_axes.clear();
}

void ColliderToContactMap::list_up_to(std::uint64_t collider) { lists.resize(collider + 1, List{kEnd, kEnd}); }

void ColliderToContactMap::add_contacts(std::span<const Contact> contacts) {
  if (contacts.empty()) return;
  std::uint64_t largest = 0;
  for (const Contact& contact : contacts) largest = std::max({largest, contact.collider_a, contact.collider_b});
  if (largest >= lists.size()) list_up_to(largest);
  const std::uint64_t first = nodes.size();
  nodes.resize(first + 2 * contacts.size());
  Node* const out = nodes.data();
  List* const heads = lists.data();
  const auto link = [&](std::uint64_t collider, std::uint64_t node, std::uint64_t contact) {
    out[node] = {contact, kEnd};
    List& list = heads[collider];
    if (list.first == kEnd) {
      list = List{node, node};
      listed.push_back(collider);
      return;
    }
    out[list.last].next = node;
    list.last = node;
  };
  for (std::uint64_t i = 0; i < contacts.size(); ++i) {
    link(contacts[i].collider_a, first + 2 * i, i);
    link(contacts[i].collider_b, first + 2 * i + 1, i);
  }
}

std::vector<std::uint64_t> ColliderToContactMap::contacts_of(std::uint64_t collider) const {
  std::vector<std::uint64_t> contacts;
  for (std::uint64_t node = first_node(collider); node != kEnd; node = nodes[node].next) {
    contacts.push_back(nodes[node].contact);
  }
  return contacts;
}

void ColliderToContactMap::clear() {
  nodes.clear();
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
