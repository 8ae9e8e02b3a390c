/*
 * Answers which geometries touch by reading the contacts and touching pairs that a world already
 * holds, without testing shapes again. Geometry indices are translated to runs of low-level
 * colliders, those runs are searched, and colliders found on the other side are translated back to
 * geometries. A bad geometry index comes back as an error, whereas a bad contact index inside the
 * stored data is a fault.
 */
#include "tarvensim_collision/query/contact_query.hpp"

#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_core/model/absent_index.hpp"

namespace tarvensim_collision::query {

namespace {

using tarvensim_core::utils::OrderedPair;

/// The geometry of a collider, or none.
std::optional<std::uint64_t> geom_of(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                     std::uint64_t collider) {
  // A collider past the end of the table and one marked absent both count as having no geometry.
  if (collider >= apparent.collider_to_geom.size()) return std::nullopt;
  const std::uint64_t geom = apparent.collider_to_geom[collider];
  if (geom == tarvensim_core::model::kAbsentIndex) return std::nullopt;
  return geom;
}

}  // namespace

std::expected<bool, QueryError> ContactQuery::is_colliding(std::uint64_t geom_a, std::uint64_t geom_b) const {
  const auto& maps = apparent_.geom_low_maps;
  for (const std::uint64_t geom : {geom_a, geom_b}) {
    if (geom >= maps.size()) return std::unexpected(QueryError::index_out_of_bounds(maps.size(), geom));
  }
  const auto& a = maps[geom_a];
  const auto& b = maps[geom_b];
  // An OrderedPair needs two different indices, so asking a geometry about itself is an error.
  // With no colliders there is no pair to form, and the answer is simply false.
  if (geom_a == geom_b) {
    if (a.collider_count > 0) return std::unexpected(QueryError::same_indices());
    return false;
  }
  const auto& touching = world_.get<low::data::ContactData>().set.touching_pairs;
  // Distinct geometries own disjoint collider runs, so i ≠ j below.
  for (std::uint64_t i = a.first_collider; i < a.first_collider + a.collider_count; ++i) {
    for (std::uint64_t j = b.first_collider; j < b.first_collider + b.collider_count; ++j) {
      if (touching.contains(OrderedPair::from({i, j}))) return true;
    }
  }
  return false;
}

std::uint64_t ContactQuery::num_contacts() const { return world_.get<low::data::ContactData>().set.contacts.size(); }

std::expected<void, QueryError> ContactQuery::collect_contacting_geoms(std::uint64_t geom,
                                                                       std::unordered_set<std::uint64_t>& out) const {
  const auto& maps = apparent_.geom_low_maps;
  if (geom >= maps.size()) return std::unexpected(QueryError::index_out_of_bounds(maps.size(), geom));
  // Cleared only once the index is known to be valid: a failed call leaves the caller's set as it
  // was, while a world without a contact map gives an empty set.
  out.clear();
  const auto& report = world_.get<low::data::ContactReport>();
  if (!report.contacting) return {};
  const auto& contacts = world_.get<low::data::ContactData>().set.contacts;
  const auto& map = *report.contacting;
  const auto& range = maps[geom];
  for (std::uint64_t c = range.first_collider; c < range.first_collider + range.collider_count; ++c) {
    // Each collider heads a linked list threaded through nodes; an index at or beyond the size of
    // nodes ends the walk.
    for (std::uint64_t node = map.first_node(c); node < map.nodes.size(); node = map.nodes[node].next) {
      const std::uint64_t index = map.nodes[node].contact;
      if (index >= contacts.size()) tarven_utils::fault("invalid contact index");
      const auto& contact = contacts[index];
      const std::uint64_t other = contact.collider_a == c ? contact.collider_b : contact.collider_a;
      const auto other_geom = geom_of(apparent_, other);
      // Contacts among the geometry's own colliders are left out, and the set folds several
      // contacts with one neighbour into a single entry.
      if (other_geom && *other_geom != geom) out.insert(*other_geom);
    }
  }
  return {};
}

}  // namespace tarvensim_collision::query
