#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"

namespace tarvensim_collision::low::data {

void ContactConstraints::clear() {
  force_params.clear();
  friction_axes.clear();
  torsional_axes.clear();
  rolling_axes.clear();
}

void ColliderToContactMap::add(std::uint64_t collider, std::uint64_t contact) {
  const std::uint64_t node = nodes.size();
  nodes.push_back({contact, kEnd});
  const auto [list, created] = spare_lists.try_emplace(lists, collider, List{node, node});
  if (created) return;
  nodes[list->second.last].next = node;
  list->second.last = node;
}

std::vector<std::uint64_t> ColliderToContactMap::contacts_of(std::uint64_t collider) const {
  std::vector<std::uint64_t> contacts;
  const auto list = lists.find(collider);
  if (list == lists.end()) return contacts;
  for (std::uint64_t node = list->second.first; node != kEnd; node = nodes[node].next) {
    contacts.push_back(nodes[node].contact);
  }
  return contacts;
}

void ColliderToContactMap::clear() {
  nodes.clear();
  spare_lists.recycle(lists);
}

void ContactPipelineData::clear() {
  constraints.clear();
  contacting.clear();
  contact_rows.clear();
  forces.contact_forces.clear();
  forces.contact_torques.clear();
  surface_vels.clear();
  solved_impulse_rows.clear();
  solved_impulse_runs.clear();
}

}  // namespace tarvensim_collision::low::data
